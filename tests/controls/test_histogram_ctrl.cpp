// The histogram control's window: size, background and the stored scale.
#include "controls/histogram_ctrl.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "support/gui_test.h"

namespace {

// Checks that Create gives a 256 x 150 client area with a white background, and that the log
// counts start with every bin empty.
TEST(HistogramCtrl, CreatesA256By150WhiteAreaAndKeepsTheLogarithms)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "histogram");
    auto* histogram = new HistogramCtrl();
    ASSERT_TRUE(histogram->Create(frame, wxID_ANY));
    EXPECT_EQ(histogram->GetClientSize(), wxSize(256, 150));
    EXPECT_EQ(histogram->GetBackgroundColour(), *wxWHITE);
    EXPECT_TRUE(IsEmptyHistogramBin(histogram->GetLogCounts()[3]));

    // One bin with 100 pixels stores ln(100) ≈ 4.605, while the neighbouring bin stays empty.
    int counts[kHistogramBins] = {};
    counts[3] = 100;
    histogram->SetHistogram(counts);
    EXPECT_DOUBLE_EQ(histogram->GetLogCounts()[3], std::log(100.0));
    EXPECT_TRUE(IsEmptyHistogramBin(histogram->GetLogCounts()[4]));
    frame->Show();
    // The histogram has to be on screen so that Update actually paints it.
    ASSERT_TRUE(lumenade_test::PumpUntilOnScreen(histogram));
    histogram->Update();  // paints without trouble
    lumenade_test::DestroyAndWait(frame);
}

}  // namespace
