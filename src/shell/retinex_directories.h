// Where the Retinex tools live and where they keep their exchange files.
//
// The tool directory holds the tool programs and the spawner; the Retinex
// working directory holds "retinex.rc", the tools' output-name files and the
// memory-information file. The application and every tool program find them
// by the same rule, so both sides name the same files.
#pragma once

#include <string>

namespace lumenade {

/// The tool directory for a RETINEXHOME setting value: the value with a '/'
/// appended, unless it is empty or already ends in '/'.
std::string ToolDirectoryFromSetting(const std::string& retinexHome);

/// The Retinex working directory, always ending in '/'. Candidates are the
/// ';'-separated entries of envRetinexHome (the value of the RETINEXHOME
/// environment variable, null when it is not set); empty entries are skipped
/// and each is completed with '/' like the setting. The first candidate whose
/// "maskdir" sub-directory exists gives candidate + "maskdir/"; when none
/// does, the result is toolDirectory + "maskdir/", taken without a check.
std::string RetinexWorkingDirectory(const char* envRetinexHome, const std::string& toolDirectory);

}  // namespace lumenade
