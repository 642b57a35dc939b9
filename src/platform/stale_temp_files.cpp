// Leftover temporary files of interrupted saves and tool runs.
#include "platform/stale_temp_files.h"

#include <cerrno>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumenade {

namespace {

constexpr char kSaveMark[] = ".lmsave-";
constexpr size_t kSaveMarkLength = sizeof kSaveMark - 1;
constexpr size_t kMkstempSuffix = 6;

// When this run of the program started: a file changed since may belong to
// a save or a tool run of this run, or of another instance running now.
const std::time_t g_runStart = std::time(nullptr);

bool ProcessGone(long pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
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

// Removes from folder the files whose names "leftover" recognises (setting
// pid when the name holds the id of the process that made it) and that are
// this user's regular files, last changed before this run started and, for
// a name with a process id, whose process has ended.
int RemoveLeftovers(const std::string& folder, bool (*leftover)(const std::string& name, long* pid))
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
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        long pid = 0;
        if (!leftover(name, &pid))
            continue;
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_mtime >= g_runStart)
            continue;
        if (pid > 0 && !ProcessGone(pid))
            continue;
        if (::unlinkat(dirFd, name.c_str(), 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace

int RemoveStaleTempFiles(const std::string& folder)
{
    return RemoveLeftovers(folder, [](const std::string& name, long* pid) {
        return IsToolTempName(name, pid) || IsSaveTempName(name);
    });
}

int RemoveStaleExchangeFiles(const std::string& folder)
{
    return RemoveLeftovers(folder, [](const std::string& name, long*) { return IsExchangeTempName(name); });
}

}  // namespace lumenade
