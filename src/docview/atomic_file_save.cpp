// Replaces a file only once its new contents are completely on disk.
#include "docview/atomic_file_save.h"

#include "platform/stale_temp_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/buffer.h>
#include <wx/filename.h>
#include <wx/stream.h>

namespace {

wxString SystemError(const wxString& what, int err)
{
    return what + ": " + wxString::FromUTF8(std::strerror(err));
}

/// The file a save really replaces: the target of a symbolic link.
wxString ResolveTarget(const wxString& path)
{
    const wxScopedCharBuffer bytes = path.fn_str();
    struct stat st;
    if (lstat(bytes.data(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(bytes.data(), resolved))
            return wxString(resolved, *wxConvFileName);
    }
    return path;
}

mode_t DefaultFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

/// A stream over an open descriptor that remembers whether any write failed.
class DescriptorStream : public wxOutputStream
{
public:
    explicit DescriptorStream(int fd) : m_fd(fd) {}
    bool IsSeekable() const override { return true; }
    /// errno of the first failed write, 0 when every write succeeded.
    int WriteErrno() const { return m_errno; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        const char* bytes = static_cast<const char*>(buffer);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, bytes + done, size - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                m_lasterror = wxSTREAM_WRITE_ERROR;
                m_errno = errno;
                break;
            }
            done += static_cast<size_t>(n);
        }
        return done;
    }
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override
    {
        const int whence = mode == wxFromStart ? SEEK_SET : mode == wxFromCurrent ? SEEK_CUR : SEEK_END;
        const off_t r = ::lseek(m_fd, static_cast<off_t>(pos), whence);
        return r < 0 ? wxInvalidOffset : static_cast<wxFileOffset>(r);
    }
    wxFileOffset OnSysTell() const override
    {
        const off_t r = ::lseek(m_fd, 0, SEEK_CUR);
        return r < 0 ? wxInvalidOffset : static_cast<wxFileOffset>(r);
    }

private:
    int m_fd;
    int m_errno = 0;
};

}  // namespace

bool AtomicFileSave::Write(const wxString& path, const Writer& writer, wxString* error)
{
    auto fail = [&](const wxString& message) {
        if (error)
            *error = message;
        return false;
    };

    const wxString target = ResolveTarget(path);
    const wxScopedCharBuffer targetBytes = target.fn_str();
    struct stat targetStat;
    mode_t mode = DefaultFileMode();
    if (stat(targetBytes.data(), &targetStat) == 0) {
        if (!S_ISREG(targetStat.st_mode))
            return fail("'" + target + "' is not a regular file");
        mode = targetStat.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(SystemError("'" + target + "'", errno));
    }

    wxFileName name(target);
    wxString folder = name.GetPath();
    if (folder.empty())
        folder = ".";
    // What earlier saves or tool runs that were killed midway left here goes
    // first; then a new file of our own (exclusive, mode 0600, locked while
    // this save goes on) beside the target, so the final rename stays on one
    // file system.
    const std::string folderBytes(folder.fn_str());
    lumenade::RemoveStaleTempFiles(folderBytes);
    std::string tempPath;
    const int fd =
        lumenade::CreateSaveTempFile(folderBytes, std::string(name.GetFullName().fn_str()), tempPath);
    if (fd < 0)
        return fail(SystemError("Cannot create a file in '" + folder + "'", errno));
    const char* const tempBytes = tempPath.c_str();

    auto discard = [&](const wxString& message) {
        ::close(fd);
        ::unlink(tempBytes);
        return fail(message);
    };

    DescriptorStream raw(fd);
    bool written = false;
    {
        wxBufferedOutputStream buffered(raw);
        written = writer(buffered);
        buffered.Sync();
        if (written && buffered.GetLastError() != wxSTREAM_NO_ERROR && raw.WriteErrno() == 0)
            written = false;
    }
    if (raw.WriteErrno() != 0)
        return discard(SystemError("Cannot write '" + target + "'", raw.WriteErrno()));
    if (!written || raw.GetLastError() != wxSTREAM_NO_ERROR)
        return discard("The image could not be written to '" + target + "'");
    if (fchmod(fd, mode) != 0)
        return discard(SystemError("Cannot set the permissions of '" + target + "'", errno));
    if (fsync(fd) != 0)
        return discard(SystemError("Cannot write '" + target + "'", errno));
    // The file stays locked through a duplicate of its descriptor until it
    // has its final name, so that no clean-up takes it for a leftover in
    // between; closing the descriptor itself still reports a late write error.
    const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    auto unlock = [lockFd] {
        if (lockFd >= 0)
            ::close(lockFd);
    };
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempBytes);
        unlock();
        return fail(SystemError("Cannot write '" + target + "'", err));
    }
    if (::rename(tempBytes, targetBytes.data()) != 0) {
        const int err = errno;
        ::unlink(tempBytes);
        unlock();
        return fail(SystemError("Cannot replace '" + target + "'", err));
    }
    unlock();
    return true;
}
