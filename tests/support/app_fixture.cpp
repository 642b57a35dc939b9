// A test fixture that runs the application's real start-up and exit.
#include "support/app_fixture.h"

#include "docview/image_canvas.h"
#include "docview/image_view.h"
#include "shell/app_settings.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/main_window_frame.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace lumenade_test {

namespace {

/// While closing down: "No" to every question (so nothing is saved and
/// nothing is kept open), Cancel to every other dialog.
class AnswerNoToEverything : public wxModalDialogHook
{
protected:
    // A result other than wxID_NONE makes ShowModal return it at once without showing the dialog,
    // so a save question (a message box) gets No and any other dialog gets Cancel.
    int Enter(wxDialog* dialog) override
    {
        return dynamic_cast<wxMessageDialog*>(dialog) ? wxID_NO : wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

AppFixture::AppFixture() = default;
// Only clears the active loop when it is this fixture's loop, so a loop made active by other code
// is left alone.
AppFixture::~AppFixture()
{
    // The loop dies with the fixture: it must not stay the active one, or the
    // next test's event pumping dispatches through a destroyed loop.
    if (m_loop && wxEventLoopBase::GetActive() == m_loop.get())
        wxEventLoopBase::SetActive(nullptr);
}

std::string AppFixture::ProgramPath()
{
    return BinDir() + "/lumenade";
}

void AppFixture::SetUp()
{
    StartApp(StartArguments());
}

void AppFixture::TearDown()
{
    if (m_started)
        StopApp();
}

// Refuses a second start while started, so OnInit never runs twice over a live application.
bool AppFixture::StartApp(const std::vector<std::string>& arguments)
{
    if (m_started) {
        ADD_FAILURE() << "the application is started already";
        return false;
    }
    // The loop is made once per fixture and kept across StopApp, so a second StartApp in the same
    // test reuses it.
    if (!m_loop) {
        m_loop = std::make_unique<wxGUIEventLoop>();
        wxEventLoopBase::SetActive(m_loop.get());
    }
    // argv points into the strings of args, so args must stay alive while they are read;
    // StartArguments {"a.png"} gives argc 2 and argv {"<bin dir>/lumenade", "a.png"}.
    std::vector<std::string> args{ProgramArgument()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    wxTheApp->argc = static_cast<int>(argv.size());
    wxTheApp->argv.Init(wxTheApp->argc, argv.data());

    // On failure m_started stays false, so TearDown does not call StopApp on a half-started
    // application.
    if (!App().OnInit()) {
        ADD_FAILURE() << "LumenadeApp::OnInit failed";
        return false;
    }
    m_started = true;
    // On screen: the status bar draws itself once the frame is mapped.
    MainWindowFrame* frame = Frame();
    // Waits for drawing only when a frame with a status bar was shown; any other start goes
    // straight to draining the queue.
    if (frame && frame->IsShown() && frame->GetStatusBar())
        PumpUntilOnScreen(frame->GetStatusBar());
    PumpPending();
    return true;
}

void AppFixture::StopApp()
{
    if (!m_started)
        return;
    // Cleared first, so TearDown after an explicit StopApp does nothing.
    m_started = false;
    // The hook stays registered through OnExit and the last pump, so dialogs opened while closing
    // down are answered too.
    AnswerNoToEverything answerNo;
    answerNo.Register();

    // Closed windows go at an idle time; some only hide.
    const auto closeAll = [](const std::vector<wxWindow*>& windows) {
        // A weak reference turns null once its window is deleted, which tells a window that went
        // from one that only hid; windows already being deleted are skipped.
        std::vector<wxWeakRef<wxWindow>> closing;
        for (wxWindow* window : windows)
            if (!window->IsBeingDeleted()) {
                closing.emplace_back(window);
                window->Close(true);
            }
        EXPECT_TRUE(PumpUntil([&] {
            return std::all_of(closing.begin(), closing.end(), [](const wxWeakRef<wxWindow>& w) {
                return !w || (!w->IsBeingDeleted() && !w->IsShown());
            });
        })) << "a closed window neither went nor hid";
    };
    if (MainWindowFrame* frame = App().FindMainFrame())
        closeAll({frame});
    // Whatever else is open (About box, help window, splash, batch windows).
    for (int round = 0; round < 5 && !wxTopLevelWindows.empty(); ++round)
        closeAll(std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()));
    // Runs only after the windows are closed, so the exit sees no open document.
    App().OnExit();
    PumpPending();
    answerNo.Unregister();
}

// Unlike StopApp, this closes nothing first and installs no answering hook: OnExit sees the
// windows as the program leaves them.
void AppFixture::ExitAsTheProgramDoes()
{
    if (!m_started)
        return;
    m_started = false;
    App().OnExit();
    while (!wxPendingDelete.empty()) {
        // Each object is taken off the list before it is deleted, so the loop always moves on to
        // the next one.
        wxObject* object = wxPendingDelete.GetFirst()->GetData();
        wxPendingDelete.DeleteObject(object);
        delete object;
    }
    while (!wxTopLevelWindows.empty())
        delete wxTopLevelWindows.GetFirst()->GetData();
}

LumenadeApp& AppFixture::App() const
{
    return wxGetApp();
}

MainWindowFrame* AppFixture::Frame() const
{
    return App().FindMainFrame();
}

LumenadeDocManager* AppFixture::DocManager() const
{
    return App().GetDocManager();
}

// The guard timer fires once after the timeout (60 s is 60000 ms), sets the flag and ends the
// loop; CallAfter queues firstStep, so it runs inside MainLoop.
bool AppFixture::RunMainLoop(const std::function<void()>& firstStep, std::chrono::seconds timeout)
{
    bool timedOut = false;
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        timedOut = true;
        wxTheApp->ExitMainLoop();
    });
    guard.StartOnce(static_cast<int>(std::chrono::milliseconds(timeout).count()));
    wxTheApp->CallAfter(firstStep);
    wxTheApp->MainLoop();
    // Stopped here because its handler holds timedOut by reference and must not fire after this
    // returns.
    guard.Stop();
    EXPECT_FALSE(timedOut) << "the main loop was still running after " << timeout.count() << " s";
    return !timedOut;
}

// Only the document's first view is awaited; a view that is not an ImageView, or one without a
// canvas, counts as shown once it is active.
bool AppFixture::WaitUntilShown(wxDocument* doc)
{
    wxView* view = doc ? doc->GetFirstView() : nullptr;
    if (!view) {
        ADD_FAILURE() << "no document, or one without a view";
        return false;
    }
    if (!PumpUntil([&] { return DocManager()->GetCurrentView() == view; })) {
        ADD_FAILURE() << "the view of " << doc->GetFilename() << " never became the active one";
        return false;
    }
    if (auto* image = dynamic_cast<ImageView*>(view); image && image->GetCanvas())
        return PumpUntilOnScreen(image->GetCanvas());
    return true;
}

// Returns whether some handler processed the event; false when there is no main frame.
bool AppFixture::SendCommand(int id)
{
    MainWindowFrame* frame = Frame();
    if (!frame)
        return false;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    return frame->GetEventHandler()->ProcessEvent(event);
}

void ToolRunFixture::SetUp()
{
    AppFixture::SetUp();
    // m_tmp is empty when TMPDIR is unset.
    const char* tmp = std::getenv("TMPDIR");
    m_tmp = tmp ? tmp : "";
    m_scratch = MakeTempDir("scratch");
    // Set after the base SetUp because the settings exist only once OnInit has run.
    App().GetSettings()->GetProgramSettings().m_ScratchDir = wxString::FromUTF8(m_scratch);
}

}  // namespace lumenade_test
