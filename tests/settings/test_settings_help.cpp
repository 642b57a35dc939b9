// The Help buttons of the Retinex, scales and program settings dialogs open
// their own pages of the help book.
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

#include "settings/lumenade_settings_dialog.h"
#include "settings/ret_scale_settings_dialog.h"
#include "settings/retinex_settings_dialog.h"
#include "shell/lumenade_app.h"
#include "shell/main_window_frame.h"
#include "shell/program_settings.h"
#include "support/app_fixture.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"
#include "tools/retinex_settings.h"

namespace {

// The fixture adds nothing of its own; App() and Frame() come from the application fixture.
class SettingsHelpTest : public lumenade_test::AppFixture
{
};

TEST_F(SettingsHelpTest, EachDialogShowsItsOwnPage)
{
    // Without a loaded help book, the Help buttons would have no page to open, so the cases below
    // are not tried.
    ASSERT_TRUE(App().IsHelpBookLoaded());
    // The lambdas capture these settings objects by reference and hand their addresses to the
    // dialogs, so both must outlive every dialog made in the loop.
    RetinexSettings retinex;
    ProgramSettings program;
    struct Case
    {
        const char* page;
        std::function<wxDialog*()> make;
    };
    // Each case pairs a dialog factory with the page path the help window's opened page must end
    // with.
    const Case cases[] = {
        {"retinex/retinex.htm",
         [&] { return new RetinexSettingsDialog(Frame(), wxID_ANY, &retinex); }},
        {"retinex/scales.htm",
         [&] { return new RetScaleSettingsDialog(Frame(), wxID_ANY, &retinex); }},
        {"settings.htm", [&] { return new LumenadeSettingsDialog(Frame(), wxID_ANY, &program); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        wxDialog* dialog = c.make();
        wxWindow* help = dialog->FindWindow(wxID_HELP);
        ASSERT_NE(help, nullptr);
        lumenade_test::ClickButton(help);
        // The help frame is looked up only after the click, and it is read anew for each case.
        wxHtmlHelpFrame* frame = App().GetHelpController()->GetFrame();
        ASSERT_NE(frame, nullptr);
        // Loading is waited for through the event loop; on a timeout, the message shows the page
        // that did open.
        EXPECT_TRUE(lumenade_test::PumpUntil([&] {
            return frame->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage().EndsWith(c.page);
        })) << frame->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
        dialog->Destroy();
    }
}

}  // namespace
