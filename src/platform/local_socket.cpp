// Unix stream sockets of the local service.
#include "platform/local_socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lumenade {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        // The self-move check keeps Reset from closing the descriptor that is about to be taken
        // over.
        Reset();
        m_fd = other.Release();
    }
    return *this;
}

int UniqueFd::Release()
{
    const int fd = m_fd;
    // From here on the caller owns the descriptor; this object will not close it.
    m_fd = -1;
    return fd;
}

void UniqueFd::Reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

namespace {

// Room for "." and a process id and ".new" after the path while binding.
constexpr size_t kTemporarySuffixBytes = 1 + 10 + 4;

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    // Zeroing the structure supplies the terminating NUL, which the size check keeps room for.
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

UniqueFd NewSocket()
{
    // Non-blocking, so connect returns at once and callers wait with poll under their own
    // deadline. CLOEXEC keeps the descriptor out of started programs.
    return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

// Milliseconds left before the deadline, for poll; 0 once it has passed.
int MillisecondsLeft(Deadline deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    // poll's wait is capped at 60 s. WaitFor keeps polling while the deadline has not passed, so a
    // longer deadline still holds.
    return left.count() > 60000 ? 60000 : static_cast<int>(left.count());
}

// Waits for the events on fd; false when the deadline passes first.
bool WaitFor(int fd, short events, Deadline deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (n > 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        // A timeout with time still left loops again; any error other than EINTR fails.
        if (n < 0 || std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

enum class Probe { Nobody, Live, Error };

// Whether a listener answers on the socket file at path.
Probe ProbeListener(const sockaddr_un& address)
{
    UniqueFd fd = NewSocket();
    if (!fd.IsValid())
        return Probe::Error;
    // A completed connect or one still in progress shows a listener; the probe socket is closed
    // when fd goes out of scope.
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return Probe::Live;
    switch (errno) {
    case EAGAIN:       // a full backlog: someone listens but is slow
    case EINPROGRESS:
        return Probe::Live;
    // Refused means the socket file exists but nobody listens on it, for example after its owner
    // died; ENOENT means it vanished in the meantime.
    case ECONNREFUSED:
    case ENOENT:
        return Probe::Nobody;
    default:
        return Probe::Error;
    }
}

}  // namespace

bool FitsLocalSocketPath(const std::string& path)
{
    // The path must leave room for the temporary ".pid.new" suffix plus the NUL. Example with
    // Linux's 108-byte sun_path: a 92-byte path gives 92 + 15 = 107, which is accepted.
    return !path.empty() && path.size() + kTemporarySuffixBytes < sizeof(sockaddr_un::sun_path);
}

UniqueFd ListenOnLocalSocket(const std::string& path, SocketFileId& id, ListenResult* result)
{
    ListenResult ignored;
    ListenResult& outcome = result ? *result : ignored;
    outcome = ListenResult::Failed;
    // The temporary name carries the process id, so two processes starting at once bind different
    // files.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".new";
    sockaddr_un address, temporaryAddress;
    if (!FitsLocalSocketPath(path) || !MakeAddress(path, address) ||
        !MakeAddress(temporary, temporaryAddress))
        return UniqueFd();

    struct stat st;
    // lstat does not follow a link. Anything that is not a socket is refused, and it is never
    // replaced.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            outcome = ListenResult::NotASocket;
            return UniqueFd();
        }
        // A live listener means InUse, and a probe error means Failed; only a file nobody answers
        // on is replaced below.
        const Probe probe = ProbeListener(address);
        if (probe == Probe::Live)
            outcome = ListenResult::InUse;
        if (probe != Probe::Nobody)
            return UniqueFd();
    } else if (errno != ENOENT) {
        // Any lstat failure other than a missing file is reported as Failed.
        return UniqueFd();
    }

    UniqueFd fd = NewSocket();
    if (!fd.IsValid())
        return UniqueFd();
    // A leftover of this very process id (an earlier run that crashed).
    if (::lstat(temporary.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(temporary.c_str());
    // The socket is bound at the temporary name, restricted to 0600, made to listen and only then
    // renamed over path. Path therefore names this socket only once it accepts connections.
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&temporaryAddress), sizeof temporaryAddress) != 0)
        return UniqueFd();
    if (::chmod(temporary.c_str(), 0600) != 0 || ::listen(fd.Get(), 16) != 0 ||
        ::lstat(temporary.c_str(), &st) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return UniqueFd();
    }
    // rename keeps the inode, so the identity taken from the temporary file is the one path now
    // has.
    id.device = st.st_dev;
    id.inode = st.st_ino;
    outcome = ListenResult::Listening;
    return fd;
}

bool RemoveOwnSocketFile(const std::string& path, const SocketFileId& id)
{
    struct stat st;
    // If path no longer names the socket this process bound (another instance may have replaced
    // it), it is left alone.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_dev != id.device ||
        st.st_ino != id.inode)
        return false;
    return ::unlink(path.c_str()) == 0;
}

UniqueFd ConnectLocalSocket(const std::string& path, Deadline deadline)
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return UniqueFd();
    for (;;) {
        // A new socket is made on each attempt; the failed one is closed at the end of the
        // iteration.
        UniqueFd fd = NewSocket();
        if (!fd.IsValid())
            return UniqueFd();
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        // The connect finishes in the background: writability marks its end, and SO_ERROR tells
        // whether it succeeded.
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t length = sizeof error;
            if (WaitFor(fd.Get(), POLLOUT, deadline) &&
                ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                return fd;
            return UniqueFd();
        }
        // On a Unix socket, EAGAIN means the listener's backlog is full; any other error ends the
        // attempt.
        if (errno != EAGAIN && errno != EINTR)
            return UniqueFd();
        // The listener's backlog is full: try again shortly, within the deadline.
        const int left = MillisecondsLeft(deadline);
        // Past the deadline, no more attempts are made; before it, retries are at most 20 ms
        // apart.
        if (left == 0)
            return UniqueFd();
        ::poll(nullptr, 0, left < 20 ? left : 20);
    }
}

bool PeerIsThisUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // SO_PEERCRED gives the credentials the peer had when the connection was made.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::geteuid();
}

pid_t PeerProcessId(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // -1 tells the caller that the peer's identity could not be read.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return credentials.pid;
}

bool SendAll(int fd, const std::string& bytes, Deadline deadline)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer give an error (EPIPE) instead of raising SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full send buffer is waited out until the deadline. A zero-byte send or any other error
        // fails.
        if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

bool ReceiveFrame(int fd, MessageFrameReader& reader, Deadline deadline)
{
    char buffer[4096];
    while (!reader.HasFrame()) {
        // A reader that has failed takes no more bytes, so the call returns false before reading
        // again.
        if (reader.Failed())
            return false;
        // At most Wanted() bytes are read, so bytes past the current frame stay in the socket for
        // the next call.
        const size_t want = reader.Wanted() < sizeof buffer ? reader.Wanted() : sizeof buffer;
        const ssize_t n = ::recv(fd, buffer, want, 0);
        if (n > 0) {
            reader.Feed(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 means the peer closed, and that returns false, as does any error other than
        // EINTR or a wait that ran out.
        if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLIN, deadline))
            continue;
        return false;
    }
    return true;
}

}  // namespace lumenade
