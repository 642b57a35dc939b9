// The statistics dialog shows the figures of the picture it was given.
#include "adjust/image_statistics_dialog.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include "adjust/dialog_texts.h"
#include "support/gui_test.h"

namespace {

using lumenade_test::StaticTexts;

// These are the same two pixels as in the statistics tests: each band shows max 255, min 0, a mean
// and spread of 127.5 and 50 percent zeros, printed with three decimals.
TEST(ImageStatisticsDialog, ShowsTheSizeAndEveryFigureOfEachBand)
{
    wxImage image(2, 1);
    image.SetRGB(0, 0, 0, 0, 0);
    image.SetRGB(1, 0, 255, 255, 255);
    auto* dialog = new ImageStatisticsDialog(nullptr, wxID_ANY, &image);
    EXPECT_EQ(dialog->GetTitle(), "Image Statistics");
    const std::vector<std::string> want = {
        "Size: 2x1, bits per band: 8, bands: 3",
        "Red", "Green", "Blue",
        "Max", "255", "255", "255",
        "Min", "0", "0", "0",
        "Mean", "127.500", "127.500", "127.500",
        "Std. Dev.", "127.500", "127.500", "127.500",
        "# of Zero Pixels", "1", "1", "1",
        "% of Zero Pixels", "50.000", "50.000", "50.000",
        "Number of Black Pixels: 1",
        "Number of White Pixels: 1",
    };
    // StaticTexts collects the dialog's texts in order: the size line, three band headers, six
    // rows of a label and three values, then the two counts.
    EXPECT_EQ(StaticTexts(dialog), want);
    dialog->Destroy();
}

TEST(ImageStatisticsDialog, APictureWithoutPixelsShowsNoMeanOrShare)
{
    const wxImage none;
    auto* dialog = new ImageStatisticsDialog(nullptr, wxID_ANY, &none);
    const std::vector<std::string> texts = StaticTexts(dialog);
    // 1 + 3 + 6 × 4 + 2 = 30 texts. Rows start at index 4, so the red mean (third row) is at 13
    // and the red share of zeros (sixth row) is at 25.
    ASSERT_EQ(texts.size(), 30u);
    EXPECT_EQ(texts[0], "Size: 0x0, bits per band: 8, bands: 3");
    EXPECT_EQ(texts[13], "-");  // mean of red
    EXPECT_EQ(texts[25], "-");  // share of zero pixels in red
    EXPECT_EQ(texts[28], "Number of Black Pixels: 0");
    dialog->Destroy();
}

}  // namespace
