// The user's private run folder.
#include "platform/private_run_dir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace lumenade {

bool IsPrivateDirectory(const wxString& path)
{
    struct stat st;
    if (path.empty() || ::lstat(path.fn_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

wxString PrivateRunDirectory()
{
    wxString dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* home = std::getenv("HOME");
    if (runtime && runtime[0] == '/')
        dir = wxString::FromUTF8(runtime) + "/lumenade";
    else if (home && home[0] == '/')
        dir = wxString::FromUTF8(home) + "/.lumenade-run";
    else
        return wxString();

    // mkdir does not follow a symbolic link in the last component; an
    // existing entry of any kind is checked below instead of trusted.
    if (::mkdir(dir.fn_str(), 0700) != 0 && errno != EEXIST)
        return wxString();
    return IsPrivateDirectory(dir) ? dir : wxString();
}

}  // namespace lumenade
