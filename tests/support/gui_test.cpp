// Helpers for tests that run a real wxApp under Xvfb.
#include "support/gui_test.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace lumenade_test {

namespace {

// g_log is filled by CapturingLog and g_unexpected by RefuseUnexpectedDialogs; g_unexpected is
// never cleared here, so it collects over the whole run.
std::vector<LoggedMessage> g_log;
std::vector<std::string> g_unexpected;

}  // namespace

const std::vector<LoggedMessage>& CapturedLog() { return g_log; }
void ClearLog() { g_log.clear(); }

// wx log levels grow less severe as their number grows, so atMost wxLOG_Warning matches errors and
// warnings but not info messages.
bool LogContains(const std::string& text, wxLogLevel atMost)
{
    for (const auto& m : g_log)
        if (m.level <= atMost && m.text.find(text) != std::string::npos)
            return true;
    return false;
}

// The do-while makes one full pass even for a zero duration: all pending window-system events,
// then queued wx events, then one idle round, then a 2 ms sleep.
void PumpEvents(std::chrono::milliseconds duration)
{
    auto end = std::chrono::steady_clock::now() + duration;
    do {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop) {
            while (loop->Pending())
                loop->Dispatch();
        }
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < end);
}

// Pumps in 5 ms slices and checks pred once more at the deadline; with a zero timeout and a false
// pred it returns at once without pumping.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return pred();
        PumpEvents(std::chrono::milliseconds(5));
    }
    return true;
}

// Drained means no native event pending, no queued wx event and no window awaiting deletion; the
// deadline used is PumpUntil's default.
void PumpPending()
{
    const bool drained = PumpUntil([] {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        return !(loop && loop->Pending()) && !(wxTheApp && wxTheApp->HasPendingEvents()) &&
               wxPendingDelete.empty();
    });
    EXPECT_TRUE(drained) << "events were still queued after " << kEventDeadline.count() << " s";
}

bool DestroyAndWait(wxWindow* window)
{
    // The name is copied before Destroy because the window may be deleted during the wait.
    wxWeakRef<wxWindow> alive(window);
    const wxString name = window->GetName();
    window->Destroy();
    const bool gone = PumpUntil([&] { return !alive; });
    EXPECT_TRUE(gone) << "the window \"" << name << "\" was never deleted";
    return gone;
}

bool PumpUntilOnScreen(wxWindow* window)
{
    wxWindow* top = wxGetTopLevelParent(window);
    const wxString name = window->GetName();
    // The toolkit's view: the server's map state of a test's own top-level
    // stays unmapped under Xvfb without a window manager, so it cannot be
    // waited for.
    const bool shown = top && PumpUntil([&] { return window->IsShownOnScreen(); });
    EXPECT_TRUE(shown) << "the window \"" << name << "\" never showed on the X server";
    // Drains the events that came with the mapping before returning.
    if (shown)
        PumpPending();
    return shown;
}

const std::vector<std::string>& UnexpectedDialogs() { return g_unexpected; }

// ---------------------------------------------------------------------------
// Installed by the GUI test main
// ---------------------------------------------------------------------------

int g_realModals = 0;

// A counter rather than a flag, so guards may nest.
RealModalDialogs::RealModalDialogs() { ++g_realModals; }
RealModalDialogs::~RealModalDialogs() { --g_realModals; }

/// Log target that keeps every message for the tests to inspect.
class CapturingLog : public wxLog
{
protected:
    // Keeps the level with the UTF-8 text so LogContains can filter by severity.
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        g_log.push_back({level, msg.utf8_string()});
    }
};

/// Registered first, so wxTEST_DIALOG's own hook (registered later, asked
/// first) handles announced dialogs; anything reaching this one was not expected.
class RefuseUnexpectedDialogs : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        // wxID_NONE lets the dialog show and run normally.
        if (g_realModals > 0)
            return wxID_NONE;
        std::string what = dialog->GetTitle().utf8_string();
        if (auto* msg = dynamic_cast<wxMessageDialog*>(dialog))
            what += ": " + msg->GetMessage().utf8_string();
        g_unexpected.push_back(what);
        ADD_FAILURE() << "unexpected modal dialog: " << what;
        // Cancel ends the refused dialog without showing it, so the test goes on instead of
        // waiting.
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

namespace {

// Duplicates are allowed; each ToolkitComplaintExpected removes exactly one copy of its text.
std::vector<std::string> g_expectedComplaints;

GLogWriterOutput FailOnComplaint(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    // Only warnings and criticals are examined; every message, examined or not, still reaches the
    // default writer below.
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        std::string domain, message;
        for (gsize i = 0; i < count; ++i) {
            const char* value = static_cast<const char*>(fields[i].value);
            if (!value)
                continue;
            // A negative field length means a NUL-terminated string.
            const std::string text = fields[i].length < 0 ? std::string(value)
                                                          : std::string(value, fields[i].length);
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
                domain = text;
            else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
                message = text;
        }
        // The domain must match exactly, so messages from the program's own domains never fail a
        // test here.
        const bool toolkit = domain == "Gtk" || domain == "Gdk" || domain == "GLib-GObject";
        const bool expected =
            std::any_of(g_expectedComplaints.begin(), g_expectedComplaints.end(),
                        [&](const std::string& text) { return message.find(text) != std::string::npos; });
        if (toolkit && !expected)
            ADD_FAILURE() << domain << " complained: " << message;
    }
    return g_log_writer_default(level, fields, count, nullptr);
}

}  // namespace

void FailOnToolkitComplaints()
{
    g_log_set_writer_func(FailOnComplaint, nullptr, nullptr);
}

ToolkitComplaintExpected::ToolkitComplaintExpected(std::string text) : m_text(std::move(text))
{
    g_expectedComplaints.push_back(m_text);
}

ToolkitComplaintExpected::~ToolkitComplaintExpected()
{
    // Erases only the first match, so two live guards with the same text keep one entry until the
    // second ends.
    const auto at = std::find(g_expectedComplaints.begin(), g_expectedComplaints.end(), m_text);
    if (at != g_expectedComplaints.end())
        g_expectedComplaints.erase(at);
}

void InstallGuiTestHooks()
{
    wxLog::SetActiveTarget(new CapturingLog);
    // wxLOG_Max lets every level through, debug and trace included, so all of them are captured.
    wxLog::SetLogLevel(wxLOG_Max);
    // Static, so the hook lives as long as the program stays registered.
    static RefuseUnexpectedDialogs hook;
    hook.Register();
}

}  // namespace lumenade_test
