// Helpers for tests that run a real wxApp under Xvfb: captured log messages,
// event-loop pumping, and a guard that fails any modal dialog a test did not
// announce with wxTEST_DIALOG (so no test can hang waiting for a click).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/log.h>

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

/// Runs the event loop (pending events and idle handling) for about the given time.
void PumpEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(50));

/// Runs the event loop until pred() is true or the timeout passes; returns pred().
bool PumpUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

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

}  // namespace lumenade_test
