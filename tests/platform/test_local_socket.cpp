// Unix sockets of the local service: listening replaces only a dead socket
// file, a server removes only the file it made, and the peer's user is known.
#include "platform/local_socket.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using lumenade::ConnectLocalSocket;
using lumenade::ListenOnLocalSocket;
using lumenade::ListenResult;
using lumenade::RemoveOwnSocketFile;
using lumenade::SocketFileId;
using lumenade::UniqueFd;

namespace {

// Gives each connect attempt a five-second deadline, so a failing case ends instead of hanging.
lumenade::Deadline Soon()
{
    return std::chrono::steady_clock::now() + std::chrono::seconds(5);
}

// A socket file with nobody listening on it, as a crashed server leaves it.
void MakeDeadSocketFile(const std::string& path)
{
    // Binding creates the socket file. Closing it without listening or unlinking leaves a file on
    // which no one accepts, as after a crash. The zeroed address keeps sun_path terminated,
    // because at most size-1 bytes are copied.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// lstat gives a link's own inode, not its target's, and 0 means nothing is there. Comparing inodes
// shows whether the name was replaced.
ino_t InodeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Each case sets up one kind of object at the path and checks how ListenOnLocalSocket reacts. A
// dead socket is replaced. A live server gives InUse. Anything that is not a socket gives
// NotASocket, a link to a live socket included.
TEST(LocalSocket, ListeningReplacesOnlyADeadSocketFile)
{
    enum class Before { Nothing, DeadSocket, LiveServer, PlainFile, Folder, LinkToLiveServer };
    struct Case
    {
        const char* name;
        Before before;
        ListenResult result;
    };
    const Case cases[] = {
        {"nothing there", Before::Nothing, ListenResult::Listening},
        {"socket left by a crashed server", Before::DeadSocket, ListenResult::Listening},
        {"live server", Before::LiveServer, ListenResult::InUse},
        {"plain file", Before::PlainFile, ListenResult::NotASocket},
        {"folder", Before::Folder, ListenResult::NotASocket},
        {"link to a live server", Before::LinkToLiveServer, ListenResult::NotASocket},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = lumenade_test::MakeTempDir("sock");
        const std::string path = dir + "/Lumenade";
        // These hold a server that must stay open for the whole case, so its socket still answers
        // after the attempt.
        UniqueFd live;
        SocketFileId liveId;
        switch (c.before) {
        case Before::Nothing:
            break;
        case Before::DeadSocket:
            MakeDeadSocketFile(path);
            break;
        case Before::LiveServer:
            live = ListenOnLocalSocket(path, liveId);
            ASSERT_TRUE(live.IsValid());
            break;
        case Before::PlainFile:
            ASSERT_TRUE(lumenade_test::WriteFile(path, "keep"));
            break;
        case Before::Folder:
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            break;
        case Before::LinkToLiveServer:
            live = ListenOnLocalSocket(dir + "/real", liveId);
            ASSERT_TRUE(live.IsValid());
            // The link points at a working socket, but it is not followed, so the result is
            // NotASocket rather than InUse.
            ASSERT_EQ(::symlink((dir + "/real").c_str(), path.c_str()), 0);
            break;
        }
        const ino_t before = InodeOf(path);

        SocketFileId id;
        // The result starts as Failed, so a match shows that ListenOnLocalSocket wrote it.
        ListenResult result = ListenResult::Failed;
        UniqueFd server = ListenOnLocalSocket(path, id, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(server.IsValid(), c.result == ListenResult::Listening);
        if (server.IsValid()) {
            // The inode recorded in id is the one now at the path. RemoveOwnSocketFile compares
            // against it.
            EXPECT_EQ(InodeOf(path), id.inode);
            UniqueFd client = ConnectLocalSocket(path, Soon());
            EXPECT_TRUE(client.IsValid());
            struct stat st;
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISSOCK(st.st_mode));
            // The new socket file is mode 0600, so only this user can connect.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        } else {
            // On refusal the path keeps its old inode, so nothing was deleted or renamed over it.
            EXPECT_EQ(InodeOf(path), before);  // left as it was
        }
        if (c.before == Before::PlainFile) {
            EXPECT_EQ(lumenade_test::ReadFile(path), "keep");
        }
        if (live.IsValid()) {
            EXPECT_TRUE(ConnectLocalSocket(path, Soon()).IsValid());  // still serving
        }
        // No temporary name is left behind.
        EXPECT_EQ(InodeOf(path + "." + std::to_string(::getpid()) + ".new"), 0u);
    }
}

TEST(LocalSocket, ServerRemovesItsSocketFileOnlyWhileItIsStillItsOwn)
{
    const std::string dir = lumenade_test::MakeTempDir("sock");
    const std::string path = dir + "/Lumenade";
    SocketFileId firstId, secondId;
    UniqueFd first = ListenOnLocalSocket(path, firstId);
    ASSERT_TRUE(first.IsValid());
    // Closing the descriptor leaves the socket file in place, dead, and the second listen replaces
    // it.
    first.Reset();  // the first server died; its file is dead now
    UniqueFd second = ListenOnLocalSocket(path, secondId);
    ASSERT_TRUE(second.IsValid());

    // firstId names the replaced inode, so the first server's clean-up refuses and leaves the
    // second server's socket working.
    EXPECT_FALSE(RemoveOwnSocketFile(path, firstId));
    EXPECT_EQ(InodeOf(path), secondId.inode);
    EXPECT_TRUE(ConnectLocalSocket(path, Soon()).IsValid());

    EXPECT_TRUE(RemoveOwnSocketFile(path, secondId));
    EXPECT_EQ(InodeOf(path), 0u);
    // Once the file is gone, removing it again reports false.
    EXPECT_FALSE(RemoveOwnSocketFile(path, secondId));
}

TEST(LocalSocket, ConnectingFindsNobodyOnAMissingOrDeadSocket)
{
    const std::string dir = lumenade_test::MakeTempDir("sock");
    EXPECT_FALSE(ConnectLocalSocket(dir + "/missing", Soon()).IsValid());
    MakeDeadSocketFile(dir + "/dead");
    EXPECT_FALSE(ConnectLocalSocket(dir + "/dead", Soon()).IsValid());
    // A 200-character name is too long for sun_path and gives no connection.
    EXPECT_FALSE(ConnectLocalSocket(dir + "/" + std::string(200, 'n'), Soon()).IsValid());
}

TEST(LocalSocket, PeerOfTheSameUserIsKnownAsSuch)
{
    const std::string path = lumenade_test::MakeTempDir("sock") + "/Lumenade";
    SocketFileId id;
    UniqueFd server = ListenOnLocalSocket(path, id);
    ASSERT_TRUE(server.IsValid());
    UniqueFd client = ConnectLocalSocket(path, Soon());
    ASSERT_TRUE(client.IsValid());
    // Both ends live in this process, so the peer's user is this user and its process id is
    // getpid().
    EXPECT_TRUE(lumenade::PeerIsThisUser(client.Get()));
    EXPECT_EQ(lumenade::PeerProcessId(client.Get()), ::getpid());
}

}  // namespace
