// The About box's page window: web links open in the user's browser.
#pragma once

#include <functional>

#include <wx/html/htmlwin.h>

/// An HTML window whose http: and https: links go to the web browser; other
/// links are followed inside the window as usual.
class lmHtmlWindow : public wxHtmlWindow
{
public:
    lmHtmlWindow(wxWindow* parent, wxWindowID id = wxID_ANY,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxHW_SCROLLBAR_AUTO, const wxString& name = "htmlWindow");
    ~lmHtmlWindow() override;

    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};

/// True for the web addresses the browser is asked to open (http: and https:).
bool IsWebLink(const wxString& url);

/// Opens a web address in the user's default browser; true when the browser
/// was started. Anything but an http: or https: address is refused.
bool OpenUrlInBrowser(const wxString& url);

namespace lumenade {

/// What OpenUrlInBrowser uses to start the browser (wxLaunchDefaultBrowser
/// when unset); tests replace it.
std::function<bool(const wxString& url)>& BrowserLauncher();

}  // namespace lumenade
