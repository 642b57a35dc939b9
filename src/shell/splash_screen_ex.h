// The start-up splash screen: the toolkit's splash that may close only once
// the application allows it, and that tells the application when it goes.
#pragma once

#include <wx/splash.h>

/// Window id of the splash screen; its close is announced to the application
/// as a button-clicked command event with this id.
constexpr int ID_SPLASH_SCREEN = 203;

/// Display time of the start-up splash.
constexpr int SPLASH_DISPLAY_MS = 5000;

/// A splash screen that stays up after its display time until the
/// application allows it to close (SetAllowDestroy). A forced close (a click
/// or a key on it) always closes it.
class wxSplashScreenEx : public wxSplashScreen
{
public:
    wxSplashScreenEx();
    wxSplashScreenEx(const wxBitmap& bitmap, long splashStyle, int milliseconds,
                     wxWindow* parent, wxWindowID id,
                     const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize,
                     long style = wxSIMPLE_BORDER | wxSTAY_ON_TOP);

    /// Allows (or forbids) closing; allowing after the display time has run
    /// out closes the splash at once.
    void SetAllowDestroy(bool allow);

    bool IsDestroyAllowed() const { return m_AllowDestroy; }
    bool HasTimerExpired() const { return m_TimerExpired; }

    void OnNotify(wxTimerEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

private:
    bool m_AllowDestroy = false;
    bool m_TimerExpired = false;

    wxDECLARE_DYNAMIC_CLASS(wxSplashScreenEx);
    wxDECLARE_EVENT_TABLE();
};

/// Shows the start-up splash from "images/splash.bmp" in the given program
/// folder; null when that file is missing or no readable BMP image.
wxSplashScreenEx* CreateStartupSplash(const wxString& programDir);
