// Writes a file under a temporary name and moves it into place when complete.
#include "imaging/atomic_file_writer.h"

#include "imaging/tool_error.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace lmtool {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

namespace {

[[noreturn]] void WriteError(const std::string& path, int err)
{
    throw Failure("cannot write " + Quoted(path) + ": " + std::strerror(err));
}

// Temporary files being written, for the stop signals' handler: a tool that
// is stopped (Cancel in the application, which the spawner passes on as
// SIGTERM) removes what it was writing before it ends. Plain arrays, as a
// signal handler may only read memory and unlink.
constexpr int kTempSlots = 8;
constexpr size_t kTempPathBytes = 4096;
struct TempSlot
{
    std::atomic<bool> used{false};
    char path[kTempPathBytes];
};
TempSlot g_tempSlots[kTempSlots];

extern "C" void RemoveTempFilesAndStop(int sig)
{
    for (TempSlot& slot : g_tempSlots)
        if (slot.used.load())
            ::unlink(slot.path);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void InstallStopHandlers()
{
    static std::atomic<bool> installed{false};
    if (installed.exchange(true))
        return;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old;
        // A signal our starter chose to ignore stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = RemoveTempFilesAndStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
}

// The slot now holding "path", or -1 when every slot is taken or the path
// is too long for one (it is then written unguarded).
int GuardTempFile(const std::string& path)
{
    InstallStopHandlers();
    if (path.size() >= kTempPathBytes)
        return -1;
    for (int i = 0; i < kTempSlots; ++i) {
        TempSlot& slot = g_tempSlots[i];
        if (slot.used.load())
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true);
        return i;
    }
    return -1;
}

void ReleaseTempFile(int slot)
{
    if (slot >= 0)
        g_tempSlots[slot].used.store(false);
}

// The file a write replaces: the target of a symbolic link, or the path
// itself (also for a link that names nothing).
std::string ResolveTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path)
    : m_path(std::move(path)), m_target(ResolveTarget(m_path))
{
    struct stat existing;
    if (::stat(m_target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            WriteError(m_path, EISDIR);
        if (!S_ISREG(existing.st_mode))
            throw Failure("cannot write " + Quoted(m_path) + ": not a regular file");
        m_mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        WriteError(m_path, errno);
    }
    const std::string folder = FolderOf(m_target);
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "/.lmtool-%ld-%08x.tmp", static_cast<long>(::getpid()),
                      static_cast<unsigned>(rd()));
        const std::string temp = folder + name;
        // Guarded before it exists: a name with our process id that is
        // already there can only be a leftover of a dead process.
        const int slot = GuardTempFile(temp);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int err = errno;
            ReleaseTempFile(slot);
            if (err == EEXIST)
                continue;
            WriteError(m_path, err);
        }
        // Created with the mode of any new file of the user's (0666 less the
        // umask), which a new target gets; private while it is written.
        struct stat created;
        if (m_mode == kUnknownMode)
            m_mode = ::fstat(fd, &created) == 0 ? (created.st_mode & 07777) : 0600;
        m_file = ::fchmod(fd, 0600) == 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!m_file) {
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            ReleaseTempFile(slot);
            WriteError(m_path, err);
        }
        m_slot = slot;
        m_tempPath = temp;
        std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
        return;
    }
    WriteError(m_path, EEXIST);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_file)
        std::fclose(m_file);
    if (!m_committed && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    ReleaseTempFile(m_slot);
}

void AtomicFileWriter::Commit()
{
    const int fd = ::fileno(m_file);
    bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
    int err = ok ? 0 : (errno ? errno : EIO);
    if (ok && (::fchmod(fd, m_mode) != 0 || ::fsync(fd) != 0)) {
        ok = false;
        err = errno;
    }
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (ok && !closed) {
        ok = false;
        err = errno;
    }
    if (!ok)
        WriteError(m_path, err);
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        WriteError(m_path, errno);
    m_committed = true;
    ReleaseTempFile(m_slot);
    m_slot = -1;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    AtomicFileWriter writer(path);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), writer.Stream()) != bytes.size())
        WriteError(path, errno);
    writer.Commit();
}

}  // namespace lmtool
