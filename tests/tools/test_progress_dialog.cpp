// The progress dialog and the tool process, running the stand-in tool through
// the stand-in spawner (and through the real spawner when it is built).
#include "tools/command_progress_dialog.h"

#include "imaging/retinex_directories.h"
#include "platform/command_quote.h"
#include "support/gui_test.h"
#include "support/test_env.h"
#include "tools/external_command_process.h"
#include "tools/tool_environment.h"
#include "tools/tool_fixture.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <memory>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>
#include <wx/weakref.h>

using lumenade_test::RunLoopUntil;
using lumenade_test::ToolFixtureDir;

namespace {

const int kUntouched = -99;

// The text above the gauge, from the start of a run to its end however it
// ends.
const char kPleaseWait[] = "Larger images may take several minutes to process.\nPlease Wait...";

std::vector<std::string> Lines(const wxString& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text.utf8_string());
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

long ReadPid(const std::string& path)
{
    std::ifstream in(path);
    long pid = 0;
    in >> pid;
    return pid;
}

// True while the process exists and is not a zombie.
bool ProcessAlive(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    if (!std::getline(stat, all))
        return false;
    size_t paren = all.rfind(')');
    return paren != std::string::npos && paren + 2 < all.size() && all[paren + 2] != 'Z';
}

class ProgressDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Work = lumenade_test::MakeTempDir("run");
        m_Progress = m_Work + "/LMP0001";
        ASSERT_TRUE(lumenade_test::WriteFile(m_Progress, ""));
        lumenade_test::ClearLog();
    }

    void TearDown() override
    {
        if (m_Dialog)
            lumenade_test::DestroyAndWait(m_Dialog);
    }

    CommandProgressDialog* Start(const wxString& script, bool show = true)
    {
        m_Command = ToolFixtureDir::ToolCommand(script);
        m_Dialog = new CommandProgressDialog(nullptr, m_Command, &m_Result, m_Progress);
        if (show)
            m_Dialog->Show(true);
        return m_Dialog;
    }

    bool RunUntilOver()
    {
        return RunLoopUntil([this] {
            return m_Dialog->GetState() == CommandProgressDialog::STATE_ENDED ||
                   m_Dialog->GetState() == CommandProgressDialog::STATE_STOPPED;
        });
    }

    void Click(int id)
    {
        auto* button = wxDynamicCast(m_Dialog->FindWindow(id), wxButton);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsEnabled()) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    bool Enabled(int id) { return m_Dialog->FindWindow(id)->IsEnabled(); }

    std::string PidFile() const { return m_Work + "/tool.pid"; }
    wxString Quoted(const std::string& path) const
    {
        return lumenade::QuoteCommandArgument(wxString::FromUTF8(path));
    }

    ToolFixtureDir m_Tools;
    std::string m_Work;
    std::string m_Progress;
    wxString m_Command;
    int m_Result = kUntouched;
    CommandProgressDialog* m_Dialog = nullptr;
};

}  // namespace

TEST_F(ProgressDialogTest, SuccessLogsInOrderAndClosesByItself)
{
    Start("--out first --err second --out third --progress " + Quoted(m_Progress) +
          " 40 --exit 0");
    EXPECT_EQ(m_Dialog->WaitForCompletion(), wxID_CANCEL);
    EXPECT_FALSE(m_Dialog->IsShown());
    EXPECT_EQ(m_Result, 0);
    EXPECT_EQ(m_Dialog->GetGaugeValue(), 100);
    EXPECT_FALSE(m_Dialog->AreDetailsShown());

    const std::vector<std::string> lines = Lines(m_Dialog->GetLogText());
    ASSERT_EQ(lines.size(), 6u) << m_Dialog->GetLogText();
    EXPECT_EQ(lines[0], "Command: " + m_Command.utf8_string());
    // Each stream keeps its order; stdout and stderr may interleave.
    auto at = [&](const char* s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
    EXPECT_LT(at("first"), at("third"));
    EXPECT_LT(at("second"), 4);
    EXPECT_EQ(lines[4], "Return Value: 0");
    EXPECT_EQ(lines[5], "");
    EXPECT_TRUE(m_Dialog->GetLogText().EndsWith("Return Value: 0\n\n"));
    EXPECT_EQ(m_Dialog->GetStatusText(), kPleaseWait);
}

// Other threads of the program (the toolkit's own) allocate memory or touch
// the environment at any time, holding the locks that guard them. A tool
// started meanwhile must still run: between the fork and the exec the
// started child, a copy of this thread alone, may need none of those locks,
// for their holders are not there to let go of them.
//
// The busy thread's variable is in the environment from before main, while no
// other thread runs, so the thread only ever gives it new values: adding it
// there would grow the environment's table, and so move it, under this
// thread's own getenv calls (the toolkit reads its options with getenv while
// a dialog is built).
namespace {
const char kBusyVariable[] = "LUMENADE_TEST_BUSY";
[[maybe_unused]] const bool s_BusyVariableReady = ::setenv(kBusyVariable, "0", 1) == 0;
}  // namespace

TEST_F(ProgressDialogTest, ToolsStartWhileAnotherThreadHoldsTheEnvironmentLock)
{
    ASSERT_NE(::getenv(kBusyVariable), nullptr);
    char** const table = environ;
    std::atomic<bool> stop{false};
    std::thread busy([&stop] {
        for (unsigned n = 0; !stop; ++n)
            ::setenv(kBusyVariable, std::to_string(n % 1000).c_str(), 1);
    });
    for (int run = 0; run < 20; ++run) {
        Start("--exit 0", false);
        const bool over = RunUntilOver();
        if (!over)
            ExternalCommandProcess::KillGroup(m_Dialog->GetProcessId());
        EXPECT_TRUE(over) << "run " << run << " never ended";
        EXPECT_EQ(m_Result, 0);
        lumenade_test::DestroyAndWait(m_Dialog);
        m_Dialog = nullptr;
        if (!over)
            break;
    }
    stop = true;
    busy.join();
    EXPECT_EQ(environ, table) << "the environment's table moved while the tools started";
}

// The toolkit's threads read the environment with getenv, which takes no
// lock: a start that grew or shrank the environment's table would move it
// under them (a crash seen as a fault inside getenv on one of them). Starting
// tools leaves the table where it is, and the tools' folder variable keeps
// the value it had.
TEST_F(ProgressDialogTest, StartingToolsNeverMovesTheEnvironmentTable)
{
    char** const table = environ;
    const char* const before = ::getenv(lumenade::kWorkingDirectoryVariable);
    ASSERT_NE(before, nullptr) << "the variable is set from the program's start";
    const std::string value = before;
    for (int run = 0; run < 2; ++run) {
        Start("--exit 0", false);
        ASSERT_TRUE(RunUntilOver()) << "run " << run << " never ended";
        EXPECT_EQ(m_Result, 0);
        lumenade_test::DestroyAndWait(m_Dialog);
        m_Dialog = nullptr;
        EXPECT_EQ(environ, table) << "run " << run;
        ASSERT_NE(::getenv(lumenade::kWorkingDirectoryVariable), nullptr);
        EXPECT_EQ(::getenv(lumenade::kWorkingDirectoryVariable), value);
    }
}

TEST_F(ProgressDialogTest, FailureOpensTheLogAndWaitsForTheUserWhateverTheOutputSetting)
{
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "DebugExternalCommands on" : "DebugExternalCommands off");
        ToolFixtureDir::SetDebugExternalCommands(debug);
        Start("--err broken --exit 3");
        ASSERT_TRUE(RunUntilOver());
        // The end is shown as it is handled; only what it queued is run here.
        lumenade_test::PumpPending();
        EXPECT_EQ(m_Result, 3);
        EXPECT_TRUE(m_Dialog->IsShown());
        EXPECT_TRUE(m_Dialog->AreDetailsShown());
        EXPECT_FALSE(Enabled(CommandProgressDialog::ID_DETAILS)) << "the log must stay visible";
        EXPECT_TRUE(Enabled(wxID_OK));
        EXPECT_FALSE(Enabled(wxID_CANCEL));
        EXPECT_EQ(m_Dialog->GetGaugeValue(), 0) << "a failure leaves the gauge where it was";
        EXPECT_TRUE(m_Dialog->GetLogText().EndsWith("broken\nReturn Value: 3\n\n"))
            << m_Dialog->GetLogText();
        EXPECT_EQ(m_Dialog->GetStatusText(), kPleaseWait);

        // Still there after more turns of the event loop: only the user ends it.
        for (int i = 0; i < 5; ++i)
            lumenade_test::PumpEvents();
        EXPECT_TRUE(m_Dialog->IsShown());
        Click(wxID_OK);
        EXPECT_EQ(m_Dialog->WaitForCompletion(), wxID_OK);
        EXPECT_FALSE(m_Dialog->IsShown());
        m_Dialog->Destroy();
        m_Dialog = nullptr;
    }
}

TEST_F(ProgressDialogTest, WaitsAfterSuccessWhenOutputIsAlwaysShownOrDetailsWereTouched)
{
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug ? "DebugExternalCommands on" : "details toggled during the run");
        ToolFixtureDir::SetDebugExternalCommands(debug);
        // The tool ends only once the details have been touched.
        const std::string go = m_Work + (debug ? "/go-debug" : "/go-details");
        Start("--out working --wait-file " + Quoted(go) + " --exit 0");
        EXPECT_EQ(m_Dialog->AreDetailsShown(), debug);
        if (!debug) {
            Click(CommandProgressDialog::ID_DETAILS);
            Click(CommandProgressDialog::ID_DETAILS);
            EXPECT_FALSE(m_Dialog->AreDetailsShown());
        }
        EXPECT_EQ(m_Dialog->GetState(), CommandProgressDialog::STATE_RUNNING);
        ASSERT_TRUE(lumenade_test::WriteFile(go, ""));
        ASSERT_TRUE(RunUntilOver());
        lumenade_test::PumpPending();
        EXPECT_EQ(m_Result, 0);
        EXPECT_TRUE(m_Dialog->IsShown());
        EXPECT_EQ(m_Dialog->GetGaugeValue(), 100);
        // The close box still closes it.
        m_Dialog->Close();
        EXPECT_EQ(m_Dialog->WaitForCompletion(), wxID_CANCEL);
        lumenade_test::DestroyAndWait(m_Dialog);
        m_Dialog = nullptr;
    }
}

TEST_F(ProgressDialogTest, CancelStopsTheTool)
{
    Start("--pidfile " + Quoted(PidFile()) + " --wait-term");
    ASSERT_TRUE(RunLoopUntil([&] { return ReadPid(PidFile()) > 0; }));
    const long spawner = m_Dialog->GetProcessId();
    EXPECT_TRUE(ExternalCommandProcess::IsRunning(spawner));

    Click(wxID_CANCEL);
    EXPECT_EQ(m_Dialog->GetState(), CommandProgressDialog::STATE_CANCELLING);
    ASSERT_TRUE(RunUntilOver());
    EXPECT_EQ(m_Dialog->GetState(), CommandProgressDialog::STATE_STOPPED);
    EXPECT_EQ(m_Result, 3);
    EXPECT_FALSE(m_Dialog->AreDetailsShown()) << "a cancelled run does not force the log open";
    EXPECT_EQ(m_Dialog->GetStatusText(), kPleaseWait);
    EXPECT_EQ(m_Dialog->WaitForCompletion(), wxID_CANCEL);

    const std::vector<std::string> lines = Lines(m_Dialog->GetLogText());
    ASSERT_EQ(lines.size(), 5u) << m_Dialog->GetLogText();
    EXPECT_EQ(lines[1], "--- Successfully cancelled process ---");
    EXPECT_EQ(lines[2], "stopping");
    EXPECT_EQ(lines[3], "Return Value: 3");

    // Its end has been seen: the id may belong to anyone now.
    EXPECT_FALSE(ExternalCommandProcess::IsRunning(spawner));
    EXPECT_FALSE(ExternalCommandProcess::Kill(spawner));
    m_Dialog->CancelProcess();
    EXPECT_EQ(lines.size(), Lines(m_Dialog->GetLogText()).size()) << "cancel after the end does nothing";
}

TEST_F(ProgressDialogTest, StopRequestsNeverReachForeignProcesses)
{
    EXPECT_FALSE(ExternalCommandProcess::Kill(getpid()));
    EXPECT_FALSE(ExternalCommandProcess::Kill(getppid()));
    EXPECT_FALSE(ExternalCommandProcess::Kill(1));
    EXPECT_FALSE(ExternalCommandProcess::KillGroup(getpid()));
    EXPECT_FALSE(ExternalCommandProcess::Kill(0));
    EXPECT_FALSE(ExternalCommandProcess::Kill(-1));
}

TEST_F(ProgressDialogTest, ForcedCancelEndsAtOnceAndKillsTheToolsGroup)
{
    Start("--ignore-term --pidfile " + Quoted(PidFile()) + " --sleep 60000");
    ASSERT_TRUE(RunLoopUntil([&] { return ReadPid(PidFile()) > 0; }));
    const long tool = ReadPid(PidFile());

    Click(wxID_CANCEL);
    EXPECT_EQ(m_Dialog->GetState(), CommandProgressDialog::STATE_CANCELLING);
    wxTEST_DIALOG(Click(wxID_CANCEL), wxExpectModal<wxMessageDialog>(wxNO));
    EXPECT_EQ(m_Dialog->GetState(), CommandProgressDialog::STATE_CANCELLING);
    EXPECT_TRUE(m_Dialog->GetLogText().EndsWith(
        "--- Successfully cancelled process ---\n"
        "--- already trying to cancel, trying again anyway ---\n"
        "--- Successfully cancelled process ---\n"))
        << m_Dialog->GetLogText();
    EXPECT_TRUE(ProcessAlive(tool)) << "the tool ignores stop requests";

    wxTEST_DIALOG(Click(wxID_CANCEL), wxExpectModal<wxMessageDialog>(wxYES));
    EXPECT_EQ(m_Dialog->GetState(), CommandProgressDialog::STATE_STOPPED);
    EXPECT_EQ(m_Result, kUntouched) << "abandoned before the end: the caller's value stays";
    EXPECT_EQ(m_Dialog->WaitForCompletion(), wxID_CANCEL);
    EXPECT_TRUE(RunLoopUntil([&] { return !ProcessAlive(tool); })) << "the tool was killed";

    // The late end still reaches a dialog that is alive.
    ASSERT_TRUE(RunLoopUntil([&] {
        return m_Dialog->GetLogText().Contains("--- WOAH: received multiple process termination events ---");
    }));
    EXPECT_NE(m_Result, kUntouched);
    EXPECT_NE(m_Result, 0);
    EXPECT_TRUE(m_Dialog->GetLogText().Contains("Return Value: "));
}

TEST_F(ProgressDialogTest, DialogDestroyedBeforeTheEndOfAForcedCancel)
{
    Start("--ignore-term --pidfile " + Quoted(PidFile()) + " --sleep 60000");
    ASSERT_TRUE(RunLoopUntil([&] { return ReadPid(PidFile()) > 0; }));
    const long spawner = m_Dialog->GetProcessId();
    Click(wxID_CANCEL);
    wxTEST_DIALOG(Click(wxID_CANCEL), wxExpectModal<wxMessageDialog>(wxYES));
    m_Dialog->WaitForCompletion();
    delete m_Dialog;  // at once, before the end can arrive
    m_Dialog = nullptr;
    // The process object outlives the dialog and goes when the end comes.
    EXPECT_TRUE(RunLoopUntil([&] { return !ExternalCommandProcess::IsRunning(spawner); }));
    lumenade_test::PumpPending();
    EXPECT_EQ(m_Result, kUntouched);
}

TEST_F(ProgressDialogTest, DestroyAfterAForcedCancelLetsTheCallersResultGoAtOnce)
{
    // As the callers do: Destroy only queues the window's deletion, and the
    // result lives in the caller, which is gone before the late end arrives.
    auto result = std::make_unique<int>(kUntouched);
    m_Command = ToolFixtureDir::ToolCommand("--ignore-term --pidfile " + Quoted(PidFile()) +
                                            " --sleep 60000");
    m_Dialog = new CommandProgressDialog(nullptr, m_Command, result.get(), m_Progress);
    m_Dialog->Show(true);
    ASSERT_TRUE(RunLoopUntil([&] { return ReadPid(PidFile()) > 0; }));
    const long spawner = m_Dialog->GetProcessId();
    Click(wxID_CANCEL);
    wxTEST_DIALOG(Click(wxID_CANCEL), wxExpectModal<wxMessageDialog>(wxYES));
    m_Dialog->WaitForCompletion();
    wxWeakRef<CommandProgressDialog> dialog(m_Dialog);
    m_Dialog->Destroy();
    m_Dialog = nullptr;
    EXPECT_EQ(*result, kUntouched);
    result.reset();
    EXPECT_TRUE(RunLoopUntil([&] { return !ExternalCommandProcess::IsRunning(spawner); }));
    EXPECT_TRUE(RunLoopUntil([&] { return !dialog; }));
}

TEST_F(ProgressDialogTest, StartFailureGivesMinusOne)
{
    struct Case
    {
        const char* name;
        void (*prepare)(const std::string& dir);
    };
    const Case cases[] = {
        {"spawner missing", [](const std::string&) {}},
        {"spawner not executable",
         [](const std::string& dir) {
             lumenade_test::WriteFile(dir + "/lmspawn.exe", "#!/bin/sh\nexit 0\n");
             ::chmod((dir + "/lmspawn.exe").c_str(), 0644);
         }},
        {"spawner is a folder",
         [](const std::string& dir) { ::mkdir((dir + "/lmspawn.exe").c_str(), 0755); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = lumenade_test::MakeTempDir("notools");
        c.prepare(dir);
        ToolEnvironment env;
        env.toolDirectory = [dir] { return wxString::FromUTF8(dir) + "/"; };
        SetToolEnvironment(env);
        lumenade_test::ClearLog();
        m_Result = kUntouched;

        Start("--exit 0", false);
        EXPECT_EQ(m_Dialog->GetState(), CommandProgressDialog::STATE_STOPPED);
        EXPECT_EQ(m_Dialog->GetProcessId(), 0);
        EXPECT_EQ(m_Result, -1);
        EXPECT_TRUE(m_Dialog->AreDetailsShown());
        EXPECT_TRUE(m_Dialog->GetLogText().EndsWith("Couldn't start process, return value: -1\n\n"))
            << m_Dialog->GetLogText();
        EXPECT_TRUE(lumenade_test::LogContains("lmspawn.exe", wxLOG_Error));
        EXPECT_EQ(m_Dialog->GetStatusText(), kPleaseWait);
        // Hidden (batch without a progress dialog): the wait ends at once.
        EXPECT_EQ(m_Dialog->WaitForCompletion(), 0);
        lumenade_test::DestroyAndWait(m_Dialog);
        m_Dialog = nullptr;
    }
}

TEST_F(ProgressDialogTest, ThousandsOfInterleavedLinesAllArriveBeforeTheEnd)
{
    const int n = 2000;
    Start("--lines " + wxString::Format("%d", n) + " --exit 0", false);
    m_Dialog->WaitForCompletion();
    EXPECT_EQ(m_Result, 0);
    const std::vector<std::string> lines = Lines(m_Dialog->GetLogText());
    ASSERT_EQ(lines.size(), static_cast<size_t>(2 * n + 3));
    int nextOut = 1, nextErr = 1;
    for (size_t i = 1; i < lines.size() - 2; ++i) {
        if (lines[i] == "out " + std::to_string(nextOut))
            ++nextOut;
        else if (lines[i] == "err " + std::to_string(nextErr))
            ++nextErr;
        else
            FAIL() << "line " << i << " out of order: " << lines[i];
    }
    EXPECT_EQ(nextOut, n + 1);
    EXPECT_EQ(nextErr, n + 1);
    EXPECT_EQ(lines[lines.size() - 2], "Return Value: 0");
}

TEST_F(ProgressDialogTest, AnUnfinishedLineNeitherBlocksNorGetsLost)
{
    // The tail arrives at the end of the run.
    Start("--out whole --partial tail --exit 0", false);
    m_Dialog->WaitForCompletion();
    EXPECT_TRUE(m_Dialog->GetLogText().EndsWith("whole\ntail\nReturn Value: 0\n\n"))
        << m_Dialog->GetLogText();
    m_Dialog->Destroy();

    // While the tool sits on a half-written line, the loop keeps running.
    Start("--out whole --partial half --pidfile " + Quoted(PidFile()) + " --wait-term", false);
    ASSERT_TRUE(RunLoopUntil([&] { return m_Dialog->GetLogText().Contains("whole\n"); }));
    int idleRounds = 0;
    auto count = [&](wxIdleEvent& e) { ++idleRounds; e.Skip(); };
    m_Dialog->Bind(wxEVT_IDLE, count);
    EXPECT_TRUE(RunLoopUntil([&] { return idleRounds >= 5; }));
    m_Dialog->Unbind(wxEVT_IDLE, count);
    EXPECT_EQ(m_Dialog->GetState(), CommandProgressDialog::STATE_RUNNING);
    ASSERT_GT(ReadPid(PidFile()), 0);
    ::kill(static_cast<pid_t>(ReadPid(PidFile())), SIGTERM);
    ASSERT_TRUE(RunUntilOver());
    EXPECT_TRUE(m_Dialog->GetLogText().EndsWith("whole\nhalfstopping\nReturn Value: 3\n\n"))
        << m_Dialog->GetLogText();
    Click(wxID_OK);
}

// While the tool runs and writes nothing, only the dialog's timer wakes the
// event loop, and the idle processing after it reads the progress file. The
// loop here waits for events as the application's does, with no limit of
// its own; a test timer ends a wait that nothing else would.
TEST_F(ProgressDialogTest, TheTimerKeepsReadingTheProgressWhileTheToolIsSilent)
{
    Start("--pidfile " + Quoted(PidFile()) + " --wait-term", false);
    ASSERT_TRUE(RunLoopUntil([&] { return ReadPid(PidFile()) > 0; }));
    struct Deadline : wxTimer
    {
        bool passed = false;
        void Notify() override { passed = true; }
    } deadline;
    wxGUIEventLoop loop;
    wxEventLoopActivator activator(&loop);
    auto idle = [&] {
        wxTheApp->ProcessPendingEvents();
        for (int i = 0; i < 1000 && !loop.Pending() && wxTheApp->ProcessIdle(); ++i)
            wxTheApp->ProcessPendingEvents();
    };
    // Everything there was to do is done; then the progress file changes
    // behind the loop's back.
    idle();
    ASSERT_EQ(m_Dialog->GetGaugeValue(), 0);
    ASSERT_TRUE(lumenade_test::WriteFile(m_Progress, "40%\n"));
    deadline.StartOnce(60000);
    while (m_Dialog->GetGaugeValue() != 40 && !deadline.passed) {
        loop.Dispatch();
        idle();
    }
    deadline.Stop();
    EXPECT_EQ(m_Dialog->GetGaugeValue(), 40) << "nothing woke the loop to read the progress";
    EXPECT_EQ(m_Dialog->GetState(), CommandProgressDialog::STATE_RUNNING);
    ::kill(static_cast<pid_t>(ReadPid(PidFile())), SIGTERM);
    ASSERT_TRUE(RunUntilOver());
    Click(wxID_OK);
}

TEST_F(ProgressDialogTest, GaugeFollowsTheProgressFile)
{
    Start("--pidfile " + Quoted(PidFile()) + " --wait-term", false);
    ASSERT_TRUE(RunLoopUntil([&] { return ReadPid(PidFile()) > 0; }));
    struct Step
    {
        const char* bytes;
        bool rises;
        int gauge;
    };
    const Step steps[] = {
        {"", false, 0},
        {"10%\n20%\n15%\n", true, 15},  // the last counting line, not the largest
        {"10%\n20%\n", true, 20},
        {"10%\n20%\n15%\n", false, 20},  // never moves down
        {"150%\n", true, 100},           // clamped
        {"200%\n", true, 100},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.bytes);
        ASSERT_TRUE(lumenade_test::WriteFile(m_Progress, s.bytes));
        EXPECT_EQ(m_Dialog->ReadProgress(), s.rises);
        EXPECT_EQ(m_Dialog->GetGaugeValue(), s.gauge);
    }

    // A missing file is passed over quietly, however often it is polled.
    ::unlink(m_Progress.c_str());
    EXPECT_FALSE(m_Dialog->ReadProgress());
    // Its watch sees the file go meanwhile: nothing may be logged. Nothing
    // is awaited; the pump gives a wrong message its chance.
    lumenade_test::PumpEvents();
    ::kill(static_cast<pid_t>(ReadPid(PidFile())), SIGTERM);
    ASSERT_TRUE(RunUntilOver());
    for (const auto& m : lumenade_test::CapturedLog())
        EXPECT_GT(m.level, wxLOG_Warning) << m.text;
    EXPECT_EQ(m_Dialog->GetGaugeValue(), 100) << "a failed run leaves the gauge where it was";
}
