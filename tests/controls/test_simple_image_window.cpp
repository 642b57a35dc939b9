// The image window: centred placement, clipping of large images, no image.
#include "controls/simple_image_window.h"

#include "support/gui_test.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace {

TEST(SimpleImageWindow, ImageIsCentredWithOffsetsTruncatedTowardZero)
{
    struct Case { wxSize client; wxSize image; wxPoint origin; };
    const Case cases[] = {
        {{128, 128}, {100, 80}, {14, 24}},
        {{50, 50}, {100, 80}, {-25, -15}},
        {{128, 128}, {101, 80}, {13, 24}},
        {{50, 50}, {101, 80}, {-25, -15}},
        {{48, 38}, {50, 40}, {-1, -1}},  // a paste window: image under a 1-pixel border
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.x << "x" << c.image.y << " in " << c.client.x
                                        << "x" << c.client.y);
        EXPECT_EQ(SimpleImageWindow::ImageOrigin(c.client, c.image), c.origin);
    }
}

// Paints the window into a memory bitmap of its client size, white first.
wxImage Painted(SimpleImageWindow& window)
{
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        window.Draw(dc);
    }
    return bitmap.ConvertToImage();
}

TEST(SimpleImageWindow, DrawsTheVisiblePartAndFollowsTheImageItPointsTo)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "image window");
    // 100 x 80: left half red, right half blue, so a cut-off shows.
    wxImage image(100, 80);
    image.SetRGB(wxRect(0, 0, 50, 80), 255, 0, 0);
    image.SetRGB(wxRect(50, 0, 50, 80), 0, 0, 255);
    auto* window = new SimpleImageWindow(frame, wxID_ANY, &image, wxDefaultPosition, wxSize(50, 50));
    EXPECT_EQ(window->GetName(), "panel");
    window->SetClientSize(50, 50);

    wxImage shown = Painted(*window);
    // Origin (-25, -15): the left column shows image x = 25 (red), the right
    // column x = 74 (blue).
    EXPECT_EQ(shown.GetRed(0, 0), 255);
    EXPECT_EQ(shown.GetBlue(0, 0), 0);
    EXPECT_EQ(shown.GetBlue(49, 49), 255);
    EXPECT_EQ(shown.GetRed(24, 10), 255);
    EXPECT_EQ(shown.GetBlue(25, 10), 255);

    // A small image in the middle, background around it untouched.
    image = wxImage(10, 10);
    image.SetRGB(wxRect(0, 0, 10, 10), 0, 255, 0);
    shown = Painted(*window);
    EXPECT_EQ(shown.GetGreen(20, 20), 255);
    EXPECT_EQ(shown.GetRed(20, 20), 0);
    EXPECT_EQ(shown.GetRed(19, 19), 255);  // white outside
    EXPECT_EQ(shown.GetGreen(29, 29), 255);
    EXPECT_EQ(shown.GetBlue(30, 30), 255);

    image = wxImage();  // not valid: nothing drawn
    shown = Painted(*window);
    EXPECT_EQ(shown.GetRed(25, 25), 255);
    EXPECT_EQ(shown.GetGreen(25, 25), 255);

    auto* none = new SimpleImageWindow(frame, wxID_ANY, nullptr);
    none->SetClientSize(8, 8);
    shown = Painted(*none);
    EXPECT_EQ(shown.GetBlue(4, 4), 255);
    lumenade_test::DestroyAndWait(frame);
}

}  // namespace
