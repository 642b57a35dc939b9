// The start-up splash screen.
#include "shell/splash_screen_ex.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

namespace {

// The toolkit splash screen's own timer id.
constexpr int kSplashTimerId = 9999;

}  // namespace

// Lets the toolkit create this class by name, which is why the default constructor exists.
wxIMPLEMENT_DYNAMIC_CLASS(wxSplashScreenEx, wxSplashScreen);

// The timer and close events are bound to this class's handlers, and the event system consults
// this table before the base class's table.
wxBEGIN_EVENT_TABLE(wxSplashScreenEx, wxSplashScreen)
    EVT_TIMER(kSplashTimerId, wxSplashScreenEx::OnNotify)
    EVT_CLOSE(wxSplashScreenEx::OnCloseWindow)
wxEND_EVENT_TABLE()

wxSplashScreenEx::wxSplashScreenEx() = default;

wxSplashScreenEx::wxSplashScreenEx(const wxBitmap& bitmap, long splashStyle, int milliseconds,
                                   wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style)
    : wxSplashScreen(bitmap, splashStyle, milliseconds, parent, id, pos, size, style)
{
}

// Allowing after the timer has fired closes the splash at once. Allowing before that leaves the
// close to the timer. Forbidding again later has no effect on a splash already closing.
void wxSplashScreenEx::SetAllowDestroy(bool allow)
{
    m_AllowDestroy = allow;
    if (allow && m_TimerExpired)
        Close(true);
}

void wxSplashScreenEx::OnNotify(wxTimerEvent& event)
{
    wxLogDebug("wxSplashScreenEx::OnNotify m_AllowDestroy=%d", static_cast<int>(m_AllowDestroy));
    // The expiry is remembered so that a later SetAllowDestroy(true) can close the splash. While
    // closing is forbidden, the base handler that would close it is never reached, and the splash
    // stays up.
    m_TimerExpired = true;
    if (m_AllowDestroy)
        wxSplashScreen::OnNotify(event);
}

void wxSplashScreenEx::OnCloseWindow(wxCloseEvent& event)
{
    // Closes that can be vetoed are refused while closing is forbidden. A close that cannot be
    // vetoed goes ahead regardless.
    if (!m_AllowDestroy && event.CanVeto()) {
        event.Veto();
        return;
    }
    // The toolkit's handler stops the timer and destroys the frame.
    event.Skip();
    if (wxTheApp) {
        // The application learns of the close through a button command carrying the splash's id.
        // It is processed synchronously, before the window hides.
        wxCommandEvent closed(wxEVT_BUTTON, GetId());
        closed.SetEventObject(this);
        wxTheApp->ProcessEvent(closed);
    }
    Hide();
}

wxSplashScreenEx* CreateStartupSplash(const wxString& programDir)
{
    const wxString path = programDir + wxFileName::GetPathSeparator() + "images" +
                          wxFileName::GetPathSeparator() + "splash.bmp";
    // Checked first, so a missing picture quietly gives no splash.
    if (!wxFileName::FileExists(path))
        return nullptr;
    wxImage image;
    {
        // A broken file means no splash, not an error box at start-up.
        wxLogNull quiet;
        if (!image.LoadFile(path, wxBITMAP_TYPE_BMP))
            return nullptr;
    }
    wxBitmap bitmap(image);
    if (!bitmap.IsOk())
        return nullptr;
    return new wxSplashScreenEx(bitmap, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT,
                                SPLASH_DISPLAY_MS, nullptr, ID_SPLASH_SCREEN, wxDefaultPosition,
                                wxDefaultSize, wxSIMPLE_BORDER | wxSTAY_ON_TOP);
}
