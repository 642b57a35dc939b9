// Comparing file names without expanding them.
#include "platform/same_file.h"

#include <filesystem>
#include <sys/stat.h>

namespace lumenade {

std::string AbsoluteFileName(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // When the absolute form cannot be made, the name is used as given.
    fs::path absolute = fs::absolute(fs::path(path), error);
    if (error)
        absolute = fs::path(path);
    std::string name = absolute.lexically_normal().string();
    // Example: "/tmp/x/" becomes "/tmp/x", while "/" stays "/".
    if (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return name;
}

bool SameFile(const std::string& a, const std::string& b)
{
    // Names are compared first so that files that do not exist can still match; stat then follows
    // links.
    if (AbsoluteFileName(a) == AbsoluteFileName(b))
        return true;
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace lumenade
