// Leftovers of saves and tool runs that were stopped before they could clean
// up after themselves (the program or a tool killed outright, the machine
// switched off): the half-written temporary files beside their targets.
#pragma once

#include <string>

namespace lumenade {

/// The temporary-file pattern of the program's own saves, for mkstemp:
/// ".NAME.lmsave-XXXXXX" beside the target NAME.
std::string SaveTempPattern(const std::string& folder, const std::string& targetName);

/// True for a name SaveTempPattern makes.
bool IsSaveTempName(const std::string& name);

/// Makes the temporary file of a save of targetName in folder (named by
/// SaveTempPattern, exclusive, mode 0600, close-on-exec) and returns it open
/// for writing; path receives its name. The file is locked for as long as
/// the descriptor, or a duplicate of it, stays open: keep one open until the
/// file has been renamed. -1 with errno set when no file could be made.
int CreateSaveTempFile(const std::string& folder, const std::string& targetName, std::string& path);

/// True for a tool's temporary output name, ".lmtool-PID-HEX.tmp"; the
/// process id is stored in pid.
bool IsToolTempName(const std::string& name, long* pid = nullptr);

/// Removes the leftovers of saves and tool runs that have ended from folder:
/// regular files of this user, named as the saves or the tools name their
/// temporary files, of a save that holds no lock on its file any more (see
/// CreateSaveTempFile) or of a tool whose process has ended. Files of a save
/// or tool run still going on, in this process or another, are never
/// touched. Returns how many were removed.
int RemoveStaleTempFiles(const std::string& folder);

}  // namespace lumenade
