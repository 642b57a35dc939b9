// The running instance's local service and the second start's hand-off:
// topics, text formats, refused data, request order, and a real conversation
// over the private Unix socket.
#include "shell/lumenade_dde_connection.h"
#include "shell/lumenade_dde_server.h"
#include "shell/single_instance_rule.h"

#include "docview/image_handlers.h"
#include "shell/lumenade_log.h"

#include "platform/instance_lock.h"
#include "platform/local_socket.h"

#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

using lumenade_test::PumpEvents;
using lumenade_test::PumpUntil;

namespace {

// Records what the service was asked to do, in order.
class DDETest : public ::testing::Test
{
protected:
    void SetUp() override { m_activator.reset(new wxEventLoopActivator(&m_loop)); }
    void TearDown() override { m_activator.reset(); }

    DDERequestHandlers Recorder()
    {
        DDERequestHandlers handlers;
        handlers.openFile = [this](const wxString& path) {
            requests.push_back("open " + path.utf8_string());
            if (onOpen)
                onOpen(path);
            return true;
        };
        handlers.showMainWindow = [this] { requests.push_back("show"); };
        return handlers;
    }

    std::vector<std::string> requests;
    std::function<void(const wxString&)> onOpen;

private:
    wxGUIEventLoop m_loop;
    std::unique_ptr<wxEventLoopActivator> m_activator;
};

TEST_F(DDETest, ExecuteTableOfTopicsFormatsAndData)
{
    const std::string longPath = "/" + std::string(kDDEMaxExecuteBytes, 'p');
    const std::string invalidUtf8 = "/photos/caf\xe9.png";
    const wchar_t wide[] = L"/photos/\u00e9t\u00e9.png";
    struct Case
    {
        const char* name;
        const char* topic;
        std::string bytes;
        wxIPCFormat format;
        bool accepted;
        const char* request;
    };
    const Case cases[] = {
        {"plain text", "LM_OpenFile", std::string("/a.png\0", 7), wxIPC_TEXT, true, "open /a.png"},
        {"unspecified format", "LM_OpenFile", std::string("/b.png\0", 7), wxIPC_INVALID, true, "open /b.png"},
        {"UTF-8 text", "LM_OpenFile", std::string("/\xc3\xa9.png\0", 8), wxIPC_UTF8TEXT, true,
         "open /\xc3\xa9.png"},
        {"text ends at the first NUL", "LM_OpenFile", std::string("/c.png\0junk", 11), wxIPC_TEXT, true,
         "open /c.png"},
        {"UTF-32 text", "LM_OpenFile",
         std::string(reinterpret_cast<const char*>(wide), sizeof wide), wxIPC_UTF32TEXT, true,
         "open /photos/\xc3\xa9t\xc3\xa9.png"},
        {"bitmap data", "LM_OpenFile", std::string("BM\0\0", 4), wxIPC_BITMAP, false, nullptr},
        {"private data", "LM_OpenFile", std::string("/d.png\0", 7), wxIPC_PRIVATE, false, nullptr},
        {"oversize data is refused, not cut", "LM_OpenFile", longPath + '\0', wxIPC_TEXT, false, nullptr},
        {"bytes that are no text", "LM_OpenFile", invalidUtf8 + '\0', wxIPC_TEXT, false, nullptr},
        {"empty path", "LM_OpenFile", std::string("\0", 1), wxIPC_TEXT, false, nullptr},
        {"show main window", "LM_Command", std::string("ShowMainWindow\0", 15), wxIPC_UTF8TEXT, true, "show"},
        {"command in lower case", "LM_Command", std::string("showmainwindow\0", 15), wxIPC_TEXT, false, nullptr},
        {"other topic", "Other", std::string("/e.png\0", 7), wxIPC_TEXT, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        LumenadeDDEServer server(Recorder());
        LumenadeDDEConnection connection(server, lumenade::UniqueFd());
        int answers = 0;
        bool accepted = false;
        connection.OnExecute(c.topic, c.bytes.data(), c.bytes.size(), c.format, [&](bool a) {
            ++answers;
            accepted = a;
        });
        EXPECT_EQ(server.Queue().Pending(), c.request ? 1u : 0u);
        // Answered once, and only after the request was carried out.
        EXPECT_EQ(answers, c.request ? 0 : 1);
        ASSERT_TRUE(PumpUntil([&] { return answers == 1; }));
        EXPECT_EQ(accepted, c.accepted);
        if (c.request) {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0], c.request);
        }
        EXPECT_LE(requests.size(), 1u);
    }
}

TEST_F(DDETest, AnOpenThatFailsIsAnsweredNotProcessed)
{
    DDERequestHandlers handlers = Recorder();
    handlers.openFile = [this](const wxString& path) {
        requests.push_back("open " + path.utf8_string());
        return path != "/missing.png";
    };
    LumenadeDDEServer server(handlers);
    LumenadeDDEConnection connection(server, lumenade::UniqueFd());
    std::vector<std::string> answers;
    for (const char* path : {"/a.png", "/missing.png", "/b.png"}) {
        const std::string data = std::string(path) + '\0';
        connection.OnExecute(kDDETopicOpenFile, data.data(), data.size(), wxIPC_TEXT,
                             [&answers, path](bool a) {
                                 answers.push_back(std::string(path) + (a ? " accepted" : " not processed"));
                             });
    }
    ASSERT_TRUE(PumpUntil([&] { return answers.size() == 3; }));
    const std::vector<std::string> expected = {"/a.png accepted", "/missing.png not processed",
                                               "/b.png accepted"};
    EXPECT_EQ(answers, expected);
    const std::vector<std::string> opened = {"open /a.png", "open /missing.png", "open /b.png"};
    EXPECT_EQ(requests, opened);
}

TEST_F(DDETest, OnlyTheTwoTopicsAreAccepted)
{
    LumenadeDDEServer server(Recorder());
    EXPECT_TRUE(server.AcceptsTopic("LM_OpenFile"));
    EXPECT_TRUE(server.AcceptsTopic("LM_Command"));
    EXPECT_FALSE(server.AcceptsTopic("lm_openfile"));
    EXPECT_FALSE(server.AcceptsTopic("System"));
    EXPECT_FALSE(server.AcceptsTopic(""));
}

TEST_F(DDETest, RequestsArrivingWhileOneIsCarriedOutWaitTheirTurn)
{
    auto queue = std::make_shared<DDERequestQueue>(Recorder());
    // Opening the first file runs the event loop (as a message box would),
    // during which two more requests arrive.
    onOpen = [&](const wxString& path) {
        if (path == "/1.png") {
            queue->PushOpenFile("/2.png");
            queue->PushShowMainWindow();
            // The loop runs as a message box's would; the requests queued
            // meanwhile must wait, so nothing is awaited here.
            PumpEvents(std::chrono::milliseconds(20));
            requests.push_back("end of /1.png");
        }
    };
    queue->PushOpenFile("/1.png");
    ASSERT_TRUE(PumpUntil([&] { return requests.size() == 4; }));
    const std::vector<std::string> expected = {"open /1.png", "end of /1.png", "open /2.png", "show"};
    EXPECT_EQ(requests, expected);
}

// Messages logged while handed-over files are opened are shown from the
// event loop, never in the middle of reading the next handed-over picture:
// reading takes the log over for the toolkit's errors, and a modal box shown
// then kept every later hand-off waiting until the user pressed OK. While
// the box is on screen, a later hand-off is served.
TEST_F(DDETest, MessagesFromOpeningHandedOverFilesNeverHoldUpTheService)
{
    InitImageHandlers();
    const std::string dir = lumenade_test::MakeTempDir("handed");
    const wxString picture = wxString::FromUTF8(dir + "/photo.png");
    ASSERT_TRUE(wxImage(6, 4).SaveFile(picture, wxBITMAP_TYPE_PNG));
    const wxString missing = wxString::FromUTF8(dir + "/missing.png");

    // Opens as documents do: the picture through the checked reading, a
    // file that cannot be read reported to the log.
    bool opening = false;
    DDERequestHandlers handlers;
    handlers.openFile = [&opening](const wxString& path) {
        opening = true;
        wxImage image;
        const bool ok = wxFileExists(path) && image.LoadFile(path);
        if (!ok)
            wxLogError("Unable to open file\n%s", path);
        opening = false;
        return ok;
    };
    auto queue = std::make_shared<DDERequestQueue>(handlers);

    struct BoxWatch : wxModalDialogHook
    {
        std::function<void()> onBox;
        int Enter(wxDialog*) override
        {
            onBox();
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
    } watch;
    std::vector<std::string> boxes;
    bool laterServed = false;
    watch.onBox = [&] {
        boxes.push_back(opening ? "while opening" : "from the event loop");
        if (boxes.size() > 1)
            return;
        bool done = false;
        queue->PushOpenFile(picture, [&done](bool accepted) { done = accepted; });
        laterServed = PumpUntil([&done] { return done; }, std::chrono::seconds(3));
    };
    watch.Register();
    wxLog* previous = wxLog::SetActiveTarget(new LumenadeLog);

    int answers = 0;
    queue->PushOpenFile(missing, [&answers](bool) { ++answers; });
    queue->PushOpenFile(picture, [&answers](bool) { ++answers; });
    const bool shown = PumpUntil([&] { return answers == 2 && !boxes.empty(); });

    delete wxLog::SetActiveTarget(previous);
    watch.Unregister();
    ASSERT_TRUE(shown);
    EXPECT_EQ(boxes, std::vector<std::string>{"from the event loop"});
    EXPECT_TRUE(laterServed);
}

TEST_F(DDETest, ServerHangsUpOnAPeerOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    // A folder the other user can reach, unlike the run folder.
    char shared[] = "/tmp/lumenade-peer-XXXXXX";
    ASSERT_NE(::mkdtemp(shared), nullptr);
    const std::string path = std::string(shared) + "/Lumenade";
    ASSERT_EQ(::chmod(shared, 0777), 0);
    LumenadeDDEServer server(Recorder());
    ASSERT_TRUE(server.Start(wxString::FromUTF8(path)));
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

    // Everything the child needs is made before it is forked.
    const std::string connect = lumenade::EncodeMessageFrame({kDDEConnect, 0, kDDETopicOpenFile});
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        (void)!::send(fd, connect.data(), connect.size(), MSG_NOSIGNAL);
        char answer[16];
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            ::_exit(4);
        ::_exit(::recv(fd, answer, sizeof answer, 0) <= 0 ? 0 : 1);  // 0: hung up unanswered
    }
    int status = -1;
    EXPECT_TRUE(PumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                          std::chrono::seconds(30)));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(server.ConnectionCount(), 0u);
    ::unlink(path.c_str());
    ::rmdir(shared);
}

// A service that finds no descriptor for a newcomer while it is starved.
class StarvedServer : public LumenadeDDEServer
{
public:
    using LumenadeDDEServer::LumenadeDDEServer;

    bool starved = false;
    int refusedAccepts = 0;

protected:
    int Accept(int listener) override
    {
        // A service that tries again and again holds the event loop for
        // ever; past this many tries it gets its newcomer, and the test
        // fails instead of hanging.
        constexpr int kTriesOfABusyLoop = 10000;
        if (!starved || refusedAccepts >= kTriesOfABusyLoop)
            return LumenadeDDEServer::Accept(listener);
        ++refusedAccepts;
        errno = EMFILE;
        return -1;
    }
};

// The kind of the service's next answer on the socket, running the event
// loop meanwhile; 0 when it hung up or gave none.
int AnswerFromTheLoop(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (!PumpUntil([&] { return ::poll(&p, 1, 0) > 0; }))
        return 0;
    lumenade::MessageFrameReader reader(IsDDEServerMessage);
    if (!lumenade::ReceiveFrame(fd, reader, std::chrono::steady_clock::now() + std::chrono::seconds(5)))
        return 0;
    return reader.Take().kind;
}

bool SendTopic(int fd, const char* topic)
{
    return lumenade::SendAll(fd, lumenade::EncodeMessageFrame({kDDEConnect, 0, topic}),
                             std::chrono::steady_clock::now() + std::chrono::seconds(5));
}

// True when the service has hung up on the socket (what it sent is skipped).
bool HungUp(int fd)
{
    char buffer[64];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            continue;
        return n == 0 || errno == ECONNRESET;
    }
}

TEST_F(DDETest, WithNoDescriptorLeftTheServiceMakesRoomOnceAndThenWaits)
{
    // A newcomer for whom the process has no descriptor: the conversation
    // idle the longest makes room and the newcomer is tried once more. When
    // that was not enough, the service stops watching its socket for a
    // while, where the waiting newcomer would wake it again and again, and
    // ends no more conversations for it; it takes the newcomer in once it
    // can.
    const std::string path = lumenade_test::MakeTempDir("starved") + "/Lumenade";
    StarvedServer server(Recorder());
    ASSERT_TRUE(server.Start(wxString::FromUTF8(path)));
    const auto in5s = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(5); };
    std::vector<lumenade::UniqueFd> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(lumenade::ConnectLocalSocket(path, in5s()));
        ASSERT_TRUE(SendTopic(idle.back().Get(), kDDETopicCommand));
        ASSERT_EQ(AnswerFromTheLoop(idle.back().Get()), kDDEConnected);
    }

    server.starved = true;
    lumenade::UniqueFd newcomer = lumenade::ConnectLocalSocket(path, in5s());
    ASSERT_TRUE(newcomer.IsValid());
    ASSERT_TRUE(SendTopic(newcomer.Get(), kDDETopicCommand));
    ASSERT_TRUE(PumpUntil([&] { return server.refusedAccepts > 0 && !server.IsAccepting(); }));
    EXPECT_GE(server.refusedAccepts, 2);
    EXPECT_TRUE(HungUp(idle.front().Get()));
    EXPECT_FALSE(HungUp(idle.back().Get()));

    server.starved = false;
    EXPECT_EQ(AnswerFromTheLoop(newcomer.Get()), kDDEConnected);
    EXPECT_TRUE(server.IsAccepting());
    EXPECT_FALSE(HungUp(idle.back().Get()));
}

TEST_F(DDETest, NoServiceMeansAFullInstance)
{
    const std::string runDir = lumenade_test::MakeTempDir("empty-run");
    wxArrayString files;
    files.push_back("/a.png");
    EXPECT_FALSE(SingleInstanceRule::SendToRunningInstance(wxString::FromUTF8(runDir + "/Lumenade"), files));
}

TEST_F(DDETest, RunningServiceInAFolderWithWrongOwnerOrModeIsNeverReached)
{
    struct Case
    {
        const char* name;
        mode_t mode;
        bool otherOwner;
    };
    const Case cases[] = {
        {"readable by all", 0755, false},
        {"open to the group", 0770, false},
        {"others may pass", 0701, false},
        {"of another user", 0700, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && ::geteuid() != 0)
            continue;  // only root can give a folder away
        const std::string runDir = lumenade_test::MakeTempDir("loose-run");
        const std::string lockName = "/Lumenade-" + wxGetUserId().utf8_string() + ".lock";
        // A running instance of someone who got in there: it holds the lock
        // and listens on the service path.
        lumenade::InstanceLock theirLock(runDir + lockName);
        ASSERT_TRUE(theirLock.TryTake());
        lumenade::SocketFileId id;
        lumenade::UniqueFd theirs = lumenade::ListenOnLocalSocket(runDir + "/Lumenade", id);
        ASSERT_TRUE(theirs.IsValid());
        ASSERT_EQ(::chmod(runDir.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(runDir.c_str(), 65534, 65534), 0);
        }

        SingleInstanceRule rule{wxString::FromUTF8(runDir)};
        EXPECT_TRUE(rule.ServicePath().empty());
        EXPECT_FALSE(rule.HandOffIfAnotherIsRunning(wxArrayString()));
        EXPECT_FALSE(rule.TakeLock());
        // Nobody knocked on their socket.
        EXPECT_LT(::accept(theirs.Get(), nullptr, nullptr), 0);
    }
}

TEST_F(DDETest, FolderWithWrongPermissionsOffersNoServiceAndTakesNoLock)
{
    const std::string runDir = lumenade_test::MakeTempDir("loose-run");
    ASSERT_EQ(::chmod(runDir.c_str(), 0755), 0);
    SingleInstanceRule rule{wxString::FromUTF8(runDir)};
    EXPECT_FALSE(rule.HandOffIfAnotherIsRunning(wxArrayString()));
    EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(runDir + "/Lumenade-" +
                                                           wxGetUserId().utf8_string() + ".lock")));
}

TEST(DDEArguments, RelativeArgumentsArePutUnderTheCurrentFolderUnchanged)
{
    struct Case { const char* path; const char* absolute; };
    const Case cases[] = {
        {"a.png", "/work/photos/a.png"},
        {"../b.png", "/work/photos/../b.png"},
        {"~c.png", "/work/photos/~c.png"},
        {"sub/./d e.png", "/work/photos/sub/./d e.png"},
        {"/abs/f.png", "/abs/f.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SingleInstanceRule::AbsoluteArgument(c.path, "/work/photos"), c.absolute);
        EXPECT_EQ(SingleInstanceRule::AbsoluteArgument(c.path, "/work/photos/"), c.absolute);
    }
}

}  // namespace
