// The statistics of a picture against a plain per-pixel reference, on small
// hand-built pictures and on a random one split into parts.
#include "adjust/image_statistics.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using lumenade::ComputeImageStatistics;
using lumenade::ImageStatistics;

/// The figures computed the obvious way: running sums per pixel.
ImageStatistics Reference(const std::vector<unsigned char>& rgb)
{
    // These are population figures: the spread is the square root of the mean square minus the
    // squared mean. For the values 0 and 255 that is sqrt(32512.5 - 16256.25) = 127.5.
    ImageStatistics s;
    s.pixelCount = static_cast<int>(rgb.size() / 3);
    double sum[3] = {}, squares[3] = {};
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const int v[3] = {rgb[i], rgb[i + 1], rgb[i + 2]};
        // A pixel counts as black or white only when all three bands are 0 or all are 255. A
        // single band at 0 counts only toward that band's zero count.
        s.blackCount += v[0] == 0 && v[1] == 0 && v[2] == 0;
        s.whiteCount += v[0] == 255 && v[1] == 255 && v[2] == 255;
        for (int b = 0; b < 3; ++b) {
            s.zeroCount[b] += v[b] == 0;
            sum[b] += v[b];
            squares[b] += v[b] * v[b];
            // max and min start from ImageStatistics' own defaults, the same starting point the
            // tested code's result is compared against.
            s.max[b] = std::max(s.max[b], v[b]);
            s.min[b] = std::min(s.min[b], v[b]);
        }
    }
    for (int b = 0; b < 3; ++b) {
        s.mean[b] = sum[b] / s.pixelCount;
        s.stdDev[b] = std::sqrt(squares[b] / s.pixelCount - s.mean[b] * s.mean[b]);
    }
    return s;
}

void ExpectSame(const ImageStatistics& got, const ImageStatistics& want)
{
    EXPECT_EQ(got.pixelCount, want.pixelCount);
    EXPECT_EQ(got.blackCount, want.blackCount);
    EXPECT_EQ(got.whiteCount, want.whiteCount);
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(testing::Message() << "band " << b);
        EXPECT_EQ(got.max[b], want.max[b]);
        EXPECT_EQ(got.min[b], want.min[b]);
        EXPECT_EQ(got.zeroCount[b], want.zeroCount[b]);
        // Means must agree to 1e-9 but spreads only to 1e-6. This leaves room for rounding that
        // differs with the summation order, for example when the sum is split into parts.
        EXPECT_NEAR(got.mean[b], want.mean[b], 1e-9);
        EXPECT_NEAR(got.stdDev[b], want.stdDev[b], 1e-6);
    }
}

TEST(ImageStatistics, SmallPicturesMatchTheReference)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> rgb;
    };
    // The yellow pixel, 'almost black' and the last pixel of 'mixed' (255, 255, 254) are near
    // misses that must count as neither black nor white.
    const Case cases[] = {
        {"black and white", {0, 0, 0, 255, 255, 255}},
        {"yellow is neither black nor white", {255, 255, 0}},
        {"almost black", {0, 0, 1}},
        {"uniform", {17, 200, 3, 17, 200, 3, 17, 200, 3, 17, 200, 3}},
        {"mixed", {0, 10, 255, 255, 255, 255, 0, 0, 0, 128, 0, 64, 255, 255, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int pixels = static_cast<int>(c.rgb.size() / 3);
        // Each picture is passed as one row: the width is its pixel count and the height is 1.
        ExpectSame(ComputeImageStatistics(c.rgb.data(), pixels, 1), Reference(c.rgb));
    }
}

TEST(ImageStatistics, BlackAndWhiteGiveHalfOfEverything)
{
    const unsigned char rgb[] = {0, 0, 0, 255, 255, 255};
    const ImageStatistics s = ComputeImageStatistics(rgb, 2, 1);
    EXPECT_EQ(s.blackCount, 1);
    EXPECT_EQ(s.whiteCount, 1);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(s.max[b], 255);
        EXPECT_EQ(s.min[b], 0);
        // Every band holds 0 and 255, so the mean is 127.5 and each value lies 127.5 from it. One
        // zero out of two pixels is 50 percent.
        EXPECT_DOUBLE_EQ(s.mean[b], 127.5);
        EXPECT_DOUBLE_EQ(s.stdDev[b], 127.5);
        EXPECT_EQ(s.zeroCount[b], 1);
        EXPECT_DOUBLE_EQ(s.ZeroPercent(b), 50.0);
    }
}

TEST(ImageStatistics, AUniformPictureHasNoSpread)
{
    std::vector<unsigned char> rgb;
    for (int i = 0; i < 1000; ++i)
        rgb.insert(rgb.end(), {91, 255, 7});
    // 40 × 25 covers the 1000 pixels, split into 3 parts. With all values equal, the spread must
    // come out exactly 0 and not a rounding remainder.
    const ImageStatistics s = ComputeImageStatistics(rgb.data(), 40, 25, 3);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(s.stdDev[b], 0.0);
        EXPECT_EQ(s.max[b], s.min[b]);
    }
    // Green at 255 alone does not make a pixel white.
    EXPECT_EQ(s.whiteCount, 0);
}

TEST(ImageStatistics, PartsOfARandomPictureAddUpToTheWhole)
{
    // The fixed seed means every run builds the same picture.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<unsigned char> rgb(3 * 333 * 77);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // Some black and white pixels, the rest random.
        const int kind = byte(random) % 16;
        for (int b = 0; b < 3; ++b)
            rgb[i + b] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<unsigned char>(byte(random));
    }
    const ImageStatistics want = Reference(rgb);
    // The figures must not depend on the number of parts, including 0.
    for (unsigned parts : {0u, 1u, 2u, 5u}) {
        SCOPED_TRACE(testing::Message() << parts << " parts");
        ExpectSame(ComputeImageStatistics(rgb.data(), 333, 77, parts), want);
    }
}

TEST(ImageStatistics, APictureWithoutPixelsHasNoFigures)
{
    // With no pixels, the mean, spread and zero share must all be 0.
    const ImageStatistics s = ComputeImageStatistics(nullptr, 0, 0);
    EXPECT_EQ(s.pixelCount, 0);
    EXPECT_EQ(s.mean[0], 0.0);
    EXPECT_EQ(s.stdDev[1], 0.0);
    EXPECT_EQ(s.ZeroPercent(2), 0.0);
}

}  // namespace
