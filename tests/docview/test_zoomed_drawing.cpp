// Zoomed drawing without a display: the blit clipping, the scaler against a
// brute-force reference, and the auto-zoom factor.
#include "docview/zoomed_drawing.h"

#include <set>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using lumenade::BlitRect;

namespace {

// One clipping case: a source of W×H drawn at (X0,Y0) with factors xs and ys, cut to the clip
// rectangle.
struct ClipCase
{
    const char* name;
    int W, H, X0, Y0;
    double xs, ys;
    BlitRect clip;
    // expected src x, y, width, height, then dest x, y, width, height
    int sx, sy, sw, sh, dx, dy, dw, dh;
};

TEST(ClipZoomedBlit, NarrowsSourceAndDestinationToTheClip)
{
    // Tracing the reduction case: the clip starts 40 pixels right of X0 = -40, so the source
    // starts at x = 40 / 0.25 = 160 and is 60 / 0.25 = 240 wide and 50 / 0.5 = 100 high. In the 2x
    // case the clip's x = 5 gives source column 5 / 2 = 2, and its width 6 gives 3 columns.
    const ClipCase cases[] = {
        {"clip starting left of and above the drawing position is cut there",
         100, 50, 10, 20, 1.0, 1.0, {0, 0, 50, 40}, 0, 0, 40, 20, 10, 20, 40, 20},
        {"clip larger than the zoomed bitmap is cut to the zoomed size",
         10, 10, 0, 0, 2.0, 2.0, {0, 0, 100, 100}, 0, 0, 10, 10, 0, 0, 20, 20},
        {"a clip 5 pixels right of the position at 2x starts at column 2",
         10, 10, 0, 0, 2.0, 2.0, {5, 0, 6, 4}, 2, 0, 3, 2, 5, 0, 6, 4},
        {"a clip reaching beyond the right and bottom edges shortens the source only",
         10, 8, 0, 0, 1.0, 1.0, {6, 5, 10, 10}, 6, 5, 4, 3, 6, 5, 10, 8},
        {"reduction: source extents are the destination's divided by the factor",
         400, 200, -40, 0, 0.25, 0.5, {0, 0, 60, 50}, 160, 0, 240, 100, 0, 0, 60, 50},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These are both input and output: the source starts as the whole bitmap, the destination
        // at the drawing position with no size, and ClipZoomedBlit narrows all eight.
        int sx = 0, sy = 0, sw = c.W, sh = c.H, dx = c.X0, dy = c.Y0, dw = 0, dh = 0;
        lumenade::ClipZoomedBlit(c.clip, c.xs, c.ys, sx, sy, sw, sh, dx, dy, dw, dh);
        EXPECT_EQ(sx, c.sx);
        EXPECT_EQ(sy, c.sy);
        EXPECT_EQ(sw, c.sw);
        EXPECT_EQ(sh, c.sh);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
        EXPECT_EQ(dw, c.dw);
        EXPECT_EQ(dh, c.dh);
    }
}

// A source whose every pixel names its own position, so a wrong mapping shows.
struct TestImage
{
    // Red holds x and green holds y; sizes stay below 40 in every test, so both fit in a byte and
    // never equal kUntouched.
    int width, height;
    std::vector<unsigned char> rgb;
    // The product is taken in size_t so that it cannot overflow int.
    TestImage(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                p[0] = static_cast<unsigned char>(x);
                p[1] = static_cast<unsigned char>(y);
                p[2] = static_cast<unsigned char>(x * 7 + y * 13);
            }
    }
    lumenade::RgbSource Source() const
    {
        // Rows are packed here: the stride is exactly width × 3.
        return {rgb.data(), width, height, static_cast<size_t>(width) * 3};
    }
    const unsigned char* Pixel(int x, int y) const
    {
        return &rgb[(static_cast<size_t>(y) * width + x) * 3];
    }
};

// Every target byte starts with this value, so any byte that still holds it was never written.
constexpr unsigned char kUntouched = 0xA5;

// A target buffer with padded rows in either layout; Pixel() reads red,
// green and blue back whatever the layout.
struct Buffer
{
    int width, height;
    lumenade::PixelLayout layout;
    size_t bpp, stride;
    std::vector<unsigned char> bytes;
    // Xrgb32 uses 4 bytes per pixel and Rgb24 uses 3; each row gets 4 spare bytes so that a write
    // past the row's end shows.
    Buffer(int w, int h, lumenade::PixelLayout l = lumenade::PixelLayout::Rgb24)
        : width(w), height(h), layout(l),
          bpp(l == lumenade::PixelLayout::Xrgb32 ? 4 : 3),
          stride(static_cast<size_t>(w) * bpp + 4),
          bytes(stride * h, kUntouched)
    {
    }
    lumenade::RgbTarget Target() { return {bytes.data(), width, height, stride, layout}; }
    std::array<unsigned char, 3> Pixel(int x, int y) const
    {
        const unsigned char* p = &bytes[y * stride + x * bpp];
        if (layout == lumenade::PixelLayout::Rgb24)
            return {p[0], p[1], p[2]};
        // An Xrgb32 pixel is read as a native-order 32-bit word with red in bits 16–23, green in
        // bits 8–15 and blue in the low byte.
        uint32_t word;
        std::memcpy(&word, p, 4);
        if (word == 0xA5A5A5A5u)
            return {kUntouched, kUntouched, kUntouched};
        return {static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 8),
                static_cast<unsigned char>(word)};
    }
};

// The reference: each target pixel on its own, straight from the definition.
void ExpectMatchesReference(const TestImage& img, const Buffer& buf, double xs, double ys,
                            int ox, int oy, const BlitRect& area, const BlitRect& filled)
{
    // The zoomed size is truncated: a width of 100 at 1/3 gives 33.
    const long long zw = static_cast<long long>(img.width * xs);
    const long long zh = static_cast<long long>(img.height * ys);
    bool any = false;
    for (int y = 0; y < buf.height; ++y) {
        for (int x = 0; x < buf.width; ++x) {
            const bool inArea = x >= area.x && x < area.x + area.width && y >= area.y &&
                                y < area.y + area.height;
            const long long cx = x - ox, cy = y - oy;
            const bool inImage = cx >= 0 && cx < zw && cy >= 0 && cy < zh;
            const std::array<unsigned char, 3> got = buf.Pixel(x, y);
            if (inArea && inImage) {
                any = true;
                // The source pixel is the truncated quotient; the clamp keeps a quotient that
                // rounds up to the width or height on the last pixel.
                int ix = static_cast<int>(cx / xs), iy = static_cast<int>(cy / ys);
                if (ix >= img.width) ix = img.width - 1;
                if (iy >= img.height) iy = img.height - 1;
                const unsigned char* want = img.Pixel(ix, iy);
                ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2])
                    << "target (" << x << "," << y << ") shows (" << int(got[0]) << ","
                    << int(got[1]) << "), expected image pixel (" << ix << "," << iy << ")";
                // Every pixel that was written must lie inside the rectangle the scaler reported
                // as filled.
                ASSERT_TRUE(x >= filled.x && x < filled.x + filled.width && y >= filled.y &&
                            y < filled.y + filled.height);
            } else {
                // Pixels outside the area, or outside the zoomed image, must keep the fill byte.
                ASSERT_TRUE(got[0] == kUntouched && got[1] == kUntouched &&
                            got[2] == kUntouched)
                    << "target (" << x << "," << y << ") outside the zoomed image was written";
            }
        }
        // Row padding is never written.
        ASSERT_EQ(buf.bytes[y * buf.stride + buf.width * buf.bpp], kUntouched);
    }
    // If no pixel should have been drawn, the reported fill must be empty.
    if (!any) {
        EXPECT_EQ(filled.width, 0);
    }
}

TEST(ScaleZoomedRegion, MatchesBruteForceOverRandomSizesZoomsAndOrigins)
{
    // A fixed seed makes each round reproducible from the round number in the trace.
    std::mt19937 rng(20261215);
    const double fixedZooms[] = {0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1.0, 2.0, 4.0, 8.0, 1.5};
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + static_cast<int>(rng() % 40);
        const int h = 1 + static_cast<int>(rng() % 40);
        double xs, ys;
        // Even rounds use the usual zoom steps; odd rounds draw random factors, and when round % 4
        // is 1, ys stays equal to xs.
        if (round % 2 == 0) {
            xs = ys = fixedZooms[rng() % 10];
        } else {
            std::uniform_real_distribution<double> d(0.05, 9.0);
            xs = d(rng);
            ys = (round % 4 == 1) ? xs : d(rng);
        }
        const int bw = 1 + static_cast<int>(rng() % 60);
        const int bh = 1 + static_cast<int>(rng() % 60);
        // Origins range from -80 to 39, so the image often begins above or left of the buffer.
        const int ox = static_cast<int>(rng() % 120) - 80;
        const int oy = static_cast<int>(rng() % 120) - 80;
        // The area may start at -10 and may have no width or height.
        BlitRect area{static_cast<int>(rng() % 30) - 10, static_cast<int>(rng() % 30) - 10,
                      static_cast<int>(rng() % 80), static_cast<int>(rng() % 80)};
        if (round % 5 == 0)
            area = {0, 0, bw, bh};
        SCOPED_TRACE(testing::Message() << "round " << round << ": image " << w << "x" << h
                                        << " zoom " << xs << "," << ys << " origin " << ox
                                        << "," << oy << " buffer " << bw << "x" << bh
                                        << (round % 3 == 0 ? " xrgb32" : " rgb24"));
        TestImage img(w, h);
        const auto layout =
            round % 3 == 0 ? lumenade::PixelLayout::Xrgb32 : lumenade::PixelLayout::Rgb24;
        Buffer buf(bw, bh, layout);
        const BlitRect filled =
            lumenade::ScaleZoomedRegion(img.Source(), xs, ys, ox, oy, area, buf.Target());
        ExpectMatchesReference(img, buf, xs, ys, ox, oy, area, filled);
        if (HasFatalFailure())
            return;
        // Split into bands of rows filled by several threads: the same pixels.
        const unsigned bands = 2 + round % 4;
        SCOPED_TRACE(testing::Message() << bands << " bands");
        Buffer banded(bw, bh, layout);
        const BlitRect bandedFilled = lumenade::ScaleZoomedRegionBanded(
            img.Source(), xs, ys, ox, oy, area, banded.Target(), bands, 1);
        ExpectMatchesReference(img, banded, xs, ys, ox, oy, area, bandedFilled);
        if (HasFatalFailure())
            return;
        // Only the filled areas are compared; the rectangles themselves may differ.
        EXPECT_EQ(bandedFilled.width * bandedFilled.height, filled.width * filled.height);
    }
}

TEST(ScaleZoomedRegion, ScrolledOriginAt800PercentIsNotShifted)
{
    // Scrolled 13 pixels into an 8x zoom: client columns 0..2 still show the
    // rest of image column 1, and column 2 begins at client column 3.
    TestImage img(6, 2);
    for (auto layout : {lumenade::PixelLayout::Rgb24, lumenade::PixelLayout::Xrgb32}) {
        Buffer buf(20, 4, layout);
        lumenade::ScaleZoomedRegion(img.Source(), 8.0, 8.0, -13, 0, {0, 0, 20, 4},
                                    buf.Target());
        // Column x shows image column (x + 13) / 8, truncated: x = 0..2 gives 13..15, so column 1;
        // x = 3 gives 16, so column 2; x = 11 gives 24, so column 3.
        const int expectedColumn[] = {1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3};
        for (int x = 0; x < 12; ++x) {
            SCOPED_TRACE(x);
            EXPECT_EQ(buf.Pixel(x, 0)[0], expectedColumn[x]);
        }
    }
}

TEST(ScaleZoomedRegion, DrawsNothingForDegenerateInput)
{
    TestImage img(4, 4);
    struct Case { const char* name; double xs, ys; BlitRect area; } cases[] = {
        {"zero factor", 0.0, 1.0, {0, 0, 8, 8}},
        {"negative factor", -2.0, -2.0, {0, 0, 8, 8}},
        {"NaN factor", std::numeric_limits<double>::quiet_NaN(), 1.0, {0, 0, 8, 8}},
        {"empty area", 1.0, 1.0, {0, 0, 0, 8}},
        {"area beside the image", 1.0, 1.0, {5, 0, 3, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer buf(8, 8);
        const BlitRect filled =
            lumenade::ScaleZoomedRegion(img.Source(), c.xs, c.ys, 0, 0, c.area, buf.Target());
        EXPECT_EQ(filled.width * filled.height, 0);
        // Every byte, row padding included, must still hold the fill byte.
        for (unsigned char b : buf.bytes)
            ASSERT_EQ(b, kUntouched);
    }
}

TEST(AutoZoomFactor, FitsTheImageUpToTheMaximum)
{
    // The factor is the smaller of cw/iw and ch/ih, capped at max / 100 only when max is positive:
    // 500/2000 = 0.25 beats 500/1000 = 0.5, and with no cap 500/100 and 500/50 give 5.0. A
    // negative client size or an image without pixels gives 0.
    struct Case { const char* name; int cw, ch, iw, ih; long max; double factor; } cases[] = {
        {"wide image, smaller factor wins", 500, 500, 2000, 1000, 100, 0.25},
        {"small image limited to 100%", 500, 500, 100, 50, 100, 1.0},
        {"no maximum enlarges", 500, 500, 100, 50, 0, 5.0},
        {"negative maximum is no maximum", 500, 500, 100, 50, -1, 5.0},
        {"maximum of 50%", 500, 500, 100, 50, 50, 0.5},
        {"no lower limit", 100, 100, 40000, 20000, 100, 0.0025},
        {"negative client size counts as 0", -5, 300, 100, 100, 100, 0.0},
        {"image without pixels", 500, 500, 0, 0, 100, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(lumenade::AutoZoomFactor(c.cw, c.ch, c.iw, c.ih, c.max), c.factor);
    }
}

TEST(CanvasToImageClamped, TruncatesAndClampsIntoTheImage)
{
    // The canvas position is divided by the zoom, truncated and clamped to 0..size−1: 7/8 gives 0,
    // 10 ÷ (1/3) gives 30, 500 clamps to 99 and −3 clamps to 0.
    EXPECT_EQ(lumenade::CanvasToImageClamped(7, 8.0, 10), 0);
    EXPECT_EQ(lumenade::CanvasToImageClamped(8, 8.0, 10), 1);
    EXPECT_EQ(lumenade::CanvasToImageClamped(10, 1.0 / 3, 100), 30);
    EXPECT_EQ(lumenade::CanvasToImageClamped(500, 1.0, 100), 99);
    EXPECT_EQ(lumenade::CanvasToImageClamped(-3, 1.0, 100), 0);
    EXPECT_EQ(lumenade::ZoomedExtent(100, 1.0 / 3), 33);
    EXPECT_EQ(lumenade::ZoomedExtent(100, 0.0), 0);
}

// The positions a preview writes are exactly those the scaler reads: over
// random sizes, zooms and origins, the columns and rows named by the pixels a
// fill shows.
TEST(ShownImagePositions, AreTheColumnsAndRowsAFillShows)
{
    // A different fixed seed from the scaler test, so these rounds are reproducible too.
    std::mt19937 rng(20261216);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + static_cast<int>(rng() % 40);
        const int h = 1 + static_cast<int>(rng() % 40);
        std::uniform_real_distribution<double> zoom(0.05, 9.0);
        // Every third round uses a zoom of exactly 1; even rounds keep ys equal to xs.
        const double xs = round % 3 == 0 ? 1.0 : zoom(rng);
        const double ys = round % 2 == 0 ? xs : zoom(rng);
        const int bw = 1 + static_cast<int>(rng() % 60);
        const int bh = 1 + static_cast<int>(rng() % 60);
        const int ox = static_cast<int>(rng() % 120) - 80;
        const int oy = static_cast<int>(rng() % 120) - 80;
        SCOPED_TRACE(testing::Message() << "round " << round << ": image " << w << "x" << h
                                        << " zoom " << xs << "," << ys << " origin " << ox
                                        << "," << oy << " client " << bw << "x" << bh);
        TestImage img(w, h);
        Buffer buf(bw, bh);
        lumenade::ScaleZoomedRegion(img.Source(), xs, ys, ox, oy, {0, 0, bw, bh}, buf.Target());
        std::set<int> columns, rows;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const std::array<unsigned char, 3> p = buf.Pixel(x, y);
                // Red and green come from x and y, which stay below 40, so an untouched byte there
                // means the pixel was never written.
                if (p[2] == kUntouched && p[0] == kUntouched)
                    continue;
                columns.insert(p[0]);  // the test image's red is x, green y
                rows.insert(p[1]);
            }
        const std::vector<int> shownColumns = lumenade::ShownImagePositions(w, xs, ox, bw);
        const std::vector<int> shownRows = lumenade::ShownImagePositions(h, ys, oy, bh);
        // If either axis shows nothing, nothing was drawn.
        if (shownColumns.empty() || shownRows.empty()) {
            // Out of view along one axis: no crossing, nothing shown.
            EXPECT_TRUE(columns.empty());
            continue;
        }
        // The returned positions must equal the sorted set of values seen, so they come in
        // ascending order and without repeats.
        EXPECT_EQ(shownColumns, std::vector<int>(columns.begin(), columns.end()));
        EXPECT_EQ(shownRows, std::vector<int>(rows.begin(), rows.end()));
        if (HasFailure())
            return;
    }
    // A zoom of zero shows no positions.
    EXPECT_TRUE(lumenade::ShownImagePositions(10, 0.0, 0, 10).empty());
}

}  // namespace
