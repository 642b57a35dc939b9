// The wide surrounds' correction at strong edges: with it, each side of a
// strong edge keeps a wide surround of its own, while pictures without such
// edges are left as the plain Gaussian surround has them.
#include "retinex/recursive_gaussian.h"
#include "retinex/wide_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

using lumenade::retinex::RecursiveGaussian;
using lumenade::retinex::RetinexScale;
using lumenade::retinex::WideEdges;

constexpr float kOffset = 12.0f;
constexpr float kRange = 0.5f;

struct Grey {
    int width, height;
    std::vector<std::uint8_t> rgb;
    std::vector<float> logTable = std::vector<float>(256);

    Grey(int w, int h, const std::function<int(int, int)>& value)
        : width(w), height(h), rgb(3 * static_cast<std::size_t>(w) * h)
    {
        for (int v = 0; v < 256; ++v)
            logTable[v] = std::log(v + kOffset);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* px = &rgb[3 * (static_cast<std::size_t>(y) * w + x)];
                px[0] = px[1] = px[2] = static_cast<std::uint8_t>(std::clamp(value(x, y), 0, 255));
            }
    }
    float LogAt(int x, int y) const { return logTable[rgb[3 * (static_cast<std::size_t>(y) * width + x)]]; }
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }

    // The plain wide surround, log(G * (I + offset)), at full resolution.
    std::vector<float> Gaussian(double sigma) const
    {
        std::vector<float> plane(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < plane.size(); ++i)
            plane[i] = rgb[3 * i] + kOffset;
        RecursiveGaussian(sigma).Blur(plane.data(), width, height, width);
        for (float& v : plane)
            v = std::log(v);
        return plane;
    }
    std::vector<float> Correction(const std::vector<RetinexScale>& scales, float ownLevelBand = 0) const
    {
        WideEdges edges(width, height, scales, kRange);
        edges.SetOwnLevelBand(ownLevelBand);
        edges.Prepare(rgb.data(), 3 * width, logTable.data());
        std::vector<float> out(static_cast<std::size_t>(width) * height);
        WideEdges::RowScratch scratch;
        for (int y = 0; y < height; ++y)
            edges.Row(y, out.data() + static_cast<std::size_t>(y) * width, scratch);
        return out;
    }
};

// A dark bar across a bright field, and a bright one across a dark field, at
// full resolution and on decimated planes: up to a few sigmas from the bar,
// where the plain surround mixes in the other side by a fifth of the step or
// more, the corrected one stays within a tenth of the step of the pixel's
// own side, on both sides.
TEST(WideEdges, EachSideOfAStrongEdgeKeepsItsOwnSurround)
{
    const struct {
        int width, height, field, bar;
        double sigma;
    } cases[] = {
        {1200, 96, 200, 25, 120.0},
        {1200, 96, 30, 220, 120.0},
        {300, 40, 200, 25, 30.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, field " << c.field << ", sigma " << c.sigma);
        const int from = c.width / 2 - c.width / 8, to = c.width / 2 + c.width / 8;
        const Grey g(c.width, c.height, [&](int x, int y) {
            return (x >= from && x < to ? c.bar : c.field) + ((x * 7 + y * 13) % 5) - 2;
        });
        const std::vector<float> plain = g.Gaussian(c.sigma);
        const std::vector<float> e = g.Correction({{c.sigma, 1.0}});
        const float field = std::log(c.field + kOffset), bar = std::log(c.bar + kOffset);
        const float step = std::abs(field - bar);
        bool plainMixes = false;
        for (int y = 0; y < g.height; y += 19)
            for (int d : {2, 8, 20, 40, 60}) {
                const int reach = d * (to - from) / 100;
                for (int x : {from - 1 - reach, to + reach, from + reach, to - 1 - reach}) {
                    SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
                    const bool inBar = x >= from && x < to;
                    const float own = inBar ? bar : field;
                    const std::size_t i = g.Index(x, y);
                    EXPECT_LT(std::abs(plain[i] + e[i] - own), 0.1f * step);
                    plainMixes = plainMixes || std::abs(plain[i] - own) > 0.2f * step;
                }
            }
        EXPECT_TRUE(plainMixes);
    }
}

// Without two sides to an edge the plain surround stands, to within 3 % of
// the light: a flat picture and a gentle gradient with fine texture and
// grain; pictures of one pixel and a thin one with an edge come through with
// a finite correction.
TEST(WideEdges, PicturesWithoutStrongEdgesAreLeftAlone)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 3.0);
    const struct {
        const char* name;
        int width, height;
        std::function<int(int, int)> value;
    } cases[] = {
        {"flat", 200, 120, [](int, int) { return 90; }},
        {"gradient", 600, 200, [&](int x, int y) { return 70 + x / 10 + (y % 3) * 4 + static_cast<int>(noise(rng)); }},
        {"one pixel", 1, 1, [](int, int) { return 200; }},
        {"thin", 3, 500, [](int, int y) { return y < 250 ? 10 : 240; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Grey g(c.width, c.height, c.value);
        const std::vector<float> e = g.Correction({{240.0, 1.0}});
        if (c.width < 5) {
            for (float v : e)
                ASSERT_TRUE(std::isfinite(v));
            continue;
        }
        for (float v : e)
            ASSERT_LT(std::abs(v), 0.03f);
    }
}

// A cloud brighter than its sky by less than twice the range in log
// luminance (0.6 and 0.74), whose light a bilateral surround of the range
// still mixes into the sky's: the band that the plain surround draws on the
// sky toward the cloud, and on the cloud toward the sky, is at most half as
// strong in the corrected surround, from the edge out to most of the sky's
// width.
TEST(WideEdges, ACloudModeratelyBrighterThanItsSkyDrawsAWeakerBand)
{
    for (int cloud : {200, 230}) {
        SCOPED_TRACE(testing::Message() << "cloud " << cloud);
        const int width = 1800, height = 120, from = 600, to = 1200;
        const Grey g(width, height, [&](int x, int y) {
            return (x >= from && x < to ? cloud : 110) + ((x * 7 + y * 13) % 5) - 2;
        });
        const std::vector<float> plain = g.Gaussian(240.0);
        const std::vector<float> e = g.Correction({{240.0, 1.0}});
        for (int side : {-1, 1}) {
            SCOPED_TRACE(side < 0 ? "sky" : "cloud");
            float plainLeast = 1e9f, plainMost = -1e9f, least = 1e9f, most = -1e9f;
            for (int d : {2, 10, 40, 100, 200, 300, 450, 590}) {
                const int x = side < 0 ? from - 1 - d : from + d / 2;
                const std::size_t i = g.Index(x, height / 2);
                plainLeast = std::min(plainLeast, plain[i]);
                plainMost = std::max(plainMost, plain[i]);
                least = std::min(least, plain[i] + e[i]);
                most = std::max(most, plain[i] + e[i]);
            }
            EXPECT_LT(most - least, 0.5f * (plainMost - plainLeast));
        }
    }
}

// A dark post or bar in a bright flat field, a fog, its edges off the
// small plane's grid: the plane's samples that straddle an edge lie at a
// level that neither side has, and their band, taken by every pixel around
// them, darkened the field's corrected surround right next to the bar by up
// to a ninth of the step (the field then came out with a band of light along
// the bar). Within a few pixels of the bar the field keeps its own surround
// to within 3 % of the step, on both sides of the bar.
TEST(WideEdges, AFieldNextToADarkBarKeepsItsOwnSurroundRightUpToIt)
{
    const struct {
        int bar, field, dark;
    } cases[] = {
        {20, 175, 50}, {20, 200, 20}, {40, 175, 50}, {40, 200, 50}, {100, 175, 20}, {100, 200, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bar " << c.bar << " wide at " << c.dark << " in " << c.field);
        const int width = 1600, height = 200, from = 803, to = from + c.bar;
        const Grey g(width, height, [&](int x, int y) {
            return (x >= from && x < to ? c.dark : c.field) + ((x * 7 + y * 13) % 5) - 2;
        });
        const std::vector<float> plain = g.Gaussian(240.0);
        const std::vector<float> e = g.Correction({{240.0, 1.0}}, 1.0f);
        const float own = std::log(c.field + kOffset), step = own - std::log(c.dark + kOffset);
        for (int y : {height / 4, height / 2})
            for (int d : {1, 2, 4, 8})
                for (int x : {from - 1 - d, to + d}) {
                    SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
                    const std::size_t i = g.Index(x, y);
                    EXPECT_LT(std::abs(plain[i] + e[i] - own), 0.03f * step);
                }
    }
}

}  // namespace
