// Where the Retinex tools live and where they keep their exchange files.
#include "imaging/retinex_directories.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lumenade {

namespace {

bool IsDirectory(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder of this user's that this process may create files in: the only
// kind of folder beside the tools that is used without being asked for by
// the environment. An installation's folder belongs to root and is skipped.
bool IsOwnWritableDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string PasswordHome()
{
    // The entry's strings must fit in this fixed buffer. A failed or missing lookup gives an empty
    // string.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return std::string();
    return found->pw_dir;
}

}  // namespace

std::string ToolDirectoryFromSetting(const std::string& retinexHome)
{
    // Makes a folder setting end in '/' so callers can append names: "/opt/rtx" gives "/opt/rtx/".
    // An empty setting stays empty.
    if (retinexHome.empty() || retinexHome.back() == '/')
        return retinexHome;
    return retinexHome + '/';
}

std::string UserWorkingDirectory(const char* xdgDataHome, const char* home)
{
    std::string base;
    // XDG_DATA_HOME is used only when it is absolute. Otherwise HOME plus "/.local/share" is used,
    // and with neither, the empty result means there is no user folder.
    if (xdgDataHome && xdgDataHome[0] == '/')
        base = xdgDataHome;
    else if (home && home[0] != '\0')
        base = std::string(home) + "/.local/share";
    else
        return std::string();
    return ToolDirectoryFromSetting(base) + "Lumenade/maskdir/";
}

std::string UserWorkingDirectory()
{
    const char* home = std::getenv("HOME");
    // The password database is consulted only when HOME is unset or empty. fromPasswd is a named
    // local, so its c_str stays valid for the call.
    const std::string fromPasswd = home && home[0] ? std::string() : PasswordHome();
    return UserWorkingDirectory(std::getenv("XDG_DATA_HOME"),
                                home && home[0] ? home : fromPasswd.c_str());
}

std::string RetinexWorkingDirectory(const char* envRetinexHome, const std::string& toolDirectory,
                                    const std::string& userDirectory)
{
    // The variable is a ';'-separated list tried in order, with empty entries skipped. The first
    // entry holding a maskdir folder wins: "/a;;/b" checks /a/maskdir and then /b/maskdir.
    const std::string list = envRetinexHome ? envRetinexHome : "";
    std::string::size_type start = 0;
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
    // Next comes the maskdir beside the tools, if it passes the ownership and write check.
    // Otherwise the per-user folder is used.
    if (!toolDirectory.empty() && IsOwnWritableDirectory(toolDirectory + "maskdir"))
        return toolDirectory + "maskdir/";
    return userDirectory;
}

// Creates missing parents first, by recursing on the path cut at its last '/'. Each folder is made
// with mode 0700, less the umask. EEXIST is tolerated so a folder made concurrently still counts,
// and the final check rejects a file standing at that path.
bool MakePrivateDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    if (IsDirectory(path))
        return true;
    std::string folder = path;
    // Trailing slashes are stripped so rfind finds the parent's separator. "/" itself stays as it
    // is.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string::size_type slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakePrivateDirectories(folder.substr(0, slash)))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsDirectory(folder);
}

std::string MakeRunDirectory(const std::string& workingDirectory)
{
    if (workingDirectory.empty())
        return std::string();
    std::string templ = ToolDirectoryFromSetting(workingDirectory) + "run-XXXXXX";
    // mkdtemp replaces the six X's in place and creates the folder with mode 0700, giving each run
    // a unique folder.
    if (!::mkdtemp(templ.data()))
        return std::string();
    return templ + '/';
}

void RemoveRunDirectory(const std::string& runDirectory)
{
    if (runDirectory.empty())
        return;
    // All names are gathered before any unlink. unlink does not remove a subfolder, so if one is
    // left inside, the final rmdir fails and the folder stays.
    if (DIR* dir = ::opendir(runDirectory.c_str())) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : names)
            ::unlink((ToolDirectoryFromSetting(runDirectory) + name).c_str());
    }
    ::rmdir(runDirectory.c_str());
}

}  // namespace lumenade
