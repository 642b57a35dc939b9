// The edge-aware surround of the log luminance: the window's mean where the
// window is even, the pixel itself across a strong edge.
#include "retinex/guided_surround.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using lumenade::retinex::GuidedSurround;
using lumenade::retinex::RetinexScale;

constexpr float kEdge = 0.12f;
// Where the engine's edge turns into a step of levels (see engine_tunables.h).
constexpr float kBrightFrom = 155.0f;
// How many times the noise the engine's fine windows take for no edge.
constexpr float kEdgeNoise = 2.0f;

struct Grey {
    int width, height;
    std::vector<std::uint8_t> rgb;
    std::vector<float> logTable = std::vector<float>(256);

    Grey(int w, int h) : width(w), height(h), rgb(3 * static_cast<std::size_t>(w) * h)
    {
        for (int v = 0; v < 256; ++v)
            logTable[v] = std::log(v + 12.0f);
    }
    void Set(int x, int y, int v)
    {
        std::uint8_t* px = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        px[0] = px[1] = px[2] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
    float LogAt(int x, int y) const { return logTable[rgb[3 * (static_cast<std::size_t>(y) * width + x)]]; }
    // With `noise` (in steps, the same at every level), the surround takes
    // that much grain for no edge, at the engine's kEdgeNoise.
    std::vector<float> Surround(const std::vector<RetinexScale>& scales, float brightFrom = 0,
                                float noise = 0) const
    {
        std::vector<float> out(static_cast<std::size_t>(width) * height);
        GuidedSurround surround(width, height, scales, kEdge, brightFrom);
        if (noise > 0) {
            const std::vector<float> levels(256, noise);
            surround.SetNoise(levels.data(), kEdgeNoise);
        }
        surround.Compute(rgb.data(), 3 * width, logTable.data(), out.data());
        return out;
    }
};

// Scales as the engine passes them: weights of the whole list, here summing
// to 1, so that the weighted sum is the mean surround; and the finest scale
// alone, on a plane that is not decimated.
const std::vector<std::vector<RetinexScale>> kScaleSets = {{{5, 0.5}, {20, 0.5}}, {{2, 1.0}}};

TEST(GuidedSurround, FlatPictureIsItsOwnSurround)
{
    for (const auto& scales : kScaleSets) {
        SCOPED_TRACE(scales.size());
        Grey g(61, 37);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.Set(x, y, 90);
        const std::vector<float> s = g.Surround(scales);
        for (float v : s)
            ASSERT_NEAR(v, g.LogAt(0, 0), 1e-4);
    }
}

// A dark bar across a bright field: right next to the bar both sides keep
// their own level, where a Gaussian surround of sigma 5 would be half-way.
TEST(GuidedSurround, StrongEdgeIsFollowedOnBothSides)
{
    for (const auto& scales : kScaleSets) {
        SCOPED_TRACE(scales.size());
        Grey g(160, 64);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.Set(x, y, x >= 70 && x < 90 ? 25 : 210);
        const std::vector<float> s = g.Surround(scales);
        const float bright = g.LogAt(0, 0), dark = g.LogAt(80, 0);
        const float step = bright - dark;
        for (int y = 0; y < g.height; y += 9)
            for (int x : {66, 68, 69, 70, 71, 73, 86, 88, 89, 90, 91, 93}) {
                SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
                EXPECT_LT(std::abs(s[static_cast<std::size_t>(y) * g.width + x] - g.LogAt(x, y)), 0.1f * step);
            }
    }
}

// Low texture well below the edge level is averaged away, as by a Gaussian:
// in the middle tones, and in the bright ones where the edge is a step of
// levels.
TEST(GuidedSurround, FaintTextureIsSmoothed)
{
    for (int level : {100, 225}) {
        SCOPED_TRACE(level);
        Grey g(128, 96);
        std::mt19937 rng(3);
        std::normal_distribution<double> noise(0.0, 3.0);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.Set(x, y, static_cast<int>(std::lround(level + 4 * std::sin(x * 0.8) + noise(rng))));
        const std::vector<float> s = g.Surround(kScaleSets[0], kBrightFrom);
        double in = 0, out = 0, mean = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                mean += g.LogAt(x, y);
        mean /= g.width * g.height;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                in += std::pow(g.LogAt(x, y) - mean, 2);
                out += std::pow(s[static_cast<std::size_t>(y) * g.width + x] - mean, 2);
            }
        EXPECT_LT(out, 0.05 * in);
    }
}

// A bright sky over a ridge 60 levels darker is a small step in the log
// (0.25 to 0.3); with the edge in proportion to the level, the sky's
// surround right above the ridge sank by a fifth of the step towards it, and
// the sky came out with a bright band along the ridge (next to a sun, around
// lamps). Above the level where the edge shrinks, it sinks by far less. The
// same step in proportion in the shadows, a step of few levels, is detail
// as it was.
TEST(GuidedSurround, BrightStepOfManyLevelsIsAnEdge)
{
    // How far the sky's surround next to the ridge sinks, in steps.
    auto sinking = [](int sky, int ridge, float brightFrom) {
        Grey g(160, 96);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.Set(x, y, x < 80 ? sky : ridge);
        const std::vector<float> s = g.Surround(kScaleSets[0], brightFrom);
        const float step = g.LogAt(0, 0) - g.LogAt(159, 0);
        float worst = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 70; x < 78; ++x)
                worst = std::max(worst, g.LogAt(x, y) - s[static_cast<std::size_t>(y) * g.width + x]);
        return worst / step;
    };
    const struct {
        int sky, ridge;
        bool bright;
    } cases[] = {{215, 155, true}, {240, 180, true}, {250, 190, true}, {70, 47, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sky << " over " << c.ridge);
        const float before = sinking(c.sky, c.ridge, 0), after = sinking(c.sky, c.ridge, kBrightFrom);
        EXPECT_GT(before, 0.15f);
        if (c.bright)
            EXPECT_LT(after, 0.7f * before);
        else
            EXPECT_EQ(after, before);
    }
}

// Dark grain of 5 steps at 16 is a spread of about 0.18 in the log, past the
// edge level: without the noise, the surround took every window for an edge
// and followed each pixel, grain and all, which then kept the slope of the
// light instead of the noise gate's. Told the noise, the surround smooths
// that grain as it does faint texture, and a bar far stronger than the grain
// is still followed on both sides.
TEST(GuidedSurround, GrainAsStrongAsAnEdgeIsSmoothedWhenItIsTheNoise)
{
    constexpr float kGrain = 5.0f;
    Grey g(160, 96);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, kGrain);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.Set(x, y, static_cast<int>(std::lround((x >= 110 && x < 130 ? 200 : 16) + noise(rng))));
    // The grain left in the surround over the dark field's, about its mean.
    auto kept = [&](const std::vector<float>& s) {
        double mean = 0, count = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < 90; ++x, ++count)
                mean += g.LogAt(x, y);
        mean /= count;
        double in = 0, out = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < 90; ++x) {
                in += std::pow(g.LogAt(x, y) - mean, 2);
                out += std::pow(s[static_cast<std::size_t>(y) * g.width + x] - mean, 2);
            }
        return out / in;
    };
    const std::vector<float> plain = g.Surround(kScaleSets[0]), told = g.Surround(kScaleSets[0], 0, kGrain);
    EXPECT_GT(kept(plain), 0.3);
    EXPECT_LT(kept(told), 0.1);
    // The bar: its middle and the field right beside it keep their own
    // levels down each column (the grain aside), where a Gaussian surround
    // would be a third of the way across.
    const float step = std::log(212.0f / 28.0f);
    for (int x : {104, 106, 112, 120, 127, 134, 136}) {
        SCOPED_TRACE(testing::Message() << "x " << x);
        double own = 0, surround = 0;
        for (int y = 0; y < g.height; ++y) {
            own += g.LogAt(x, y);
            surround += told[static_cast<std::size_t>(y) * g.width + x];
        }
        EXPECT_LT(std::abs(surround - own) / g.height, 0.1f * step);
    }
}

}  // namespace

// Taking the surround a row at a time, in any order, gives what Compute
// writes, also at sizes that the planes' blocks do not divide, and with one
// scratch for surrounds of different sizes in turn.
TEST(GuidedSurround, RowsGiveWhatComputeWrites)
{
    struct Case {
        int width, height;
        std::vector<RetinexScale> scales;
    } cases[] = {
        {301, 203, {{5, 0.5}, {20, 0.5}}},
        {600, 50, {{5, 0.5}, {20, 0.5}}},
        {64, 48, {{2, 1.0}}},
        {17, 300, {{5, 0.3}, {20, 0.3}, {60, 0.4}}},
        {300, 9, {{20, 1.0}}},
    };
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> value(0, 255);
    GuidedSurround::RowScratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", " << c.scales.size() << " scales");
        Grey g(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                g.Set(x, y, (x / 23 + y / 17) % 2 ? value(rng) : 40);
        for (std::uint8_t& b : g.rgb)
            b = static_cast<std::uint8_t>(std::clamp(b + value(rng) / 16 - 8, 0, 255));
        const std::vector<float> whole = g.Surround(c.scales);
        GuidedSurround byRows(c.width, c.height, c.scales, kEdge);
        byRows.Prepare(g.rgb.data(), 3 * c.width, g.logTable.data());
        std::vector<float> row(c.width);
        for (int y = c.height - 1; y >= 0; --y) {
            byRows.Row(y, row.data(), scratch);
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(row[x], whole[static_cast<std::size_t>(y) * c.width + x]) << "at " << x << "," << y;
        }
    }
}
