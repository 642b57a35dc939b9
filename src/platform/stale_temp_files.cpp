// Leftover temporary files of interrupted saves and tool runs.
#include "platform/stale_temp_files.h"

#include <cerrno>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumenade {

namespace {

constexpr char kSaveMark[] = ".lmsave-";
constexpr size_t kSaveMarkLength = sizeof kSaveMark - 1;
constexpr size_t kMkstempSuffix = 6;

bool ProcessGone(long pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the save temporary "name" in the folder is a leftover: a regular
// file of this user that nobody holds locked (as a save going on would). On
// true, "lockFd" holds the file open and locked, and the name still names it.
bool IsUnlockedLeftover(int dirFd, const std::string& name, int& lockFd)
{
    lockFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (lockFd < 0 && errno == EACCES)  // a save keeps a write-only target's permissions
        lockFd = ::openat(dirFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (lockFd < 0)
        return false;
    struct stat opened, named;
    if (::fstat(lockFd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(lockFd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named))
        return true;
    ::close(lockFd);
    lockFd = -1;
    return false;
}

}  // namespace

std::string SaveTempPattern(const std::string& folder, const std::string& targetName)
{
    return folder + "/." + targetName + kSaveMark + std::string(kMkstempSuffix, 'X');
}

bool IsSaveTempName(const std::string& name)
{
    const size_t tail = kSaveMarkLength + kMkstempSuffix;
    return name.size() > tail + 1 && name[0] == '.' &&
           name.compare(name.size() - tail, kSaveMarkLength, kSaveMark) == 0;
}

bool IsToolTempName(const std::string& name, long* pid)
{
    static const std::string head = ".lmtool-", tail = ".tmp";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const char* digits = name.c_str() + head.size();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || errno != 0 || value <= 0)
        return false;
    for (const char* p = end + 1; p < name.c_str() + name.size() - tail.size(); ++p)
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            return false;
    if (pid)
        *pid = value;
    return true;
}

bool IsExchangeTempName(const std::string& name)
{
    if (name.size() != 3 + kMkstempSuffix ||
        (name.compare(0, 3, "LMS") != 0 && name.compare(0, 3, "LMD") != 0 && name.compare(0, 3, "LMP") != 0))
        return false;
    for (size_t i = 3; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

namespace {

// When this run of the program started: an exchange file changed since may
// belong to a tool run of this run, or of another instance running now.
const std::time_t g_runStart = std::time(nullptr);

// Offers each name in folder to take (with the folder's descriptor), which
// removes the file or not; returns how many it removed.
template <typename Take>
int ForEachName(const std::string& folder, Take take)
{
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir))
        if (take(dirFd, std::string(entry->d_name)))
            ++removed;
    ::closedir(dir);
    return removed;
}

// A regular file of this user.
bool OwnRegularFile(int dirFd, const std::string& name, struct stat& st)
{
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid();
}

}  // namespace

int RemoveStaleTempFiles(const std::string& folder)
{
    return ForEachName(folder, [](int dirFd, const std::string& name) {
        long pid = 0;
        struct stat st;
        if (IsToolTempName(name, &pid))
            return OwnRegularFile(dirFd, name, st) && ProcessGone(pid) &&
                   ::unlinkat(dirFd, name.c_str(), 0) == 0;
        if (!IsSaveTempName(name))
            return false;
        int lockFd = -1;
        if (!IsUnlockedLeftover(dirFd, name, lockFd))
            return false;
        const bool removed = ::unlinkat(dirFd, name.c_str(), 0) == 0;
        ::close(lockFd);
        return removed;
    });
}

int RemoveStaleExchangeFiles(const std::string& folder)
{
    // Their names hold no process id: a file changed since this run began
    // may belong to a run going on now.
    return ForEachName(folder, [](int dirFd, const std::string& name) {
        struct stat st;
        return IsExchangeTempName(name) && OwnRegularFile(dirFd, name, st) &&
               st.st_mtime < g_runStart && ::unlinkat(dirFd, name.c_str(), 0) == 0;
    });
}

}  // namespace lumenade
