// Where the Retinex tools live and where they keep their exchange files.
//
// The tool directory holds the tool programs and the spawner; the Retinex
// working directory holds "retinex.rc", the tools' output-name files and the
// memory-information file. The application decides the working directory
// and hands it to every tool it runs in the environment variable
// kWorkingDirectoryVariable, so both sides always name the same files; a tool
// started by hand finds it by the application's rule.
#pragma once

#include <string>

namespace lumenade {

/// The environment variable through which the application hands the tools
/// their working directory (a folder path, with or without a trailing '/').
constexpr const char* kWorkingDirectoryVariable = "LUMENADE_WORKDIR";

/// The tool directory for a RETINEXHOME setting value: the value with a '/'
/// appended, unless it is empty or already ends in '/'.
std::string ToolDirectoryFromSetting(const std::string& retinexHome);

/// The per-user working directory, ending in '/': "Lumenade/maskdir/" under
/// xdgDataHome when that is an absolute path, else under home +
/// "/.local/share". Empty when neither is known. Neither checked nor made.
std::string UserWorkingDirectory(const char* xdgDataHome, const char* home);

/// The per-user working directory of the current environment (XDG_DATA_HOME,
/// HOME, else the user's home from the password database).
std::string UserWorkingDirectory();

/// The Retinex working directory, always ending in '/' unless it is empty.
/// Candidates are the ';'-separated entries of envRetinexHome (the value of
/// the RETINEXHOME environment variable, null when it is not set); empty
/// entries are skipped and each is completed with '/' like the setting. The
/// first candidate whose "maskdir" sub-directory exists gives candidate +
/// "maskdir/". Else toolDirectory + "maskdir/" when that folder exists,
/// belongs to this user and can be written; else userDirectory.
std::string RetinexWorkingDirectory(const char* envRetinexHome, const std::string& toolDirectory,
                                    const std::string& userDirectory);

/// Makes the folder with mode 0700, and any missing folder above it the same
/// way. True when it is a directory afterwards (made now or already there).
bool MakePrivateDirectories(const std::string& path);

/// A new folder of one run inside the working directory ("run-" and six
/// random characters, mode 0700, made exclusively), ending in '/'; empty
/// when it cannot be made.
std::string MakeRunDirectory(const std::string& workingDirectory);

/// Removes a run folder made by MakeRunDirectory with the files in it.
void RemoveRunDirectory(const std::string& runDirectory);

}  // namespace lumenade
