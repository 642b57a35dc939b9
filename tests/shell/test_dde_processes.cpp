// The single-instance hand-off between real processes: the lumenade program
// of the build tree runs as the first instance (or several race to be it),
// and this test process speaks to it as a second start would, or as a peer
// that breaks the protocol.
#include "shell/single_instance_rule.h"

#include "platform/instance_lock.h"
#include "platform/local_socket.h"
#include "platform/private_run_dir.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_dde_server.h"
#include "shell/lumenade_doc_manager.h"
#include "support/app_fixture.h"
#include "support/private_display.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <dirent.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <wx/docview.h>
#include <wx/image.h>
#include <wx/utils.h>


using lumenade::MessageFrame;
using lumenade::MessageFrameReader;
using lumenade::UniqueFd;
using Clock = std::chrono::steady_clock;
using lumenade_test::PrivateDisplay;

namespace {

using lumenade_test::WaitUntil;

// A started lumenade program.
class Program
{
public:
    /// Starts lumenade with the arguments and its own Retinex home, into
    /// whose working folder a full start writes its memory-information file;
    /// on the given display (":N") instead of the test's own when one is given.
    explicit Program(const std::vector<std::string>& args, const std::string& display = "")
        : m_home(lumenade_test::MakeTempDir("retinexhome")), m_process(Start(m_home, args, display))
    {
    }

    pid_t Pid() const { return m_process.Pid(); }
    bool Ended() { return m_process.Ended(); }
    int ExitCode() const { return m_process.ExitCode(); }
    /// Whether it went on as a full instance (a hand-off never gets as far).
    bool IsFullInstance() const { return wxFileExists(wxString::FromUTF8(m_home + "/maskdir/MeMiNfO")); }
    /// Ends it as a signal would, without any clean-up.
    void Quit()
    {
        ::kill(Pid(), SIGTERM);
        WaitUntil([this] { return Ended(); });
    }

private:
    static pid_t Start(const std::string& home, const std::vector<std::string>& args, const std::string& display)
    {
        ::mkdir((home + "/maskdir").c_str(), 0700);
        std::vector<std::string> words{lumenade_test::BinDir() + "/lumenade"};
        words.insert(words.end(), args.begin(), args.end());
        // Its own home and settings; the run folder is the test's, where the
        // test meets it as a second start would.
        std::vector<std::string> settings = lumenade_test::MakeProgramHome(false).variables;
        settings.push_back("RETINEXHOME=" + home);
        if (!display.empty())
            settings.push_back("DISPLAY=" + display);
        return lumenade_test::StartProgram(words, lumenade_test::EnvironmentWith(settings));
    }

    std::string m_home;
    lumenade_test::ChildProcess m_process;
};

std::string ServicePath()
{
    return lumenade::PrivateRunDirectory().utf8_string() + "/Lumenade";
}

lumenade::Deadline In(std::chrono::seconds s)
{
    return Clock::now() + s;
}

bool SendMessage(int fd, std::uint8_t kind, const std::string& payload, std::uint8_t format = 0)
{
    MessageFrame m;
    m.kind = kind;
    m.format = format;
    m.payload = payload;
    return lumenade::SendAll(fd, lumenade::EncodeMessageFrame(m), In(std::chrono::seconds(20)));
}

// The kind of the next answer; 0 when the service closed the conversation.
int NextAnswer(int fd)
{
    MessageFrameReader reader(IsDDEServerMessage);
    if (!lumenade::ReceiveFrame(fd, reader, In(std::chrono::seconds(20))))
        return 0;
    return reader.Take().kind;
}

// True when the service closes the conversation (read end, or reset).
bool ClosedByService(int fd)
{
    char c;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0)
        return false;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

// The process serving "LM_Command" on the socket now; -1 when none answers.
pid_t ServingProcess()
{
    UniqueFd fd = lumenade::ConnectLocalSocket(ServicePath(), In(std::chrono::seconds(5)));
    if (!fd.IsValid() || !SendMessage(fd.Get(), kDDEConnect, kDDETopicCommand))
        return -1;
    MessageFrameReader reader(IsDDEServerMessage);
    if (!lumenade::ReceiveFrame(fd.Get(), reader, In(std::chrono::seconds(5))) ||
        reader.Take().kind != kDDEConnected)
        return -1;
    return lumenade::PeerProcessId(fd.Get());
}

ino_t SocketInode()
{
    struct stat st;
    return ::lstat(ServicePath().c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string WriteBmp(const std::string& dir, const std::string& name)
{
    wxImage image(9, 7);
    image.SetRGB(wxRect(0, 0, 9, 7), 200, 40, 90);
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP));
    return path;
}

// The answers of the running instance to a hand-off of these files. The
// time limit is generous: what is tested here is the answers, and a loaded
// machine may take longer than a second start would wait to open a file.
std::vector<HandOffAnswer> HandOver(const std::vector<std::string>& files)
{
    wxArrayString list;
    for (const std::string& f : files)
        list.push_back(wxString::FromUTF8(f));
    std::vector<HandOffAnswer> answers;
    if (!SingleInstanceRule::SendToRunningInstance(wxString::FromUTF8(ServicePath()), list, &answers,
                                                   std::chrono::seconds(60)))
        answers.clear();
    return answers;
}

// ---------------------------------------------------------------------------
// A lumenade program serving as the first instance
// ---------------------------------------------------------------------------

class FirstInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_photos = lumenade_test::MakeTempDir("photos");
        m_photo = WriteBmp(m_photos, "photo.bmp");
        m_first = std::make_unique<Program>(std::vector<std::string>{});
        ASSERT_GT(m_first->Pid(), 0);
        ASSERT_TRUE(WaitUntil([this] { return ServingProcess() == m_first->Pid(); }));
    }

    /// The first instance still opens a handed-over file.
    void ExpectResponsive()
    {
        const std::vector<HandOffAnswer> accepted = {HandOffAnswer::Accepted};
        EXPECT_EQ(HandOver({m_photo}), accepted);
        EXPECT_FALSE(m_first->Ended());
    }

    std::string m_photos;
    std::string m_photo;
    std::unique_ptr<Program> m_first;
};

TEST_F(FirstInstanceTest, FileThatCannotBeOpenedIsAnsweredNotOpened)
{
    const std::string notAnImage = m_photos + "/notes.bmp";
    ASSERT_TRUE(lumenade_test::WriteFile(notAnImage, "not a picture"));
    const std::vector<HandOffAnswer> expected = {HandOffAnswer::NotProcessed, HandOffAnswer::NotProcessed,
                                                 HandOffAnswer::Accepted, HandOffAnswer::Accepted};
    EXPECT_EQ(HandOver({m_photos + "/missing.bmp", notAnImage, m_photo, WriteBmp(m_photos, "second.bmp")}),
              expected);
}

TEST_F(FirstInstanceTest, PeersThatBreakTheProtocolAreDroppedAndTheInstanceGoesOnServing)
{
    const std::string topic = kDDETopicOpenFile;
    auto header = [](std::uint8_t kind, std::uint32_t size) {
        MessageFrame m;
        m.kind = kind;
        std::string bytes = lumenade::EncodeMessageFrame(m);
        for (int i = 0; i < 4; ++i)
            bytes[2 + i] = static_cast<char>((size >> (24 - 8 * i)) & 0xff);
        return bytes;
    };
    struct Case
    {
        const char* name;
        bool openFirst;       // open an "LM_OpenFile" conversation first
        std::string bytes;    // then send these
        int answer;           // the answer expected before the service closes
    };
    const Case cases[] = {
        {"execute of 10 MB announced", true, header(kDDEExecute, 10 * 1024 * 1024), 0},
        {"execute one byte over the limit", true, header(kDDEExecute, kDDEMaxExecuteBytes + 1), 0},
        {"header of an unknown kind", false, std::string("\x00\x00\x00\x00\x00\x01", 6), 0},
        {"execute before a topic", false, lumenade::EncodeMessageFrame({kDDEExecute, 1, "/a.bmp"}), 0},
        {"second topic", true, lumenade::EncodeMessageFrame({kDDEConnect, 0, topic}), 0},
        {"answer kind from a client", true, lumenade::EncodeMessageFrame({kDDEAccepted, 0, ""}), 0},
        {"topic name over the limit", false, header(kDDEConnect, kDDEMaxTopicBytes + 1), 0},
        {"unknown topic", false, lumenade::EncodeMessageFrame({kDDEConnect, 0, "System"}), kDDERefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UniqueFd fd = lumenade::ConnectLocalSocket(ServicePath(), In(std::chrono::seconds(5)));
        ASSERT_TRUE(fd.IsValid());
        if (c.openFirst) {
            ASSERT_TRUE(SendMessage(fd.Get(), kDDEConnect, topic));
            ASSERT_EQ(NextAnswer(fd.Get()), kDDEConnected);
        }
        // Only the header of an oversize message is sent: the service must
        // end the conversation without waiting for the payload.
        ASSERT_TRUE(lumenade::SendAll(fd.Get(), c.bytes, In(std::chrono::seconds(5))));
        if (c.answer) {
            EXPECT_EQ(NextAnswer(fd.Get()), c.answer);
        }
        EXPECT_TRUE(ClosedByService(fd.Get()));
    }
    ExpectResponsive();
}

TEST_F(FirstInstanceTest, TenMegabytesOrAnEndlessStreamLeaveTheInstanceResponsive)
{
    // 10 MB that are no message: the service stops reading at the first
    // header, so far from all of it is taken.
    {
        UniqueFd fd = lumenade::ConnectLocalSocket(ServicePath(), In(std::chrono::seconds(5)));
        ASSERT_TRUE(fd.IsValid());
        EXPECT_FALSE(lumenade::SendAll(fd.Get(), std::string(10 * 1024 * 1024, '\xa5'), In(std::chrono::seconds(30))));
    }
    ExpectResponsive();

    // A message that never ends, from another process: a topic, then bytes
    // without end until the service hangs up on it.
    const std::string opening = lumenade::EncodeMessageFrame({kDDEConnect, 0, kDDETopicOpenFile});
    static char endless[65536];
    std::fill(std::begin(endless), std::end(endless), 'X');
    const std::string path = ServicePath();
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        UniqueFd fd = lumenade::ConnectLocalSocket(path, In(std::chrono::seconds(5)));
        if (!fd.IsValid())
            ::_exit(2);
        ::fcntl(fd.Get(), F_SETFL, 0);  // blocking writes
        (void)!::send(fd.Get(), opening.data(), opening.size(), MSG_NOSIGNAL);
        while (::send(fd.Get(), endless, sizeof endless, MSG_NOSIGNAL) > 0) {
        }
        ::_exit(0);  // the service hung up
    }
    int status = -1;
    EXPECT_TRUE(WaitUntil([&] { return ::waitpid(writer, &status, WNOHANG) == writer; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ExpectResponsive();

    // Half a message and then silence keeps only that conversation waiting.
    UniqueFd stalled = lumenade::ConnectLocalSocket(ServicePath(), In(std::chrono::seconds(5)));
    ASSERT_TRUE(stalled.IsValid());
    ASSERT_TRUE(lumenade::SendAll(stalled.Get(), opening.substr(0, 3), In(std::chrono::seconds(5))));
    ExpectResponsive();
    pollfd p{stalled.Get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);  // still open, nothing answered
}

// Descriptors the process has open now.
size_t OpenDescriptors(pid_t pid)
{
    size_t n = 0;
    if (DIR* d = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
        while (const dirent* e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

// The process's soft limit of descriptors, 0 when unknown.
rlim_t DescriptorLimit(pid_t pid)
{
    rlimit limit{};
    return ::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) == 0 ? limit.rlim_cur : 0;
}

bool SetDescriptorLimit(pid_t pid, rlim_t soft)
{
    rlimit limit{};
    if (::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0 || soft > limit.rlim_max)
        return false;
    limit.rlim_cur = soft;
    return ::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

// Lets this process hold the given number of descriptors more than it has.
bool RoomHereFor(size_t descriptors)
{
    const rlim_t wanted = OpenDescriptors(::getpid()) + descriptors;
    return DescriptorLimit(::getpid()) >= wanted || SetDescriptorLimit(::getpid(), wanted);
}

// Idle peers of the service, by turns silent, with an "LM_OpenFile"
// conversation open, and stopped inside their first message.
std::vector<UniqueFd> ConnectIdlePeers(size_t count)
{
    const std::string opening = lumenade::EncodeMessageFrame({kDDEConnect, 0, kDDETopicOpenFile});
    std::vector<UniqueFd> peers;
    for (size_t i = 0; i < count; ++i) {
        UniqueFd fd = lumenade::ConnectLocalSocket(ServicePath(), In(std::chrono::seconds(60)));
        if (!fd.IsValid()) {
            ADD_FAILURE() << "peer " << i << " found the service not accepting";
            break;
        }
        // A peer the service hung up on already sends in vain.
        if (i % 3 == 1) {
            (void)lumenade::SendAll(fd.Get(), opening, In(std::chrono::seconds(5)));
        } else if (i % 3 == 2) {
            (void)lumenade::SendAll(fd.Get(), opening.substr(0, 3), In(std::chrono::seconds(5)));
        }
        peers.push_back(std::move(fd));
    }
    return peers;
}

// Closes and forgets the peers the service hung up on; what it answered the
// others is read and put aside.
void ForgetHungUpPeers(std::vector<UniqueFd>& peers)
{
    std::vector<pollfd> polls;
    for (const UniqueFd& p : peers)
        polls.push_back({p.Get(), POLLIN, 0});
    if (::poll(polls.data(), polls.size(), 0) < 0)
        return;
    std::vector<UniqueFd> open;
    for (size_t i = 0; i < peers.size(); ++i) {
        bool hungUp = (polls[i].revents & (POLLHUP | POLLERR)) != 0;
        if (!hungUp && (polls[i].revents & POLLIN)) {
            char answer[64];
            const ssize_t n = ::recv(peers[i].Get(), answer, sizeof answer, MSG_DONTWAIT);
            hungUp = n == 0 || (n < 0 && errno == ECONNRESET);
        }
        if (!hungUp)
            open.push_back(std::move(peers[i]));
    }
    peers.swap(open);
}

// A second start's hand-off of the photograph within its own time limit.
std::vector<HandOffAnswer> HandOverInTime(const std::string& file)
{
    wxArrayString files;
    files.push_back(wxString::FromUTF8(file));
    std::vector<HandOffAnswer> answers;
    if (!SingleInstanceRule::SendToRunningInstance(wxString::FromUTF8(ServicePath()), files, &answers))
        answers.clear();
    return answers;
}

TEST_F(FirstInstanceTest, FloodOfIdleConversationsLeavesRoomForAHandOff)
{
    // More idle peers than the usual 1,024 descriptors of a desktop session
    // allow: the service keeps the newest few dozen conversations and hangs
    // up on the others, so a second start still hands its file off.
    constexpr size_t kKept = LumenadeDDEServer::kMaxConversations;
    constexpr size_t kPeers = 1030;
    const pid_t first = m_first->Pid();
    ASSERT_TRUE(RoomHereFor(kPeers + 64));
    ASSERT_TRUE(SetDescriptorLimit(first, 1024));
    ASSERT_LT(OpenDescriptors(first) + kKept + 16, 1024u);

    std::vector<UniqueFd> flood = ConnectIdlePeers(kPeers);
    ASSERT_EQ(flood.size(), kPeers);
    EXPECT_TRUE(WaitUntil([&] {
        ForgetHungUpPeers(flood);
        return flood.size() <= kKept;
    })) << flood.size() << " conversations still open";
    EXPECT_EQ(flood.size(), kKept);

    EXPECT_EQ(HandOverInTime(m_photo), std::vector<HandOffAnswer>{HandOffAnswer::Accepted});
    // Its two conversations (showing the window, opening the file) took the
    // places of those idle the longest, the second one unless the first had
    // ended by then.
    ForgetHungUpPeers(flood);
    EXPECT_LT(flood.size(), kKept);
    EXPECT_GE(flood.size(), kKept - 2);
    EXPECT_FALSE(m_first->Ended());
}

// The sanitizer runtime needs two free descriptors of its own whenever it
// first checks an object's dynamic type at a call site (it probes the
// object's memory through a pipe); in a process with none left it reports
// every such object, valid or not, as having an invalid vptr, and ends it.
// An instance run out of descriptors is therefore only tested in the plain
// build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr const char* kNeedsDescriptorsToCheck =
    "the sanitizer runtime cannot check a process that has no descriptor left";

TEST_F(FirstInstanceTest, FloodBeyondTheDescriptorLimitLeavesRoomForAHandOff)
{
    if (kSanitized)
        GTEST_SKIP() << kNeedsDescriptorsToCheck;
    // Descriptors for fewer conversations than the service would keep: each
    // newcomer finds none left and takes the place of the peer idle the
    // longest. (A descriptor or two it had open when the limit was set may
    // be freed later, the last conversation of the set-up among them.)
    constexpr size_t kSpare = 8;
    const pid_t first = m_first->Pid();
    const rlim_t usual = DescriptorLimit(first);
    ASSERT_TRUE(RoomHereFor(300 + 64));
    ASSERT_TRUE(SetDescriptorLimit(first, OpenDescriptors(first) + kSpare));
    std::vector<UniqueFd> flood = ConnectIdlePeers(300);
    EXPECT_TRUE(WaitUntil([&] {
        ForgetHungUpPeers(flood);
        return flood.size() <= 2 * kSpare;
    })) << flood.size() << " conversations still open";
    EXPECT_FALSE(flood.empty());
    EXPECT_EQ(HandOverInTime(m_photo), std::vector<HandOffAnswer>{HandOffAnswer::Accepted});
    flood.clear();
    ASSERT_TRUE(SetDescriptorLimit(first, usual));
    EXPECT_FALSE(m_first->Ended());
}

TEST_F(FirstInstanceTest, InstanceWithNoDescriptorLeftServesAgainOnceItHasSome)
{
    if (kSanitized)
        GTEST_SKIP() << kNeedsDescriptorsToCheck;
    // Below what it has open, the instance cannot take a peer in however it
    // tries; the peer waits in the backlog and is served once descriptors
    // are back, as is the next one.
    const pid_t first = m_first->Pid();
    const rlim_t usual = DescriptorLimit(first);
    ASSERT_TRUE(SetDescriptorLimit(first, OpenDescriptors(first) / 2));
    UniqueFd waiting = lumenade::ConnectLocalSocket(ServicePath(), In(std::chrono::seconds(5)));
    ASSERT_TRUE(waiting.IsValid());
    ASSERT_TRUE(SendMessage(waiting.Get(), kDDEConnect, kDDETopicCommand));
    pollfd p{waiting.Get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);  // not taken in

    ASSERT_TRUE(SetDescriptorLimit(first, usual));
    EXPECT_EQ(NextAnswer(waiting.Get()), kDDEConnected);
    ExpectResponsive();
}

// ---------------------------------------------------------------------------
// A first instance that does not answer
// ---------------------------------------------------------------------------

class StoppedFirstInstanceTest : public lumenade_test::AppFixture
{
protected:
    void SetUp() override {}  // this process starts later, as the second start
};

TEST_F(StoppedFirstInstanceTest, SecondStartGivesUpWithinTheLimitAndRunsAsAFullInstanceBesideIt)
{
    const std::string photos = lumenade_test::MakeTempDir("photos");
    const std::string photo = WriteBmp(photos, "photo.bmp");
    // Stopped on the display every test shares, the first instance could
    // hold up the others' requests to it (a selection it owns, for one).
    PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "cannot start Xvfb";
    Program first({}, display.Name());
    ASSERT_GT(first.Pid(), 0);
    ASSERT_TRUE(WaitUntil([&] { return ServingProcess() == first.Pid(); }));
    const ino_t socket = SocketInode();
    ASSERT_EQ(::kill(first.Pid(), SIGSTOP), 0);

    // The hand-off of a second start, as it runs at start-up.
    {
        SingleInstanceRule rule;
        wxArrayString files;
        files.push_back(wxString::FromUTF8(photo));
        const auto start = Clock::now();
        EXPECT_FALSE(rule.HandOffIfAnotherIsRunning(files));
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
        EXPECT_FALSE(rule.HoldsLock());
    }

    // The whole second start: it opens its file in its own window, does not
    // serve, and leaves the first instance's socket alone when it ends.
    ASSERT_TRUE(StartApp({photo}));
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(DocManager()->GetDocumentsVector().size(), 1u);
    EXPECT_EQ(SocketInode(), socket);
    StopApp();
    EXPECT_EQ(SocketInode(), socket);

    // Woken up, the first instance serves as before.
    ASSERT_EQ(::kill(first.Pid(), SIGCONT), 0);
    EXPECT_TRUE(WaitUntil([&] { return ServingProcess() == first.Pid(); }));
    const std::vector<HandOffAnswer> accepted = {HandOffAnswer::Accepted};
    EXPECT_EQ(HandOver({photo}), accepted);
}

// ---------------------------------------------------------------------------
// Starts racing to be the first instance
// ---------------------------------------------------------------------------

TEST(RacingStartsTest, OneServesAndAThirdStartHandsOffAfterEitherQuits)
{
    struct Case
    {
        const char* name;
        bool lockHeldAtStart;  // both start while a first instance is still starting up
        bool serverQuits;      // else the one that does not serve quits
    };
    const Case cases[] = {
        {"both full instances, the server quits", true, true},
        {"both full instances, the other quits", true, false},
        {"started at the same moment, the server quits", false, true},
    };
    const std::string photos = lumenade_test::MakeTempDir("photos");
    const std::string photo = WriteBmp(photos, "photo.bmp");
    const std::string lockPath =
        lumenade::PrivateRunDirectory().utf8_string() + "/Lumenade-" + wxGetUserId().utf8_string() + ".lock";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto starting = std::make_unique<lumenade::InstanceLock>(lockPath);
        if (c.lockHeldAtStart) {
            ASSERT_TRUE(starting->TryTake());
        }
        std::vector<std::unique_ptr<Program>> racers;
        racers.push_back(std::make_unique<Program>(std::vector<std::string>{photo}));
        racers.push_back(std::make_unique<Program>(std::vector<std::string>{photo}));
        // Each hands off (and ends) or goes on as a full instance.
        for (auto& r : racers)
            ASSERT_TRUE(WaitUntil([&] { return r->Ended() || r->IsFullInstance(); }));
        if (c.lockHeldAtStart) {
            for (auto& r : racers) {
                EXPECT_TRUE(r->IsFullInstance());
            }
            EXPECT_EQ(ServingProcess(), -1);  // nobody may serve without the lock
        }
        starting.reset();

        pid_t server = -1;
        ASSERT_TRUE(WaitUntil([&] {
            server = ServingProcess();
            return server == racers[0]->Pid() || server == racers[1]->Pid();
        }));
        Program& serving = server == racers[0]->Pid() ? *racers[0] : *racers[1];
        Program& other = &serving == racers[0].get() ? *racers[1] : *racers[0];
        const ino_t socket = SocketInode();
        if (!c.lockHeldAtStart && other.Ended()) {
            EXPECT_EQ(other.ExitCode(), 0);  // it handed its file over
        }

        Program& quitting = c.serverQuits ? serving : other;
        Program& staying = c.serverQuits ? other : serving;
        quitting.Quit();
        if (staying.Ended())
            continue;  // one of them handed off: nobody is left to serve
        ASSERT_TRUE(WaitUntil([&] { return ServingProcess() == staying.Pid(); }));
        if (!c.serverQuits) {
            EXPECT_EQ(SocketInode(), socket);
        }

        Program third({photo});
        ASSERT_TRUE(WaitUntil([&] { return third.Ended(); }));
        EXPECT_EQ(third.ExitCode(), 0);
        EXPECT_FALSE(third.IsFullInstance());
        const std::vector<HandOffAnswer> accepted = {HandOffAnswer::Accepted};
        EXPECT_EQ(HandOver({photo}), accepted);
        EXPECT_EQ(ServingProcess(), staying.Pid());
    }
}

}  // namespace
