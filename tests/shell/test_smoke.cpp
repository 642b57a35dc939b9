// The GUI test harness itself: a window can be shown and the event loop pumped.
#include "support/gui_test.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

TEST(GuiHarness, ShowsAFrameAndAnswersAnAnnouncedMessageBox)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "harness");
    frame->Show();
    lumenade_test::PumpEvents();
    EXPECT_TRUE(frame->IsShown());
    int answer = 0;
    wxTEST_DIALOG(answer = wxMessageBox("Question?", "Message", wxYES_NO, frame),
                  wxExpectModal<wxMessageDialog>(wxYES));
    EXPECT_EQ(answer, wxYES);
    frame->Destroy();
    lumenade_test::PumpEvents();
}
