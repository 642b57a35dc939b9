// The batch run itself, with the stand-in tool: one line per file in input
// order, failures listed and never stopping the run, the cancel of the whole
// batch and of one file, the progress dialogs, and the progress files.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "batch/batch_command.h"
#include "batch/batch_doc_manager.h"
#include "batch/batch_document.h"
#include "batch/batch_fixture.h"
#include "batch/batch_view.h"
#include "batch/batch_window_frame.h"
#include "batch/filter_settings_window.h"
#include "platform/command_quote.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/main_window_frame.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"
#include "support/test_env.h"
#include "tools/command_line.h"
#include "tools/command_progress_dialog.h"
#include "tools/tool_fixture.h"

namespace {

using lumenade::QuoteCommandArgument;
using lumenade_test::BatchFixture;
using lumenade_test::ExchangeFilesIn;
using lumenade_test::PumpUntil;

/// Runs the stand-in tool with the script given for each input file's name
/// ("--exit 0" for names without one) and records every command it builds.
/// Its "output name" tells which input succeeded.
class ScriptCommandLine : public CommandLine
{
public:
    // The tool's format and kind are fixed; scripts are keyed by file name without the folder.
    explicit ScriptCommandLine(std::map<std::string, std::string> scripts)
        : CommandLine(TOOL_FORMAT_BMP, TOOL_NEGATIVE), m_Scripts(std::move(scripts))
    {
    }

    wxString Build(const wxString& input, const wxString& output, bool dirMode,
                   const wxString& progress) const override
    {
        // Only the name is the key, so the same file listed twice gets the same script each time.
        const std::string name = wxFileName(input).GetFullName().utf8_string();
        auto found = m_Scripts.find(name);
        const std::string script = found == m_Scripts.end() ? "--exit 0" : found->second;
        // An empty command builds nothing and is not recorded, so the count of recorded commands
        // is the count of tools started.
        if (script == "<empty>")
            return wxString();
        // Remembered so that ReadOutputFileName, asked after this file's tool ran, names this
        // input.
        m_LastInput = input;
        // The progress path is quoted, as test folders such as "batch input" contain spaces.
        const wxString command =
            lumenade_test::ToolFixtureDir::ToolCommand(
                "--progress " + QuoteCommandArgument(progress) + " 40 " +
                wxString::FromUTF8(script)) +
            BuildCommonArguments(input, output, dirMode, progress);
        // Recorded through the shared vector, so the list outlives this object once the run has
        // deleted it.
        m_Commands->push_back(command);
        return command;
    }

    // Gives each successful line as "made " plus the input path, which the tests compare against.
    wxString ReadOutputFileName() const override { return "made " + m_LastInput; }

    /// Shared with the test, which keeps it after the run deleted the line.
    std::shared_ptr<std::vector<wxString>> m_Commands = std::make_shared<std::vector<wxString>>();

private:
    std::map<std::string, std::string> m_Scripts;
    // Mutable because Build is const yet must remember its input.
    mutable wxString m_LastInput;
};

/// Calls a step at every idle time of the event loop, which the batch run
/// keeps turning while a tool runs.
class IdleHook
{
public:
    explicit IdleHook(std::function<void()> step) : m_Step(std::move(step))
    {
        // The hook lasts as long as its scope in the test; the destructor unbinds it, so a step
        // capturing locals by reference never runs after they are gone.
        wxTheApp->Bind(wxEVT_IDLE, &IdleHook::OnIdle, this);
    }
    ~IdleHook() { wxTheApp->Unbind(wxEVT_IDLE, &IdleHook::OnIdle, this); }

private:
    void OnIdle(wxIdleEvent& event)
    {
        // Skipped so the application's other idle handlers still run.
        event.Skip();
        // A step clicks buttons and closes windows, which can turn the event loop again and
        // deliver more idle events; the flag keeps the step from running inside itself.
        if (!m_Busy) {
            m_Busy = true;
            m_Step();
            m_Busy = false;
        }
    }

    std::function<void()> m_Step;
    bool m_Busy = false;
};

class BatchCommandTest : public BatchFixture
{
protected:
    void SetUp() override
    {
        // The base fixture must run first, as the batch window needs the started application and
        // its private home.
        BatchFixture::SetUp();
        m_Tools = std::make_unique<lumenade_test::ToolFixtureDir>();
        m_Frame = OpenBatch();
        // A failed assertion here ends SetUp, and the test body is then skipped.
        ASSERT_NE(m_Frame, nullptr);
        m_Dir = lumenade_test::MakeTempDir("batch input");
    }
    void TearDown() override
    {
        // The tools folder goes before the base fixture tears the application down.
        m_Tools.reset();
        BatchFixture::TearDown();
    }

    wxString Input(const std::string& name) const
    {
        return wxString::FromUTF8(m_Dir + "/" + name);
    }

    /// A script that waits to be stopped, after writing the marker file.
    std::string WaitScript(const std::string& marker) const
    {
        // The tool writes the marker file and then waits to be stopped, so the marker's presence
        // tells the test that this file's tool is running and blocking.
        return "--pidfile " + QuoteCommandArgument(wxString::FromUTF8(m_Dir + "/" + marker))
                                  .utf8_string() +
               " --wait-term";
    }
    bool Marked(const std::string& marker) const
    {
        return wxFileExists(wxString::FromUTF8(m_Dir + "/" + marker));
    }

    /// Submits a run of the files as the Execute button does.
    std::shared_ptr<std::vector<wxString>> Run(std::map<std::string, std::string> scripts,
                                               const std::vector<std::string>& names,
                                               const wxString& outputDir = wxString())
    {
        // The command takes the line and the run deletes it, so the shared command list is kept
        // first.
        auto* line = new ScriptCommandLine(std::move(scripts));
        auto commands = line->m_Commands;
        wxArrayString files;
        for (const std::string& name : names)
            files.Add(Input(name));
        // Cleared so each run's lines are compared alone, even when a test runs twice in one
        // window.
        m_Frame->GetOutputList()->Clear();
        // The tests read the results right after this returns, so the whole run happens inside
        // Submit, the event loop turning while tools run.
        m_Frame->GetBatchDocument()->GetCommandProcessor()->Submit(
            new BatchCommand(m_Frame->GetBatchView(), line, files, outputDir));
        return commands;
    }

    BatchDocument* Doc() const { return m_Frame->GetBatchDocument(); }

    std::unique_ptr<lumenade_test::ToolFixtureDir> m_Tools;
    BatchWindowFrame* m_Frame = nullptr;
    std::string m_Dir;
};

/// The line of a failed file: exactly this, whatever the reason.
std::string Failed(const wxString& path)
{
    // The text of the reason never appears in the line.
    return ("-- FAILED to convert: " + path).utf8_string();
}

}  // namespace

TEST_F(BatchCommandTest, OneLinePerFileInInputOrderAndFailuresDoNotStopTheRun)
{
    const std::string out = lumenade_test::MakeTempDir("out dir");
    for (const wxString& outputDir : {wxString(), wxString::FromUTF8(out)}) {
        SCOPED_TRACE(outputDir.empty() ? "beside the sources" : "into a folder");
        // Four files with one repeated and "two.bmp" exiting with 3: the failure is listed in its
        // place and the files after it still run.
        auto commands = Run({{"two.bmp", "--exit 3"}}, {"one.bmp", "two.bmp", "three.bmp", "one.bmp"},
                            outputDir);
        using Lines = std::vector<std::string>;
        EXPECT_EQ(OutputLines(m_Frame),
                  (Lines{"made " + Input("one.bmp").utf8_string(),
                         Failed(Input("two.bmp")),
                         "made " + Input("three.bmp").utf8_string(),
                         "made " + Input("one.bmp").utf8_string()}));
        ASSERT_EQ(commands->size(), 4u);
        // In directory mode every command has " -u " and never " -o "; " -O " with the quoted
        // folder appears exactly when a folder is given.
        for (const wxString& command : *commands) {
            // Directory mode: " -O" with the folder, or no output switch.
            EXPECT_EQ(command.Contains(" -O "), !outputDir.empty()) << command;
            if (!outputDir.empty()) {
                EXPECT_TRUE(command.Contains(" -O " + QuoteCommandArgument(outputDir)));
            }
            EXPECT_FALSE(command.Contains(" -o ")) << command;
            EXPECT_TRUE(command.Contains(" -u ")) << command;
        }
        // The same input gives two different commands because each file's progress file has a new
        // name.
        EXPECT_NE((*commands)[0], (*commands)[3]) << "each file gets a fresh progress file";
        EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty()) << "no progress file is left";
        EXPECT_TRUE(m_Frame->GetExecuteButton()->IsEnabled());
        EXPECT_EQ(m_Frame->GetCloseButton()->GetLabel(), "&Close");
        EXPECT_FALSE(Doc()->IsProcessing());
    }
}

TEST_F(BatchCommandTest, OnlyExitCodeZeroIsASuccess)
{
    struct Case
    {
        const char* script;
        bool success;
    };
    // Any code other than zero fails, as does a command that is empty.
    const Case cases[] = {
        {"--exit 0", true},
        {"--exit 1", false},
        {"--out working --err \"cannot read x.bmp\" --exit 2", false},
        {"--exit 255", false},
        {"<empty>", false},  // an empty command line runs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The line lives on the stack here because ProcessFile takes it by reference and does not
        // delete it, unlike a submitted run.
        ScriptCommandLine line(std::map<std::string, std::string>{{"x.bmp", c.script}});
        EXPECT_EQ(Doc()->ProcessFile(m_Frame, line, Input("x.bmp"), wxString()), c.success);
        EXPECT_FALSE(Doc()->IsProcessing());
        EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());
    }
    // A tool program that does not exist cannot start: a failure.
    NoParamsCommandLine missing(TOOL_FORMAT_BMP, TOOL_NEGATIVE);
    EXPECT_FALSE(Doc()->ProcessFile(m_Frame, missing, Input("x.bmp"), wxString()));
    EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());
}

TEST_F(BatchCommandTest, CancelEndsTheRunAfterTheCurrentFile)
{
    struct Seen
    {
        bool showProgress = false, help = false, cancel = false, execute = true, input = true,
             addFiles = true, tools = true, page = true;
        wxString closeLabel;
    } seen;
    bool cancelled = false;
    std::shared_ptr<std::vector<wxString>> commands;
    {
        // The step acts once, when the second file's tool has written its marker, records which
        // controls are enabled, then presses the close button, which reads "&Cancel" during a run.
        IdleHook hook([&] {
            if (cancelled || !Marked("two"))
                return;
            cancelled = true;
            seen.showProgress = Control(m_Frame, ID_BATCH_SHOW_PROGRESS)->IsEnabled();
            seen.help = Control(m_Frame, wxID_HELP)->IsEnabled();
            seen.cancel = m_Frame->GetCloseButton()->IsEnabled();
            seen.closeLabel = m_Frame->GetCloseButton()->GetLabel();
            seen.execute = m_Frame->GetExecuteButton()->IsEnabled();
            seen.input = m_Frame->GetInputList()->IsEnabled();
            seen.addFiles = Control(m_Frame, ID_BATCH_ADD_FILES)->IsEnabled();
            seen.tools = Control(m_Frame, ID_BATCH_TOOL_CHOICE)->IsEnabled();
            seen.page = m_Frame->GetPage(0)->IsEnabled();
            Click(m_Frame, ID_BATCH_CLOSE);  // "&Cancel"
        });
        // The run must end with a modal message dialog answered with OK; if none is shown, the
        // test fails.
        wxTEST_DIALOG(commands = Run({{"two.bmp", WaitScript("two")}},
                                     {"one.bmp", "two.bmp", "three.bmp"}),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("Successfully Cancelled"));
    }
    ASSERT_TRUE(cancelled);
    using Lines = std::vector<std::string>;
    EXPECT_EQ(OutputLines(m_Frame),
              (Lines{"made " + Input("one.bmp").utf8_string(), "--- Cancelled ---"}));
    // The second file, stopped by the cancel, gets no line of its own; the third is never built.
    EXPECT_EQ(commands->size(), 2u) << "the third file never starts";
    EXPECT_TRUE(seen.showProgress && seen.help && seen.cancel);
    EXPECT_EQ(seen.closeLabel, "&Cancel");
    // During a run the settings and inputs are disabled while the progress switch, help and cancel
    // stay usable.
    EXPECT_FALSE(seen.execute || seen.input || seen.addFiles || seen.tools || seen.page);

    // Afterwards the window is back to normal, "Source" still switching the
    // directory off, and the close button closes it.
    EXPECT_TRUE(m_Frame->IsShown());
    EXPECT_EQ(m_Frame->GetCloseButton()->GetLabel(), "&Close");
    EXPECT_TRUE(m_Frame->GetExecuteButton()->IsEnabled());
    EXPECT_TRUE(m_Frame->GetInputList()->IsEnabled());
    // The output folder box stays disabled because "Source" is still selected.
    EXPECT_FALSE(m_Frame->GetOutputDirText()->IsEnabled());
    EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());

    // The next run starts afresh and runs every file.
    commands = Run({}, {"one.bmp", "three.bmp"});
    EXPECT_EQ(commands->size(), 2u);
    EXPECT_EQ(OutputLines(m_Frame).size(), 2u);

    BatchWindowFrame* frame = m_Frame;
    Click(frame, ID_BATCH_CLOSE);
    // The close happens after the click returns, so the test waits until the frame leaves the
    // top-level windows.
    EXPECT_TRUE(PumpUntil([&] { return !wxTopLevelWindows.Member(frame); }));
}

TEST_F(BatchCommandTest, ClosingTheWindowDuringARunCancelsInstead)
{
    bool closed = false;
    bool closeRefused = false;
    {
        IdleHook hook([&] {
            if (closed || !Marked("one"))
                return;
            closed = true;
            // A close that may be refused is refused during a run and cancels the run instead.
            closeRefused = !m_Frame->Close(false);
        });
        wxTEST_DIALOG(Run({{"one.bmp", WaitScript("one")}}, {"one.bmp", "two.bmp"}),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("Successfully Cancelled"));
    }
    EXPECT_TRUE(closeRefused);
    // The cancelled first file has no line, and the second never starts.
    EXPECT_EQ(OutputLines(m_Frame), std::vector<std::string>{"--- Cancelled ---"});
    EXPECT_TRUE(m_Frame->IsShown());
}

TEST_F(BatchCommandTest, CancellingOneProgressDialogFailsOnlyThatFile)
{
    bool stopped = false;
    {
        IdleHook hook([&] {
            // The step needs both the marker and an existing progress dialog before acting.
            if (stopped || !Marked("two") || !Doc()->GetProgressDialog())
                return;
            stopped = true;
            // What the dialog's own Cancel button does.
            Doc()->GetProgressDialog()->CancelProcess();
        });
        Run({{"two.bmp", WaitScript("two")}}, {"one.bmp", "two.bmp", "three.bmp"});
    }
    ASSERT_TRUE(stopped);
    using Lines = std::vector<std::string>;
    EXPECT_EQ(OutputLines(m_Frame),
              (Lines{"made " + Input("one.bmp").utf8_string(), Failed(Input("two.bmp")),
                     "made " + Input("three.bmp").utf8_string()}));
    // Cancelling one dialog stops only its tool; the batch is not marked cancelled, so the third
    // file still runs.
    EXPECT_FALSE(Doc()->IsCancelled());
}

TEST_F(BatchCommandTest, ShowProgressShowsAndHidesTheRunningDialogAtOnce)
{
    std::vector<bool> shown;
    bool done = false;
    {
        // The dialog starts hidden; ticking and unticking the box shows and hides it while the
        // tool still runs, then the tool is stopped to end the run.
        IdleHook hook([&] {
            CommandProgressDialog* dialog = Doc()->GetProgressDialog();
            if (done || !dialog || !Marked("one"))
                return;
            done = true;
            shown.push_back(dialog->IsShown());
            SetShowProgress(m_Frame, true);
            shown.push_back(dialog->IsShown());
            SetShowProgress(m_Frame, false);
            shown.push_back(dialog->IsShown());
            dialog->CancelProcess();
        });
        Run({{"one.bmp", WaitScript("one")}}, {"one.bmp"});
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
    // The last setting, unticked, stays with the document.
    EXPECT_FALSE(Doc()->GetShowProgress());
}

TEST_F(BatchCommandTest, AShownDialogOfAFailedFileHoldsTheRunUntilItIsClosed)
{
    struct Case
    {
        bool showProgress;
        bool debugOutput;
        bool held;
    };
    const Case cases[] = {
        {true, false, true},
        {true, true, true},
        {false, false, false},  // nothing shown: the next file starts at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.showProgress ? "shown" : "hidden") +
                     (c.debugOutput ? ", output always shown" : ""));
        // The setting is global, so each case sets it again rather than inheriting the last.
        lumenade_test::ToolFixtureDir::SetDebugExternalCommands(c.debugOutput);
        SetShowProgress(m_Frame, c.showProgress);
        int idleWhileHeld = 0;
        // 99 lies above any count here; the smallest count seen while the dialog waits is kept.
        size_t startedWhileHeld = 99;
        bool logShown = false;
        std::shared_ptr<std::vector<wxString>> commands;
        auto* line = new ScriptCommandLine(
            std::map<std::string, std::string>{{"bad.bmp", "--err broken --exit 4"}});
        commands = line->m_Commands;
        {
            IdleHook hook([&] {
                CommandProgressDialog* dialog = Doc()->GetProgressDialog();
                // The step acts only once the ended dialog is on screen.
                if (!dialog || dialog->GetState() != CommandProgressDialog::STATE_ENDED ||
                    !dialog->IsShown())
                    return;
                // The tool has ended; the dialog shows its log and waits.
                logShown = dialog->AreDetailsShown();
                startedWhileHeld = std::min(startedWhileHeld, commands->size());
                // Five idle passes with the dialog still open give the run time to start the next
                // file if it did not wait.
                if (++idleWhileHeld < 5)
                    return;
                lumenade_test::ClickButton(dialog->FindWindow(wxID_OK));
            });
            wxArrayString files;
            files.Add(Input("bad.bmp"));
            files.Add(Input("good.bmp"));
            m_Frame->GetOutputList()->Clear();
            Doc()->GetCommandProcessor()->Submit(
                new BatchCommand(m_Frame->GetBatchView(), line, files, wxString()));
        }
        if (c.held) {
            EXPECT_GE(idleWhileHeld, 5);
            // A count of 1 means only "bad.bmp" had been built while the dialog was open.
            EXPECT_EQ(startedWhileHeld, 1u) << "the next file waits for the dialog";
            EXPECT_TRUE(logShown);
        } else {
            // With the dialog hidden, no ended dialog ever appears on screen.
            EXPECT_EQ(idleWhileHeld, 0);
        }
        EXPECT_EQ(commands->size(), 2u);
        using Lines = std::vector<std::string>;
        EXPECT_EQ(OutputLines(m_Frame),
                  (Lines{Failed(Input("bad.bmp")), "made " + Input("good.bmp").utf8_string()}));
    }
}

TEST_F(BatchCommandTest, AnEmptyListRunsNothing)
{
    // Run clears the list first, so this checks that an empty run adds no line, not even a cancel
    // line.
    m_Frame->AppendOutput("old line");
    auto commands = Run({}, {});
    EXPECT_TRUE(commands->empty());
    EXPECT_TRUE(OutputLines(m_Frame).empty());
    EXPECT_EQ(m_Frame->GetCloseButton()->GetLabel(), "&Close");
    EXPECT_TRUE(m_Frame->GetExecuteButton()->IsEnabled());
}

// Closes that cannot be refused (a session logout), the main window's close
// box and Exit, during a run: the run is cancelled and its window closes
// without asking, as the main window closes the batch windows, but nothing
// the run uses goes before it has unwound.
TEST_F(BatchCommandTest, ForcedClosesAndExitDuringARunWaitForItsEnd)
{
    enum What { FORCE_WINDOW, FORCE_MAIN_WINDOW, CLOSE_MAIN_WINDOW, EXIT };
    for (What what : {FORCE_WINDOW, FORCE_MAIN_WINDOW, CLOSE_MAIN_WINDOW, EXIT}) {
        SCOPED_TRACE(what);
        if (!Frame()) {
            ASSERT_TRUE(App().GetMainFrame());
        }
        // The first case reuses the window from SetUp; later cases open a new one, the previous
        // window having closed.
        if (what != FORCE_WINDOW || !m_Frame)
            m_Frame = OpenBatch();
        ASSERT_NE(m_Frame, nullptr);
        // The marker left by the previous case is removed, so the step waits for this run's tool.
        wxRemoveFile(wxString::FromUTF8(m_Dir + "/one"));
        // The weak reference becomes null when the frame is destroyed, so its end can be watched
        // without a dangling pointer.
        wxWeakRef<BatchWindowFrame> window(m_Frame);
        bool asked = false;
        bool closedAtOnce = true;
        {
            IdleHook hook([&] {
                if (asked || !Marked("one"))
                    return;
                asked = true;
                // A forced close cannot be refused, so it must succeed and hide the window at
                // once.
                if (what == FORCE_WINDOW)
                    closedAtOnce = m_Frame->Close(true) && !window->IsShown();
                else if (what == FORCE_MAIN_WINDOW || what == CLOSE_MAIN_WINDOW)
                    closedAtOnce = Frame()->Close(what == FORCE_MAIN_WINDOW);
                else
                    closedAtOnce = SendCommand(wxID_EXIT);
            });
            // No "Successfully Cancelled": the window goes anyway.
            Run({{"one.bmp", WaitScript("one")}}, {"one.bmp", "two.bmp"});
        }
        ASSERT_TRUE(asked);
        EXPECT_TRUE(closedAtOnce);
        // Returning from Run means the run has unwound; the window must still exist then and carry
        // its cancel line.
        ASSERT_TRUE(window) << "the window outlives the run";
        EXPECT_EQ(OutputLines(window), std::vector<std::string>{"--- Cancelled ---"});
        // Cleared so no later case uses a frame about to be destroyed.
        m_Frame = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return !window; })) << "and goes once it has ended";
        EXPECT_TRUE(App().GetBatchDocManager()->GetDocuments().empty());
        if (what != FORCE_WINDOW) {
            // For the main-window cases and Exit, the application's main frame must go too.
            EXPECT_TRUE(PumpUntil([&] { return App().FindMainFrame() == nullptr; }));
        }
    }
}
