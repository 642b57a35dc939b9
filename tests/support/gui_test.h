// Helpers for tests that run a real wxApp under Xvfb: captured log messages,
// event-loop pumping, and a guard that fails any modal dialog a test did not
// announce with wxTEST_DIALOG (so no test can hang waiting for a click).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/log.h>

class wxWindow;

namespace lumenade_test {

struct LoggedMessage
{
    wxLogLevel level;
    std::string text;
};

/// Every wxLog message since the last ClearLog (the target is installed by
/// the GUI test main).
const std::vector<LoggedMessage>& CapturedLog();
void ClearLog();
/// True when some captured message at or below the given level contains text.
bool LogContains(const std::string& text, wxLogLevel atMost = wxLOG_Max);

/// Runs the event loop (pending events and idle handling) for about the given
/// time. Only for a test that shows that nothing happens meanwhile: to wait
/// for something, use PumpUntil.
void PumpEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(50));

/// How long a test waits for something the event loop or another process
/// will do: only a fault, never a slow machine, may use all of it.
constexpr std::chrono::seconds kEventDeadline{60};

/// How long a test waits for another start of the real program to come up,
/// do its part and end: under a memory checker on a loaded machine a start
/// alone takes tens of seconds.
constexpr std::chrono::seconds kProgramDeadline{180};

/// Runs the event loop until pred() is true or the timeout passes; returns pred().
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = kEventDeadline);

/// Runs the event loop until nothing is queued any more: no pending event,
/// no window waiting to be deleted. For what the test has set going itself.
void PumpPending();

/// Destroys the window and runs the event loop until it is deleted (a
/// top-level window goes at an idle time); false (and a test failure) when
/// it never goes.
bool DestroyAndWait(wxWindow* window);

/// Runs the event loop until the X server shows the window's top-level window
/// (mapped and viewable) and the events that brought have been handled;
/// false (and a test failure) when it never shows.
bool PumpUntilOnScreen(wxWindow* window);

/// Titles and messages of the modal dialogs that were refused because no test
/// expected them (each one also fails the running test).
const std::vector<std::string>& UnexpectedDialogs();

/// While one lives, modal dialogs are really shown instead of refused, for a
/// test that drives one through the window system's own input and ends it.
class RealModalDialogs
{
public:
    RealModalDialogs();
    ~RealModalDialogs();
    RealModalDialogs(const RealModalDialogs&) = delete;
    RealModalDialogs& operator=(const RealModalDialogs&) = delete;
};

/// Makes every warning or critical message GTK, GDK or GObject writes fail
/// the test running at the time (and the run, outside any test). Called
/// before the toolkit starts.
void FailOnToolkitComplaints();

/// While one lives, a toolkit complaint whose message contains the text is
/// written but fails nothing: for what the test's own doing provokes, not
/// the program's.
class ToolkitComplaintExpected
{
public:
    explicit ToolkitComplaintExpected(std::string text);
    ~ToolkitComplaintExpected();
    ToolkitComplaintExpected(const ToolkitComplaintExpected&) = delete;
    ToolkitComplaintExpected& operator=(const ToolkitComplaintExpected&) = delete;

private:
    std::string m_text;
};

}  // namespace lumenade_test
