// Quarter turns, flips, free rotation, crop, fill and paste on small RGB buffers.
#include "tools/image_geometry.h"

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace lumenade;

namespace {

using Buffer = std::vector<unsigned char>;

/// A W x H image whose every pixel is distinct: pixel (x, y) holds
/// (id, id + 100, 255 - id) with id = y * W + x + 1.
Buffer Numbered(int w, int h)
{
    // Numbered, Uniform and At all use three bytes per pixel with rows stored top to bottom, so
    // pixel (x, y) starts at byte (y * w + x) * 3.
    Buffer b(RgbBufferBytes(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int id = y * w + x + 1;
            // The size_t cast widens the row product before it is scaled by three. For example,
            // pixel (2, 1) of a 4-wide image starts at byte (1 * 4 + 2) * 3 = 18.
            unsigned char* p = &b[(static_cast<size_t>(y) * w + x) * 3];
            // The casts keep each channel modulo 256. In a 4 x 3 image, pixel (3, 2) gets id 12
            // and so holds (12, 112, 243).
            p[0] = static_cast<unsigned char>(id);
            p[1] = static_cast<unsigned char>(id + 100);
            p[2] = static_cast<unsigned char>(255 - id);
        }
    return b;
}

Buffer Uniform(int w, int h, Rgb c)
{
    Buffer b(RgbBufferBytes(w, h));
    // Steps three bytes at a time, so the buffer is assumed to hold whole pixels.
    for (size_t i = 0; i < b.size(); i += 3) {
        b[i] = c.r;
        b[i + 1] = c.g;
        b[i + 2] = c.b;
    }
    return b;
}

// Reads pixel (x, y) of a buffer that is w pixels wide. There is no bounds check, so every caller
// passes coordinates inside the image.
Rgb At(const Buffer& b, int w, int x, int y)
{
    const unsigned char* p = &b[(static_cast<size_t>(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
}

// True only when all three channels match.
bool Same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// One row of the quarter-turn table: the operation code, the label for the trace, whether width
// and height trade places, and the map from a source pixel to its destination.
struct QuarterCase
{
    int op;
    const char* name;
    bool swapsSize;
    // The mapping writes its answer through tx and ty. Each lambda leaves unnamed the dimension it
    // does not need.
    std::function<void(int x, int y, int w, int h, int& tx, int& ty)> to;
};

TEST(ImageGeometry, QuarterTurnsAndFlipsMoveEveryPixelWhereTheTableSays)
{
    // For rotate left on a 4 x 3 image, source (0, 0) lands at tx = y = 0 and ty = w - 1 - x = 3,
    // the bottom-left pixel of the 3 x 4 result.
    const QuarterCase cases[] = {
        {ROTATE_LEFT, "left", true, [](int x, int y, int w, int, int& tx, int& ty) { tx = y; ty = w - 1 - x; }},
        {ROTATE_RIGHT, "right", true, [](int x, int y, int, int h, int& tx, int& ty) { tx = h - 1 - y; ty = x; }},
        {ROTATE_HALF, "half", false, [](int x, int y, int w, int h, int& tx, int& ty) { tx = w - 1 - x; ty = h - 1 - y; }},
        {FLIP_VERTICAL, "flip", false, [](int x, int y, int, int h, int& tx, int& ty) { tx = x; ty = h - 1 - y; }},
        {MIRROR, "mirror", false, [](int x, int y, int w, int, int& tx, int& ty) { tx = w - 1 - x; ty = y; }},
    };
    const int w = 4, h = 3;  // asymmetric, so a wrong axis shows
    const Buffer src = Numbered(w, h);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelSize size = RotateFlipSize(c.op, w, h);
        EXPECT_EQ(size.width, c.swapsSize ? h : w);
        EXPECT_EQ(size.height, c.swapsSize ? w : h);
        // The destination is zero-filled, so a pixel the operation never writes cannot match a
        // numbered source pixel, whose red channel here is 1 to 12.
        Buffer dst(RgbBufferBytes(size.width, size.height), 0);
        ASSERT_TRUE(RotateFlip(c.op, src.data(), w, h, dst.data()));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int tx = 0, ty = 0;
                c.to(x, y, w, h, tx, ty);
                // Indexes the destination with its own width, which is h rather than w for the two
                // turning cases.
                EXPECT_TRUE(Same(At(dst, size.width, tx, ty), At(src, w, x, y)))
                    << "pixel " << x << "," << y << " expected at " << tx << "," << ty;
            }
    }
}

TEST(ImageGeometry, HalfTurnIsTwoRightTurnsAndFlipsUndoThemselves)
{
    const int w = 5, h = 2;
    const Buffer src = Numbered(w, h);
    Buffer once(src.size()), twice(src.size()), half(src.size());
    RotateFlip(ROTATE_RIGHT, src.data(), w, h, once.data());
    // The second turn reads the once-turned image as h wide and w high, because the first turn
    // swapped its sides. The byte count is the same either way.
    RotateFlip(ROTATE_RIGHT, once.data(), h, w, twice.data());
    RotateFlip(ROTATE_HALF, src.data(), w, h, half.data());
    EXPECT_EQ(twice, half);
    for (int op : {FLIP_VERTICAL, MIRROR}) {
        SCOPED_TRACE(op);
        Buffer a(src.size()), b(src.size());
        RotateFlip(op, src.data(), w, h, a.data());
        // Checks that the flip changed something, so the round trip below cannot pass merely
        // because the operation did nothing.
        EXPECT_NE(a, src);
        RotateFlip(op, a.data(), w, h, b.data());
        EXPECT_EQ(b, src);
    }
}

TEST(ImageGeometry, OtherCodesWriteNothing)
{
    const Buffer src = Numbered(2, 2);
    Buffer dst(src.size(), 7);
    // ROTATE_BY_ANGLE counts as an unknown code here: RotateFlip must refuse it, and
    // RotateFlipSize must report zero width.
    for (int op : {-1, static_cast<int>(ROTATE_BY_ANGLE), 6}) {
        EXPECT_FALSE(RotateFlip(op, src.data(), 2, 2, dst.data()));
        EXPECT_EQ(RotateFlipSize(op, 2, 2).width, 0);
    }
    // Every byte still holding 7 shows that the refused calls wrote nothing into dst.
    EXPECT_EQ(dst, Buffer(src.size(), 7));
}

TEST(ImageGeometry, RotationByRightAnglesMatchesTheQuarterTurns)
{
    // Positive angles turn counter-clockwise, like "Rotate left".
    const struct { double angle; int op; } cases[] = {
        {M_PI / 2, ROTATE_LEFT}, {-M_PI / 2, ROTATE_RIGHT}, {M_PI, ROTATE_HALF}, {3 * M_PI / 2, ROTATE_RIGHT},
    };
    const int w = 4, h = 3;
    const Buffer src = Numbered(w, h);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        // For right angles the bounding size must equal the quarter-turn size exactly, so the
        // trigonometry may not round up to an extra pixel.
        const PixelSize size = RotatedBoundingSize(c.angle, w, h);
        const PixelSize quarter = RotateFlipSize(c.op, w, h);
        ASSERT_EQ(size.width, quarter.width);
        ASSERT_EQ(size.height, quarter.height);
        Buffer rotated(RgbBufferBytes(size.width, size.height));
        Buffer expected(rotated.size());
        // White is the colour for uncovered pixels. At right angles no such pixel may remain,
        // because the result must match the quarter turn byte for byte.
        RotateByAngle(c.angle, src.data(), w, h, rotated.data(), {255, 255, 255});
        RotateFlip(c.op, src.data(), w, h, expected.data());
        EXPECT_EQ(rotated, expected);
    }
    Buffer same(src.size());
    // A zero angle keeps the size and must copy the image unchanged.
    ASSERT_EQ(RotatedBoundingSize(0.0, w, h).width, w);
    RotateByAngle(0.0, src.data(), w, h, same.data(), {255, 255, 255});
    EXPECT_EQ(same, src);
}

TEST(ImageGeometry, SmallAngleGrowsTheImageAndFillsTheCornersWithBlank)
{
    const int w = 40, h = 20;
    const Rgb grey{90, 90, 90};
    const Buffer src = Uniform(w, h, grey);
    // With a = 0.2, 39 cos a is about 38.22 and 19 sin a is about 3.77. Their sum 41.99 floors to
    // 41, plus one gives a width of 42.
    const PixelSize size = RotatedBoundingSize(0.2, w, h);
    EXPECT_GT(size.width, w);
    EXPECT_GT(size.height, h);
    // The rotated rectangle's extent: (W-1) cos a + (H-1) sin a, plus one.
    EXPECT_EQ(size.width, static_cast<int>(std::floor(39 * std::cos(0.2) + 19 * std::sin(0.2))) + 1);
    Buffer dst(RgbBufferBytes(size.width, size.height));
    RotateByAngle(0.2, src.data(), w, h, dst.data(), {255, 255, 255});
    const Rgb white{255, 255, 255};
    EXPECT_TRUE(Same(At(dst, size.width, 0, 0), white));  // above the turned-up left edge
    // The bottom-right corner of the box also lies outside the turned rectangle, so it stays
    // blank.
    EXPECT_TRUE(Same(At(dst, size.width, size.width - 1, size.height - 1), white));
    EXPECT_TRUE(Same(At(dst, size.width, size.width / 2, size.height / 2), grey));
    // Turning counter-clockwise lifts the top-right corner: the source's
    // top-left pixel ends on the left edge, (W-1) sin a below the top.
    const int pivotRow = static_cast<int>(std::lround(39 * std::sin(0.2)));
    EXPECT_TRUE(Same(At(dst, size.width, 0, pivotRow), grey));
    EXPECT_TRUE(Same(At(dst, size.width, 0, pivotRow - 2), white));
}

TEST(ImageGeometry, CropRectanglesMustLieInsideTheImage)
{
    // A rectangle is inside only if it has positive width and height and lies within 4 x 3. The
    // last case's x + width passes the int maximum, and it must still be reported outside.
    const struct { PixelRect r; bool inside; } cases[] = {
        {{0, 0, 4, 3}, true},   {{1, 1, 3, 2}, true},  {{3, 2, 1, 1}, true},
        {{1, 0, 4, 3}, false},  {{0, 1, 4, 3}, false}, {{-1, 0, 2, 2}, false},
        {{0, -1, 2, 2}, false}, {{0, 0, 0, 2}, false}, {{0, 0, 2, 0}, false},
        {{2, 0, 2147483647, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r.x << "," << c.r.y << " " << c.r.width << "x" << c.r.height);
        EXPECT_EQ(RectInside(c.r, 4, 3), c.inside);
    }
    const Buffer src = Numbered(4, 3);
    Buffer part(RgbBufferBytes(2, 2));
    // Copies the 2 x 2 block whose corner is (2, 1), which reaches the image's last column, 3, and
    // last row, 2.
    CopyRect(src.data(), 4, 3, {2, 1, 2, 2}, part.data());
    EXPECT_TRUE(Same(At(part, 2, 0, 0), At(src, 4, 2, 1)));
    EXPECT_TRUE(Same(At(part, 2, 1, 1), At(src, 4, 3, 2)));  // last column and row
}

TEST(ImageGeometry, FillRectCoversTheLastRowAndColumnAndStaysInsideTheImage)
{
    const Rgb white{255, 255, 255};
    const struct { PixelRect r; int expectedWhite; } cases[] = {
        {{1, 1, 2, 2}, 4}, {{0, 0, 4, 3}, 12}, {{3, 2, 5, 5}, 1}, {{-2, -2, 3, 3}, 1}, {{5, 0, 2, 2}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedWhite);
        Buffer img = Numbered(4, 3);
        const Buffer before = img;
        FillRect(img.data(), 4, 3, c.r, white);
        int count = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // The unclipped test is enough, because the loop only visits pixels inside the
                // image.
                const bool inRect = x >= c.r.x && x < c.r.x + c.r.width && y >= c.r.y && y < c.r.y + c.r.height;
                if (inRect) {
                    EXPECT_TRUE(Same(At(img, 4, x, y), white));
                    ++count;
                } else {
                    EXPECT_TRUE(Same(At(img, 4, x, y), At(before, 4, x, y)));
                }
            }
        EXPECT_EQ(count, c.expectedWhite);
    }
}

TEST(ImageGeometry, PasteWritesOnlyThePartInsideTheImage)
{
    // A 100 x 100 paste at (-10, -20) into 50 x 50: pasted (10..59, 20..69)
    // lands on (0..49, 0..49).
    {
        const Buffer pasted = Numbered(100, 100);
        Buffer img = Uniform(50, 50, {1, 2, 3});
        // Every destination pixel is compared, so any gap left by the clipping would show as an
        // unchanged (1, 2, 3) pixel.
        PasteInto(img.data(), 50, 50, pasted.data(), 100, 100, -10, -20);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                ASSERT_TRUE(Same(At(img, 50, x, y), At(pasted, 100, x + 10, y + 20))) << x << "," << y;
    }
    const struct { int px, py; int changed; } cases[] = {
        {0, 0, 4},   // 2 x 2 at the corner
        {3, 2, 1},   // only its top-left pixel fits
        {-1, -1, 1}, // only its bottom-right pixel fits
        {4, 0, 0},   // right of the image
        {0, 3, 0},   // below the image
        {-2, 0, 0},  // wholly left of it
    };
    const Buffer pasted = Uniform(2, 2, {9, 9, 9});
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.px << "," << c.py);
        Buffer img = Numbered(4, 3);
        const Buffer before = img;
        PasteInto(img.data(), 4, 3, pasted.data(), 2, 2, c.px, c.py);
        int changed = 0;
        // The pasted red value 9 differs from the red of numbered pixels other than id 9. Pixel
        // (0, 2) has id 9, but no case pastes over it, so counting changed red bytes counts the
        // pasted pixels that landed.
        for (size_t i = 0; i < img.size(); i += 3)
            changed += img[i] != before[i] ? 1 : 0;
        EXPECT_EQ(changed, c.changed);
    }
}

}  // namespace
