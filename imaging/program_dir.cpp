// Where the running program lives.
#include "imaging/program_dir.h"

#include <climits>
#include <unistd.h>

namespace lumenade {

std::string ProgramDirectory()
{
    char buf[PATH_MAX];
    // readlink writes no terminating null, so only its returned length is used. If the link cannot
    // be read, the current directory is returned whole.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path;
    if (n > 0) {
        path.assign(buf, static_cast<size_t>(n));
    } else if (::getcwd(buf, sizeof buf)) {
        return buf;
    } else {
        return ".";
    }
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // An executable directly under the root gives "/" rather than an empty string.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace lumenade
