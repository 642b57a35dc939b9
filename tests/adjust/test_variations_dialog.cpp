// The variations dialog: thumbnails that fit 128 x 128, each choice written
// over the whole working image from the source, and pictures that select
// their choice when clicked.
#include "adjust/variations_dialog.h"

#include <gtest/gtest.h>
#include <wx/radiobut.h>

#include "adjust/gamma_tables.h"
#include "adjust/radio_image_window.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"

namespace {

/// The same pixels in both images.
bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

class VariationsDialogTest : public testing::Test
{
protected:
    /// A 4 x 1 source: white, mid grey, almost black and one of each colour.
    void SetUp() override
    {
        m_source.Create(4, 1);
        m_source.SetRGB(0, 0, 255, 255, 255);
        m_source.SetRGB(1, 0, 128, 128, 128);
        m_source.SetRGB(2, 0, 1, 1, 1);
        m_source.SetRGB(3, 0, 64, 128, 16);
        m_working = m_source.Copy();
        m_dialog = new VariationsDialog(nullptr, wxID_ANY, nullptr, &m_source, &m_working,
                                        "Variations");
    }
    void TearDown() override { m_dialog->Destroy(); }

    /// The user turns a variation's radio button on.
    void Choose(int index)
    {
        lumenade_test::ClickRadio(m_dialog->GetRadioButton(index));
    }

    /// The working image's pixel x as "r,g,b".
    std::string Pixel(int x) const
    {
        return std::to_string(m_working.GetRed(x, 0)) + "," +
               std::to_string(m_working.GetGreen(x, 0)) + "," +
               std::to_string(m_working.GetBlue(x, 0));
    }

    wxImage m_source;
    wxImage m_working;
    VariationsDialog* m_dialog = nullptr;
};

TEST_F(VariationsDialogTest, EachChoiceStartsAgainFromTheSource)
{
    EXPECT_EQ(m_dialog->GetName(), "dialogBox");
    EXPECT_TRUE(m_dialog->GetRadioButton(0)->GetValue()) << "Original at start";
    EXPECT_EQ(m_dialog->GetRadioButton(2)->GetLabel(), "Darker");

    Choose(2);  // Darker
    EXPECT_EQ(Pixel(0), "254,254,254");
    EXPECT_EQ(Pixel(1), "107,107,107");
    Choose(1);  // Lighter
    EXPECT_EQ(Pixel(0), "255,255,255");
    EXPECT_EQ(Pixel(2), "2,2,2");
    Choose(3);  // More Red, from the source: not on top of Lighter
    EXPECT_EQ(Pixel(1), "143,128,128");
    EXPECT_EQ(Pixel(2), "2,1,1");
    Choose(5);  // More Blue
    EXPECT_EQ(Pixel(3), "64,128,25");
    Choose(0);
    EXPECT_TRUE(SamePixels(m_working, m_source));
    EXPECT_FALSE(m_dialog->GetRadioButton(5)->GetValue());
}

TEST_F(VariationsDialogTest, TheWorkingImagesSharedPixelsChangeInPlace)
{
    // The views show a copy sharing the working image's pixels.
    const wxImage shown = m_working;
    Choose(4);  // More Green
    EXPECT_EQ(shown.GetGreen(1, 0), 143);
    EXPECT_EQ(shown.GetRed(1, 0), 128);
}

TEST_F(VariationsDialogTest, AChoiceAfterTheDialogWasHiddenWritesNothing)
{
    m_dialog->Show();
    Choose(1);
    EXPECT_EQ(Pixel(2), "2,2,2");
    m_dialog->Hide();  // the end of the modal run
    Choose(2);
    EXPECT_EQ(Pixel(2), "2,2,2");
}

TEST_F(VariationsDialogTest, APictureSelectsItsChoiceOnALeftButtonRelease)
{
    RadioImageWindow* picture = m_dialog->GetImageWindow(2);
    EXPECT_EQ(picture->GetRadioButton(), m_dialog->GetRadioButton(2));
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION}) {
        wxMouseEvent mouse(type);
        mouse.SetEventObject(picture);
        picture->HandleWindowEvent(mouse);
    }
    EXPECT_TRUE(SamePixels(m_working, m_source)) << "nothing chosen yet";
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetEventObject(picture);
    picture->HandleWindowEvent(release);
    EXPECT_TRUE(m_dialog->GetRadioButton(2)->GetValue());
    EXPECT_EQ(Pixel(0), "254,254,254");
}

TEST_F(VariationsDialogTest, ThumbnailsAreTheVariationsOfTheScaledSource)
{
    const wxImage& original = m_dialog->GetThumbnail(0);
    ASSERT_EQ(original.GetSize(), wxSize(128, 32));
    unsigned char darker[256];
    lumenade::MakeGammaTable(darker, 0.8);
    const wxImage& dark = m_dialog->GetThumbnail(2);
    ASSERT_EQ(dark.GetSize(), original.GetSize());
    EXPECT_EQ(dark.GetRed(0, 0), darker[original.GetRed(0, 0)]);
    EXPECT_EQ(dark.GetBlue(127, 31), darker[original.GetBlue(127, 31)]);
    EXPECT_EQ(original.GetRed(0, 0), 255) << "the thumbnail of Original is the source scaled";
}

TEST(VariationsDialogThumbnails, FitIn128SquareKeepingProportions)
{
    struct Case { wxSize source; wxSize thumbnail; };
    const Case cases[] = {
        {{1024, 512}, {128, 64}}, {{64, 32}, {128, 64}}, {{300, 301}, {127, 128}},
        {{5000, 2}, {128, 1}},  // a line of one pixel, never none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.x << "x" << c.source.y);
        wxImage source(c.source.x, c.source.y);
        wxImage working = source.Copy();
        auto* dialog = new VariationsDialog(nullptr, wxID_ANY, nullptr, &source, &working,
                                            "Variations");
        for (int i = 0; i < VariationsDialog::kVariationCount; ++i)
            EXPECT_EQ(dialog->GetThumbnail(i).GetSize(), c.thumbnail) << i;
        dialog->Destroy();
    }
}

}  // namespace
