// The About box's page window and the hand-off of web links to the browser.
#include "shell/lm_html_window.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace lumenade {

std::function<bool(const wxString& url)>& BrowserLauncher()
{
    static std::function<bool(const wxString& url)> launcher;
    return launcher;
}

}  // namespace lumenade

lmHtmlWindow::lmHtmlWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name)
    : wxHtmlWindow(parent, id, pos, size, style, name)
{
}

lmHtmlWindow::~lmHtmlWindow() = default;

void lmHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    const wxString href = link.GetHref();
    if (IsWebLink(href)) {
        if (!OpenUrlInBrowser(href))
            wxMessageBox("Could not determine how to start your web browser.",
                         "Error following http: link", wxOK | wxICON_ERROR, nullptr);
        return;
    }
    wxHtmlWindow::OnLinkClicked(link);
}

bool IsWebLink(const wxString& url)
{
    const wxString lower = url.Lower();
    return lower.StartsWith("http:") || lower.StartsWith("https:");
}

bool OpenUrlInBrowser(const wxString& url)
{
    if (!IsWebLink(url))
        return false;
    const auto& launcher = lumenade::BrowserLauncher();
    if (launcher)
        return launcher(url);
    // The caller shows its own message when the browser cannot be started.
    wxLogNull quiet;
    return wxLaunchDefaultBrowser(url);
}
