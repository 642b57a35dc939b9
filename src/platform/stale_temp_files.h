// Leftovers of saves and tool runs that were stopped before they could clean
// up after themselves (the program or a tool killed outright, the machine
// switched off): the half-written temporary files beside their targets, and
// the exchange files of tool runs in the temporary and scratch folders.
#pragma once

#include <string>

namespace lumenade {

/// The temporary-file pattern of the program's own saves, for mkstemp:
/// ".NAME.lmsave-XXXXXX" beside the target NAME.
std::string SaveTempPattern(const std::string& folder, const std::string& targetName);

/// True for a name SaveTempPattern makes.
bool IsSaveTempName(const std::string& name);

/// True for a tool's temporary output name, ".lmtool-PID-HEX.tmp"; the
/// process id is stored in pid.
bool IsToolTempName(const std::string& name, long* pid = nullptr);

/// True for the name of a tool run's exchange file: "LMS", "LMD" or "LMP"
/// and the six letters or digits mkstemp puts after them.
bool IsExchangeTempName(const std::string& name);

/// Removes the leftovers of saves and tool runs that have ended from folder,
/// however new: regular files of this user named as the atomic writer names
/// its temporary files, whose process has ended, and those named as earlier
/// saves named theirs that nobody holds locked. Files of a save or tool run
/// still going on, in this process or another, are never touched. Returns
/// how many were removed.
int RemoveStaleTempFiles(const std::string& folder);

/// Removes the exchange files of earlier runs' tool runs from folder, with
/// the same care: regular files of this user, last changed before this run
/// of the program started. Returns how many were removed.
int RemoveStaleExchangeFiles(const std::string& folder);

}  // namespace lumenade
