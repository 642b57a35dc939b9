// The GUI test harness itself: a window can be shown and the event loop
// pumped, and tests in one process do not reach each other.
#include "shell/app_settings.h"
#include "shell/lumenade_app.h"
#include "shell/program_settings.h"
#include "support/app_fixture.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

TEST(GuiHarness, ShowsAFrameAndAnswersAnAnnouncedMessageBox)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "harness");
    frame->Show();
    ASSERT_TRUE(lumenade_test::PumpUntilOnScreen(frame));
    EXPECT_TRUE(frame->IsShown());
    int answer = 0;
    wxTEST_DIALOG(answer = wxMessageBox("Question?", "Message", wxYES_NO, frame),
                  wxExpectModal<wxMessageDialog>(wxYES));
    EXPECT_EQ(answer, wxYES);
    lumenade_test::DestroyAndWait(frame);
}

// A fixture that ran the application leaves no event loop marked active once
// it is gone: pumping events afterwards must not reach the destroyed loop.
TEST(GuiHarness, AStoppedApplicationLeavesNoEventLoopActive)
{
    {
        struct Run : lumenade_test::AppFixture
        {
            using AppFixture::SetUp;
            using AppFixture::TearDown;
            using AppFixture::IsStarted;
            void TestBody() override {}
        } run;
        run.SetUp();
        ASSERT_TRUE(run.IsStarted());
        run.TearDown();
    }
    EXPECT_EQ(wxEventLoopBase::GetActive(), nullptr);
    // Pumping afterwards must not reach the destroyed loop: nothing to await.
    lumenade_test::PumpEvents();
}

// Tests in one process start from a clean state: the first stores a setting
// and points the environment elsewhere, the second (run right after it in the
// same process) sees neither.
class CleanStartTest : public lumenade_test::AppFixture
{
};

TEST_F(CleanStartTest, AStoredSettingAndAChangedEnvironment)
{
    App().GetSettings()->GetProgramSettings().m_BatchOutputDir = "/left/by/an/earlier/test";
    ::setenv("RETINEXHOME", "/left/by/an/earlier/test", 1);
    StopApp();
    EXPECT_NE(lumenade_test::ReadFile(lumenade::SettingsFilePath().utf8_string()).find(
                  "/left/by/an/earlier/test"),
              std::string::npos);
}

TEST_F(CleanStartTest, DoNotReachTheNextTest)
{
    EXPECT_EQ(App().GetSettings()->GetProgramSettings().m_BatchOutputDir, "");
    EXPECT_EQ(std::getenv("RETINEXHOME"), nullptr);
}
