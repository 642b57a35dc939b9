// The start-up splash: it stays until both its display time has run out and
// the application allows it to close; a click closes it at once; closing
// tells the application.
#include "shell/splash_screen_ex.h"

#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/weakref.h>

using lumenade_test::PumpEvents;
using lumenade_test::PumpUntil;

namespace {

class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An active event loop is installed for the whole test, so pending events and timers have
        // somewhere to run; TearDown resets it last, only after the splash is gone.
        m_activator.reset(new wxEventLoopActivator(&m_loop));
        // The splash tells the application it closed with a wxEVT_BUTTON event carrying
        // ID_SPLASH_SCREEN, and OnClosed counts those notices.
        wxTheApp->Bind(wxEVT_BUTTON, &SplashTest::OnClosed, this, ID_SPLASH_SCREEN);
    }
    void TearDown() override
    {
        // A splash that a test left up must be allowed and then force-closed, or the wait below
        // never ends; the weak reference turns null once the window is destroyed.
        if (splash) {
            splash->SetAllowDestroy(true);
            splash->Close(true);
        }
        PumpUntil([this] { return !splash; });
        // Unbound before the fixture goes away, so a later notice cannot reach a destroyed
        // fixture.
        wxTheApp->Unbind(wxEVT_BUTTON, &SplashTest::OnClosed, this, ID_SPLASH_SCREEN);
        m_activator.reset();
    }

    void Show(int milliseconds)
    {
        wxImage image(64, 48);
        image.SetRGB(wxRect(0, 0, 64, 48), 30, 60, 120);
        // wxSPLASH_TIMEOUT starts the display timer with the given time; the id must be
        // ID_SPLASH_SCREEN for the closing notice to match the Bind filter.
        splash = new wxSplashScreenEx(wxBitmap(image), wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT,
                                      milliseconds, nullptr, ID_SPLASH_SCREEN);
        lumenade_test::PumpPending();
    }

    // What the display timer does when it runs out.
    void ExpireTimer()
    {
        // A timer event built from a local timer that is never started is handed straight to the
        // splash, so the test decides when the time runs out.
        wxTimer timer(splash.get(), 9999);
        wxTimerEvent event(timer);
        splash->ProcessWindowEvent(event);
    }

    // Both are needed: a closing notice, and the window either hidden or already destroyed.
    bool Closed() const { return closedNotices > 0 && (!splash || !splash->IsShown()); }

    wxWeakRef<wxSplashScreenEx> splash;
    int closedNotices = 0;

private:
    void OnClosed(wxCommandEvent&) { ++closedNotices; }

    wxGUIEventLoop m_loop;
    std::unique_ptr<wxEventLoopActivator> m_activator;
};

// Long enough never to run out during a test: the tests expire it themselves.
constexpr int kLongTime = 600000;

// Expiry alone leaves it shown; allowing it afterwards closes it at once, before any pumping, with
// exactly one notice.
TEST_F(SplashTest, TimeOverButNotAllowedStaysUntilAllowed)
{
    Show(kLongTime);
    ExpireTimer();
    EXPECT_TRUE(splash->HasTimerExpired());
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(closedNotices, 0);

    splash->SetAllowDestroy(true);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(closedNotices, 1);
    EXPECT_TRUE(PumpUntil([this] { return !splash; }));
}

// Here the order is reversed: it is allowed first and closes only when the timer expires.
TEST_F(SplashTest, AllowedBeforeTheTimeIsOverStaysUntilTheTimer)
{
    Show(kLongTime);
    splash->SetAllowDestroy(true);
    // It must stay: nothing is awaited.
    PumpEvents();
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(closedNotices, 0);

    ExpireTimer();
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(PumpUntil([this] { return !splash; }));
}

TEST_F(SplashTest, CloseThatMayBeVetoedLeavesItUpButAForcedCloseDoesNot)
{
    Show(kLongTime);
    // Close(false) returns false because the splash vetoes a close that may be refused.
    EXPECT_FALSE(splash->Close(false));
    // It must stay: nothing is awaited.
    PumpEvents();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(closedNotices, 0);

    splash->Close(true);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(closedNotices, 1);
    EXPECT_TRUE(PumpUntil([this] { return !splash; }));
}

// A left click on the inner splash window closes it without SetAllowDestroy being called.
TEST_F(SplashTest, ClickOnItClosesItBeforeItIsAllowed)
{
    Show(kLongTime);
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(splash->GetSplashWindow());
    splash->GetSplashWindow()->ProcessWindowEvent(click);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(closedNotices, 1);
    EXPECT_TRUE(PumpUntil([this] { return !splash; }));
}

TEST_F(SplashTest, RealDisplayTimerReachesTheSplash)
{
    // A 20 ms timer really fires under the pumped loop; the splash still waits for
    // SetAllowDestroy.
    Show(20);
    ASSERT_TRUE(PumpUntil([this] { return splash && splash->HasTimerExpired(); }));
    EXPECT_TRUE(splash->IsShown());
    splash->SetAllowDestroy(true);
    EXPECT_TRUE(PumpUntil([this] { return !splash; }));
    EXPECT_EQ(closedNotices, 1);
}

TEST_F(SplashTest, StartupSplashNeedsAReadableBitmapInTheImagesFolder)
{
    const std::string empty = lumenade_test::MakeTempDir("nosplash");
    // A folder with no images/splash.bmp gives no splash; a file that cannot be read as a bitmap
    // gives none either.
    EXPECT_EQ(CreateStartupSplash(wxString::FromUTF8(empty)), nullptr);

    const std::string broken = lumenade_test::MakeTempDir("badsplash");
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(broken + "/images")));
    ASSERT_TRUE(lumenade_test::WriteFile(broken + "/images/splash.bmp", "BM not a bitmap"));
    lumenade_test::ClearLog();
    EXPECT_EQ(CreateStartupSplash(wxString::FromUTF8(broken)), nullptr);
    EXPECT_FALSE(lumenade_test::LogContains("", wxLOG_Warning));

    // The build puts the program's own picture beside it.
    splash = CreateStartupSplash(wxString::FromUTF8(lumenade_test::BinDir()));
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->GetId(), ID_SPLASH_SCREEN);
    const wxBitmap& bitmap = splash->GetSplashWindow()->GetBitmap();
    EXPECT_GE(bitmap.GetWidth(), 300);
    EXPECT_GE(bitmap.GetHeight(), 150);
    EXPECT_TRUE(splash->IsShown());
}

}  // namespace
