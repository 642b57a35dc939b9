// Where the running program lives: the folder that holds the executable, its
// tool programs, the help book and the images sub-folder.
#pragma once

#include <string>

namespace lumenade {

/// Absolute folder of the running executable, without a trailing '/'.
/// Falls back to the current directory when /proc/self/exe cannot be read.
std::string ProgramDirectory();

}  // namespace lumenade
