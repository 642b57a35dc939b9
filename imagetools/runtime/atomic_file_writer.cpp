// Writes a file under a temporary name and moves it into place when complete.
#include "atomic_file_writer.h"

#include "tool_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace lmtool {

// Returns the folder part of the path: "." with no slash, "/" for a root file such as "/a",
// otherwise all before the last slash ("dir/sub/x.bmp" gives "dir/sub").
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

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path) : m_path(std::move(path))
{
    // The temporary file goes in the target's own folder, where rename can replace the target.
    const std::string folder = FolderOf(m_path);
    std::random_device rd;
    // Up to 100 random names are tried; O_EXCL makes a taken name fail with EEXIST, which tries
    // the next, while any other error throws at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "/.lmtool-%ld-%08x.tmp", static_cast<long>(::getpid()),
                      static_cast<unsigned>(rd()));
        const std::string temp = folder + name;
        // 0666 less the umask, like any new file of the user's.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            WriteError(m_path, errno);
        }
        m_file = ::fdopen(fd, "wb");
        // m_tempPath is not set yet, so the destructor would not delete the file; this branch
        // closes the descriptor and removes the file itself.
        if (!m_file) {
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            WriteError(m_path, err);
        }
        m_tempPath = temp;
        std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
        return;
    }
    WriteError(m_path, EEXIST);
}

// Without Commit the temporary file is closed and deleted, and the target is left as it was.
AtomicFileWriter::~AtomicFileWriter()
{
    if (m_file)
        std::fclose(m_file);
    if (!m_committed && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

void AtomicFileWriter::Commit()
{
    struct stat existing;
    // An existing regular target's permission bits carry over to the new file.
    if (::stat(m_path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(::fileno(m_file), existing.st_mode & 07777);
    const bool streamOk = std::fflush(m_file) == 0 && !std::ferror(m_file);
    // errno is saved before fclose can change it: a flush error reports the saved code, a close
    // error the newer one.
    const int err = errno;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!streamOk || !closed)
        WriteError(m_path, streamOk ? errno : err);
    // If rename fails, m_committed stays false, so the destructor deletes the temporary.
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        WriteError(m_path, errno);
    m_committed = true;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    AtomicFileWriter writer(path);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), writer.Stream()) != bytes.size())
        WriteError(path, errno);
    writer.Commit();
}

}  // namespace lmtool
