// Unix stream sockets of the local service: listening on a path without
// disturbing a live peer, connecting, sending and receiving within a
// deadline, and checking who is at the other end.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

#include "platform/message_frame.h"

namespace lumenade {

using Deadline = std::chrono::steady_clock::time_point;

/// Owns a file descriptor and closes it.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    int Release();
    void Reset();

private:
    int m_fd = -1;
};

/// The file a socket was bound to, to tell it from a later file of the same name.
struct SocketFileId
{
    dev_t device = 0;
    ino_t inode = 0;
};

enum class ListenResult
{
    Listening,
    InUse,       ///< a live listener answers on the path; it is left alone
    NotASocket,  ///< something else has the name; it is left alone
    Failed,
};

/// True when the path and the temporary name used while binding it fit in a
/// Unix socket address.
bool FitsLocalSocketPath(const std::string& path);

/// Listens on path (non-blocking, close-on-exec). A socket file that nobody
/// listens on any more (its program ended without removing it) is replaced;
/// a socket with a live listener and any other kind of file are left alone.
/// The socket is bound under a temporary name and renamed over the path, so
/// the path never names a socket that does not listen yet. id receives the
/// bound file, for RemoveOwnSocketFile.
UniqueFd ListenOnLocalSocket(const std::string& path, SocketFileId& id, ListenResult* result = nullptr);

/// Removes path only while it is still the file a listen made (same device
/// and inode): a socket that replaced it is never removed.
bool RemoveOwnSocketFile(const std::string& path, const SocketFileId& id);

/// Connects to path (the socket stays non-blocking); invalid when nobody
/// listens there or the deadline passes first.
UniqueFd ConnectLocalSocket(const std::string& path, Deadline deadline);

/// True when the process at the other end of a connected socket runs as this user.
bool PeerIsThisUser(int fd);
/// The process id at the other end of a connected socket; -1 when unknown.
pid_t PeerProcessId(int fd);

/// Sends every byte before the deadline; false on an error, a closed peer
/// (never a SIGPIPE) or a time-out.
bool SendAll(int fd, const std::string& bytes, Deadline deadline);

/// Reads until reader holds a complete frame; false when the stream fails
/// the reader, ends, breaks or the deadline passes first.
bool ReceiveFrame(int fd, MessageFrameReader& reader, Deadline deadline);

}  // namespace lumenade
