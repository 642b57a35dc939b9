// The display bitmap: a handle to the image's pixels, drawn zoomed into a
// screen bitmap only where the clip allows.
#include "docview/wx_dib.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

namespace {

TEST(wxDIB, KeepsAHandleToTheImagePixelsWithoutCopying)
{
    wxImage image(3, 2);
    image.SetRGB(2, 1, 10, 20, 30);
    wxDIB dib;
    ASSERT_TRUE(dib.CreateFromImage(image));
    EXPECT_EQ(dib.GetPixels().pixels, image.GetData());
    EXPECT_EQ(dib.GetWidth(), 3);
    EXPECT_EQ(dib.GetHeight(), 2);
    EXPECT_EQ(dib.GetPixels().stride, 9u);

    // Making it again replaces the handle; an invalid image leaves nothing to draw.
    wxImage other(5, 5);
    ASSERT_TRUE(dib.CreateFromImage(other));
    EXPECT_EQ(dib.GetPixels().pixels, other.GetData());
    EXPECT_FALSE(dib.CreateFromImage(wxImage()));
    EXPECT_FALSE(dib.HasBitmap());
    EXPECT_EQ(dib.GetPixels().pixels, nullptr);
}

TEST(DrawDIBZoomed, FillsOnlyTheZoomedImageInsideTheClip)
{
    wxImage image(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(40 * x), static_cast<unsigned char>(60 * y), 7);
    wxDIB dib;
    dib.CreateFromImage(image);

    wxBitmap target = MakeCompatibleBitmap(wxSize(30, 20));
    ASSERT_TRUE(target.IsOk());
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    const wxRect clip(0, 0, 12, 20);
    DrawDIBZoomed(target, dib, 2, 1, 3.0, 3.0, &clip);  // image at (2,1), 12x9
    const wxImage shown = target.ConvertToImage();
    struct Spot { int x, y; int ix, iy; } inside[] = {{2, 1, 0, 0}, {4, 3, 0, 0}, {5, 1, 1, 0},
                                                      {11, 9, 3, 2}, {8, 4, 2, 1}};
    for (const Spot& s : inside) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        EXPECT_EQ(shown.GetRed(s.x, s.y), image.GetRed(s.ix, s.iy));
        EXPECT_EQ(shown.GetGreen(s.x, s.y), image.GetGreen(s.ix, s.iy));
        EXPECT_EQ(shown.GetBlue(s.x, s.y), 7);
    }
    // Left of the image, beyond the clip and below the image stay white.
    for (wxPoint p : {wxPoint(1, 1), wxPoint(12, 5), wxPoint(13, 1), wxPoint(5, 10)}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(shown.GetBlue(p.x, p.y), 255);
    }

    // A factor that is not positive draws nothing.
    wxBitmap untouched = MakeCompatibleBitmap(wxSize(8, 8));
    {
        wxMemoryDC dc(untouched);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    DrawDIBZoomed(untouched, dib, 0, 0, 0.0, 1.0);
    DrawDIBZoomed(untouched, dib, 0, 0, -1.0, -1.0);
    EXPECT_EQ(untouched.ConvertToImage().GetBlue(0, 0), 255);
    EXPECT_FALSE(MakeCompatibleBitmap(wxSize(0, 5)).IsOk());
}

}  // namespace
