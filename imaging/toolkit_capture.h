// Errors the toolkit reports through its log or an assertion while it loads
// or saves one image, caught instead of shown.
#pragma once

#include <string>

#include <wx/debug.h>
#include <wx/log.h>

namespace lmtool {

/// Catches the errors the toolkit's handlers report through its log (libtiff
/// and libpng errors among them) and any toolkit assertion, for its
/// lifetime. Warnings and lesser messages are dropped, or passed on to the
/// log target it replaced. One at a time, on the thread that uses the
/// toolkit.
class ToolkitErrorCapture : public wxLog
{
public:
    explicit ToolkitErrorCapture(bool passOnWarnings = false);
    ~ToolkitErrorCapture() override;

    /// The first error or assertion, empty when there was none.
    std::string FirstError() const;

    /// True while a capture is taking over from the active log target. The
    /// toolkit flushes the target it replaces; one that shows its messages
    /// to the user (in a modal box) keeps them for its next flush instead,
    /// so that they never appear in the middle of reading or writing a
    /// picture.
    static bool IsTakingOver() { return s_takingOver; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    static void OnAssert(const wxString&, int, const wxString&, const wxString& cond,
                         const wxString& msg);
    static wxLog* TakeOver(wxLog* capture);

    wxLog* m_previous;
    bool m_passOnWarnings;
    wxAssertHandler_t m_previousAssert;
    std::string m_error;
    static std::string s_assertion;
    static bool s_takingOver;
};

}  // namespace lmtool
