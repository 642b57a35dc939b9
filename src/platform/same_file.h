// Whether two file names name one file, without ever expanding anything in
// them: "$HOME", "${X}", "$(x)" and "~" are characters of the name like any
// other.
#pragma once

#include <string>

namespace lumenade {

/// The absolute form of a file name: a relative name is taken from the
/// current folder, and "." and ".." parts and repeated slashes are taken out.
std::string AbsoluteFileName(const std::string& path);

/// True when both names are the same once absolute (AbsoluteFileName), or
/// name one existing file (through links or other folders).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace lumenade
