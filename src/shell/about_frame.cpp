// The About box.
#include "shell/about_frame.h"

#include "shell/lm_html_window.h"

#include <wx/button.h>
#include <wx/sizer.h>

// s_currentAboutFrame is defined here. Create sets it to the new box after destroying the old one,
// and ForgetIfCurrent clears it from Destroy or the destructor.
wxIMPLEMENT_CLASS(AboutFrame, wxDialog);

AboutFrame* AboutFrame::s_currentAboutFrame = nullptr;

AboutFrame::AboutFrame() = default;

AboutFrame::~AboutFrame()
{
    // Deleted together with its parent without Destroy.
    ForgetIfCurrent();
}

void AboutFrame::ForgetIfCurrent()
{
    // Only the open box clears the pointer: an older box going away later
    // must not make the program forget the one that is open.
    if (s_currentAboutFrame == this)
        s_currentAboutFrame = nullptr;
}

bool AboutFrame::Destroy()
{
    // The pointer is cleared here and not only in the destructor, because Destroy only schedules
    // deletion. A box that is on its way out is then no longer returned by GetCurrent.
    ForgetIfCurrent();
    return wxDialog::Destroy();
}

bool AboutFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                        const wxPoint& pos, const wxSize& size, long style)
{
    // On failure the open box and s_currentAboutFrame stay as they were.
    if (!wxDialog::Create(parent, id, title, pos, size, style))
        return false;
    // The old box goes only once this window exists. Its Destroy clears the pointer, which is then
    // set to this box.
    if (s_currentAboutFrame)
        s_currentAboutFrame->Destroy();
    s_currentAboutFrame = this;

    m_htmlWindow = new lmHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxHW_SCROLLBAR_AUTO, "htmlWindow");
    // The client size is set before the sizer is built, because the item's minimum size is read
    // from this window's size.
    m_htmlWindow->SetClientSize(500, 400);

    auto* column = new wxBoxSizer(wxVERTICAL);
    // The page keeps its 500 x 400 area when the dialog is fitted.
    column->Add(m_htmlWindow, 1, wxEXPAND | wxALL, 0)->SetMinSize(m_htmlWindow->GetSize());
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The stretchable spacer pushes Close to the right edge.
    row->Add(0, 0, 1, wxALL, 0);
    // The stock wxID_OK lets the toolkit's default handler end the dialog. For a modeless box that
    // hides it, and it stays current until destroyed.
    row->Add(new wxButton(this, wxID_OK, "Close"), 0, wxALL, 3);
    column->Add(row, 0, wxEXPAND | wxALL, 3);
    SetSizer(column);
    column->Fit(this);

    // BuildPage is virtual and is called from Create, not the constructor, so a subclass's
    // override runs.
    BuildPage();
    SetFocus();
    return true;
}

wxString AboutFrame::PageText()
{
    return
        "<html><head><title>About Corvane Lumenade</title></head><body>"
        "<h2>Corvane Lumenade</h2>"
        "<p>Version 2.2.2.0 for Linux</p>"
        "<p>Copyright &copy; Corvane Zavuvuz. All rights reserved. Lumenade is "
        "provided as it is, without warranty of any kind. News, updates and "
        "support: <a href=\"http://www.corvane.example/lumenade/\">"
        "http://www.corvane.example/lumenade/</a></p>"
        "<hr><hr>"
        "<p>Powered by Retinex Image Enhancement:<br>"
        "The Retinex method that Lumenade uses to recover detail and colour in "
        "shadows and highlights is covered by patents and is used here under "
        "licence; the patent notices are part of the engine's licence terms. "
        "The Retinex engine is copyright &copy; Corvane Zavuvuz and may not be "
        "copied, changed or distributed apart from Lumenade.<br>"
        "Corvane Zavuvuz, Imaging Laboratory, 12 Lantern Row, Examplefield.</p>"
        "<p>JPEG support uses the Independent JPEG Group's libraries</p>"
        "</body></html>";
}

void AboutFrame::BuildPage()
{
    // SetPage replaces any page shown before.
    m_htmlWindow->SetPage(PageText());
}
