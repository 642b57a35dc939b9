// The client end of the hand-off against scripted services in another
// process: one time limit for the whole exchange, every file sent before the
// answers are read, and only a service of this user is spoken to.
#include "shell/hand_off_client.h"
#include "shell/single_instance_rule.h"

#include "platform/local_socket.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using lumenade::MessageFrame;
using lumenade::MessageFrameReader;
using lumenade::UniqueFd;

namespace {

lumenade::Deadline Later()
{
    // Each call gives a fresh deadline 20 seconds from now, so every read or reply by the service
    // has its own limit instead of sharing one.
    return std::chrono::steady_clock::now() + std::chrono::seconds(20);
}

// Sends a frame that sets only its kind; returns whether every byte went out before the deadline.
bool Reply(int fd, std::uint8_t kind)
{
    MessageFrame answer;
    answer.kind = kind;
    return lumenade::SendAll(fd, lumenade::EncodeMessageFrame(answer), Later());
}

bool ReadMessage(int fd, MessageFrame& message)
{
    // Reads one whole frame, with the reader built on IsDDEClientMessage. On failure or timeout,
    // message is left unchanged and false is returned.
    MessageFrameReader reader(IsDDEClientMessage);
    if (!lumenade::ReceiveFrame(fd, reader, Later()))
        return false;
    message = reader.Take();
    return true;
}

// A service in a child process that refuses "LM_Command", takes
// "LM_OpenFile", reads every request of that conversation before it answers
// any (a client waiting for each answer would get none), and answers
// "accepted" for paths that do not contain "bad". It writes what it received,
// one line each, to the log file.
pid_t StartScriptedService(const std::string& path, const std::string& log, uid_t runAs = ::geteuid())
{
    // The pipe makes the parent wait until the child is listening, or has failed to listen, so a
    // test never connects before the socket exists.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child != 0) {
        ::close(ready[1]);
        char c = 0;
        // Only the byte '1' counts as ready. A '0', an end of file from a child that already
        // exited, or a read error all give -1.
        const bool ok = ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
        return ok ? child : -1;
    }
    ::close(ready[0]);
    // The user is switched before the socket is created, so the socket belongs to that user. A
    // failed setuid ends the child with status 2 before anything is written to the pipe, which the
    // parent reads as not ready.
    if (runAs != ::geteuid() && ::setuid(runAs) != 0)
        ::_exit(2);
    lumenade::SocketFileId id;
    UniqueFd server = lumenade::ListenOnLocalSocket(path, id);
    const char c = server.IsValid() ? '1' : '0';
    (void)!::write(ready[1], &c, 1);
    std::string received;
    // At most two conversations are served. The expected log shows a refused "LM_Command" first,
    // then "LM_OpenFile".
    for (int conversations = 0; conversations < 2 && server.IsValid(); ++conversations) {
        pollfd p{server.Get(), POLLIN, 0};
        ::poll(&p, 1, 20000);
        // The peer descriptor is owned by UniqueFd and is released at the end of each pass of the
        // loop.
        UniqueFd peer(::accept(server.Get(), nullptr, nullptr));
        MessageFrame message;
        if (!peer.IsValid() || !ReadMessage(peer.Get(), message))
            break;
        // The first frame of each conversation carries the topic name as its payload.
        received += "topic " + message.payload + "\n";
        if (message.payload != "LM_OpenFile") {
            Reply(peer.Get(), kDDERefused);
            continue;
        }
        Reply(peer.Get(), kDDEConnected);
        std::vector<std::string> paths;
        // Reads up to three requests before sending any answer. Each payload is cut at its first
        // NUL, so a terminator and anything after it are left out of the path.
        while (paths.size() < 3 && ReadMessage(peer.Get(), message)) {
            paths.push_back(message.payload.substr(0, message.payload.find('\0')));
            received += "execute " + std::to_string(message.format) + " " + paths.back() + "\n";
        }
        // Sends one answer per path, in arrival order; any path containing "bad" gets
        // kDDENotProcessed.
        for (const std::string& p : paths)
            Reply(peer.Get(), p.find("bad") == std::string::npos ? kDDEAccepted : kDDENotProcessed);
        // Anything sent after the three requests is logged as "late" until the connection closes
        // or the read limit runs out.
        while (ReadMessage(peer.Get(), message))
            received += "late " + message.payload + "\n";
    }
    // The log is written only once both conversations are over, so the parent must wait for the
    // child to end before reading it.
    lumenade_test::WriteFile(log, received);
    ::_exit(0);
}

bool Ended(pid_t child)
{
    int status = 0;
    // True only for a normal exit with status 0. A failed user switch (status 2) or death by a
    // signal does not count.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(HandOffClient, EveryFileIsSentBeforeTheAnswersAreReadAndAnswersComeInOrder)
{
    const std::string dir = lumenade_test::MakeTempDir("run");
    const std::string path = dir + "/Lumenade";
    const std::string log = dir + "/received";
    const pid_t service = StartScriptedService(path, log);
    ASSERT_GT(service, 0);

    wxArrayString files;
    files.push_back("/photos/a.png");
    files.push_back("/photos/bad.png");
    files.push_back(wxString::FromUTF8("/photos/\xc3\xa9t\xc3\xa9.png"));
    std::vector<HandOffAnswer> answers;
    // Expects accepted, not processed (the path containing "bad"), then accepted, in that order.
    // The log then shows the refused topic first and every path arriving with format 1 before any
    // answer was read.
    EXPECT_TRUE(SingleInstanceRule::SendToRunningInstance(wxString::FromUTF8(path), files, &answers,
                                                          std::chrono::seconds(30)));
    const std::vector<HandOffAnswer> expected = {HandOffAnswer::Accepted, HandOffAnswer::NotProcessed,
                                                 HandOffAnswer::Accepted};
    EXPECT_EQ(answers, expected);
    ASSERT_TRUE(Ended(service));
    EXPECT_EQ(lumenade_test::ReadFile(log),
              "topic LM_Command\n"
              "topic LM_OpenFile\n"
              "execute 1 /photos/a.png\n"
              "execute 1 /photos/bad.png\n"
              "execute 1 /photos/\xc3\xa9t\xc3\xa9.png\n");
}

TEST(HandOffClient, AServiceThatNeverAnswersEndsTheWholeHandOffAtTheLimit)
{
    // A listener that never accepts, as a stopped instance: connecting
    // succeeds, no answer ever comes.
    const std::string path = lumenade_test::MakeTempDir("run") + "/Lumenade";
    lumenade::SocketFileId id;
    // The socket is listened on but never accepted, so a connection can be made and yet no answer
    // ever comes.
    UniqueFd stopped = lumenade::ListenOnLocalSocket(path, id);
    ASSERT_TRUE(stopped.IsValid());

    // A single 300 ms limit covers everything this client does, from its first attempt onward.
    HandOffClient client(std::chrono::milliseconds(300));
    EXPECT_FALSE(client.Open(path, "LM_Command"));
    EXPECT_TRUE(client.TimeIsUp());
    // The limit counts from the first attempt: nothing more is tried.
    EXPECT_FALSE(client.Open(path, "LM_OpenFile"));

    wxArrayString files;
    files.push_back("/photos/a.png");
    std::vector<HandOffAnswer> answers;
    // The same silent listener reached through the top-level call returns false and fills in no
    // answers.
    EXPECT_FALSE(SingleInstanceRule::SendToRunningInstance(wxString::FromUTF8(path), files, &answers,
                                                           std::chrono::milliseconds(300)));
    EXPECT_TRUE(answers.empty());
}

TEST(HandOffClient, TextTooLongForTheServiceIsNotSent)
{
    const std::string dir = lumenade_test::MakeTempDir("run");
    const std::string path = dir + "/Lumenade";
    const std::string log = dir + "/received";
    const pid_t service = StartScriptedService(path, log);
    ASSERT_GT(service, 0);
    wxArrayString files;
    files.push_back("/photos/a.png");
    // A leading slash plus kDDEMaxExecuteBytes letters makes this path longer than
    // kDDEMaxExecuteBytes. It is expected to get NoAnswer without being sent, while the paths
    // around it are still sent and accepted.
    files.push_back("/" + wxString(kDDEMaxExecuteBytes, 'p'));
    files.push_back("/photos/b.png");
    files.push_back("/photos/c.png");
    std::vector<HandOffAnswer> answers;
    EXPECT_TRUE(SingleInstanceRule::SendToRunningInstance(wxString::FromUTF8(path), files, &answers,
                                                          std::chrono::seconds(30)));
    const std::vector<HandOffAnswer> expected = {HandOffAnswer::Accepted, HandOffAnswer::NoAnswer,
                                                 HandOffAnswer::Accepted, HandOffAnswer::Accepted};
    EXPECT_EQ(answers, expected);
    ASSERT_TRUE(Ended(service));
    // Five lines means two topics and three requests, so the long path never reached the service
    // and nothing arrived late.
    EXPECT_EQ(lumenade_test::FileLines(log).size(), 5u) << lumenade_test::ReadFile(log);
}

TEST(HandOffClient, ServiceOfAnotherUserIsNotSpokenTo)
{
    // Only root can start a service that runs as another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to serve as another user";
    // A folder the other user can reach (the test's own folders are private).
    char shared[] = "/tmp/lumenade-peer-XXXXXX";
    ASSERT_NE(::mkdtemp(shared), nullptr);
    const std::string dir = shared;
    // Lets the other user create its socket in the folder.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    // The service runs as a different user id, so the client must refuse to talk to it. The
    // service is killed afterwards because it would otherwise keep waiting for two conversations.
    const pid_t service = StartScriptedService(dir + "/Lumenade", "/dev/null", 65534);
    ASSERT_GT(service, 0);
    HandOffClient client;
    EXPECT_FALSE(client.Open(dir + "/Lumenade", "LM_OpenFile"));
    ::kill(service, SIGKILL);
    ::waitpid(service, nullptr, 0);
    ::unlink((dir + "/Lumenade").c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
