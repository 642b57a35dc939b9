// The About box: a modeless dialog with the program's page and a Close button.
#pragma once

#include <wx/dialog.h>

class lmHtmlWindow;

/// The About box. At most one exists: creating a new one destroys the one
/// that is open.
class AboutFrame : public wxDialog
{
public:
    AboutFrame();
    ~AboutFrame() override;

    /// Creates the dialog with its page; false when the window cannot be
    /// created (the open box is then left as it is).
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE);

    bool Destroy() override;

    /// Builds the page and shows it in the page window.
    virtual void BuildPage();

    /// The About box that is open (shown or hidden), null when there is none.
    static AboutFrame* GetCurrent() { return s_currentAboutFrame; }

    lmHtmlWindow* GetHtmlWindow() const { return m_htmlWindow; }

    /// The HTML text of the page.
    static wxString PageText();

private:
    void ForgetIfCurrent();

    lmHtmlWindow* m_htmlWindow = nullptr;

    static AboutFrame* s_currentAboutFrame;

    wxDECLARE_CLASS(AboutFrame);
};
