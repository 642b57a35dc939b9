// Toolkit errors caught for the time of one load or save.
#include "imaging/toolkit_capture.h"

namespace lmtool {

// Static because OnAssert is a plain function with no object to write into.
std::string ToolkitErrorCapture::s_assertion;
bool ToolkitErrorCapture::s_takingOver = false;

wxLog* ToolkitErrorCapture::TakeOver(wxLog* capture)
{
    // True only while SetActiveTarget runs, the call in which the replaced target is flushed, so
    // that target can ask IsTakingOver and hold its messages back.
    s_takingOver = true;
    wxLog* previous = wxLog::SetActiveTarget(capture);
    s_takingOver = false;
    return previous;
}

ToolkitErrorCapture::ToolkitErrorCapture(bool passOnWarnings)
    : m_previous(TakeOver(this)), m_passOnWarnings(passOnWarnings)
{
    // Drops an assertion left by an earlier capture, since the text is shared by all captures.
    s_assertion.clear();
    m_previousAssert = wxSetAssertHandler(OnAssert);
}

ToolkitErrorCapture::~ToolkitErrorCapture()
{
    // Restores the assertion handler and then the log target saved by the constructor.
    wxSetAssertHandler(m_previousAssert);
    wxLog::SetActiveTarget(m_previous);
}

std::string ToolkitErrorCapture::FirstError() const
{
    // A logged error wins over an assertion when both happened.
    if (!m_error.empty())
        return m_error;
    return s_assertion;
}

void ToolkitErrorCapture::DoLogRecord(wxLogLevel level, const wxString& msg,
                                      const wxLogRecordInfo& info)
{
    // wxLOG_FatalError and wxLOG_Error are the levels at or below wxLOG_Error; only the first such
    // message is kept and later ones are dropped.
    if (level <= wxLOG_Error) {
        if (m_error.empty())
            m_error = msg.utf8_string();
    } else if (m_passOnWarnings && m_previous) {
        // Warnings and lesser messages reach the replaced target only when asked for and when one
        // existed; otherwise they are lost.
        m_previous->LogRecord(level, msg, info);
    }
}

void ToolkitErrorCapture::OnAssert(const wxString&, int, const wxString&, const wxString& cond,
                                   const wxString& msg)
{
    // The first assertion is kept, described by its message, or by its condition text when the
    // message is empty.
    if (s_assertion.empty())
        s_assertion = "internal check failed: " + (msg.empty() ? cond : msg).utf8_string();
}

}  // namespace lmtool
