// Where the Retinex tools live and where they keep their exchange files.
#include "shell/retinex_directories.h"

#include <sys/stat.h>

namespace lumenade {

namespace {

// True only when stat succeeds and the entry is a directory. A missing path or a plain file gives
// false, and since stat follows symbolic links, a link to a directory counts as one.
bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ToolDirectoryFromSetting(const std::string& retinexHome)
{
    // An empty value stays empty, so an empty setting gives an empty tool directory, and the
    // fallback working directory becomes the relative "maskdir/".
    if (retinexHome.empty() || retinexHome.back() == '/')
        return retinexHome;
    return retinexHome + '/';
}

std::string RetinexWorkingDirectory(const char* envRetinexHome, const std::string& toolDirectory)
{
    const std::string list = envRetinexHome ? envRetinexHome : "";
    std::string::size_type start = 0;
    // Splits on ';' by hand. "a;;b" yields "a", "", "b", and a trailing ';' adds nothing, because
    // start then reaches the size and the loop ends.
    while (start < list.size()) {
        std::string::size_type end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;
        const std::string candidate = ToolDirectoryFromSetting(entry);
        if (IsDirectory(candidate + "maskdir"))
            return candidate + "maskdir/";
    }
    return toolDirectory + "maskdir/";
}

}  // namespace lumenade
