// The multi-scale log surround, computed with its wide scales on decimated
// planes, against the plain full-resolution sum of logs of recursive
// Gaussians.
#include "retinex/log_surround.h"
#include "retinex/recursive_gaussian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using lumenade::retinex::ChannelView;
using lumenade::retinex::LogSurround;
using lumenade::retinex::RecursiveGaussian;
using lumenade::retinex::RetinexScale;

constexpr float kOffset = 12.0f;

// Hard-edged blocks of black and white, stripes with periods of 4 and 16
// pixels (which a careless decimation folds into false low-frequency
// light), a gradient and noise.
std::vector<std::uint8_t> HardPattern(int w, int h)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> noise(-20, 20);
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v;
            if (y < h / 3)
                v = ((x / 37 + y / 29) % 2) ? 250 : 5;
            else if (y < 2 * h / 3)
                v = x < w / 2 ? ((x / 2) % 2 ? 255 : 0) : ((x / 8) % 2 ? 230 : 20);
            else
                v = 40 + (200 * x) / w + noise(rng);
            p[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    return p;
}

std::vector<float> Reference(const std::vector<std::uint8_t>& channel, int w, int h,
                             const std::vector<RetinexScale>& scales)
{
    std::vector<float> sum(channel.size(), 0.0f), plane(channel.size());
    for (const auto& s : scales) {
        for (std::size_t i = 0; i < channel.size(); ++i)
            plane[i] = channel[i] + kOffset;
        // Surrounds wider than four times the picture are taken as that wide.
        RecursiveGaussian(std::min(s.sigma, 4.0 * std::max(w, h))).Blur(plane.data(), w, h, w);
        for (std::size_t i = 0; i < channel.size(); ++i)
            sum[i] += static_cast<float>(s.weight * std::log(std::max(plane[i], kOffset)));
    }
    return sum;
}

struct SurroundCase {
    const char* name;
    std::vector<RetinexScale> scales;
    int width, height;
    int widestDecimation;  // expected for the widest scale
};

TEST(LogSurround, DecimatedScalesStayCloseToFullResolution)
{
    const double third = 1.0 / 3;
    const SurroundCase cases[] = {
        {"defaults", {{5, third}, {20, third}, {240, third}}, 643, 481, 16},
        {"portrait", {{15, 0.4}, {80, 0.3}, {250, 0.3}}, 643, 481, 16},
        {"one wide scale", {{20, 1.0}}, 643, 481, 2},
        // Two full-resolution scales, two on one level, one past the
        // picture's size.
        {"custom", {{2, 0.2}, {6, 0.2}, {40, 0.2}, {50, 0.2}, {3000, 0.2}}, 643, 481, 16},
        // A sigma too small to blur: the picture itself.
        {"no blur", {{0.3, 0.5}, {8, 0.5}}, 643, 481, 1},
        // Too small a picture to decimate: the plain filter.
        {"small picture", {{5, third}, {20, third}, {240, third}}, 37, 25, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> channel = HardPattern(c.width, c.height);
        const std::vector<float> expected = Reference(channel, c.width, c.height, c.scales);
        LogSurround surround(c.width, c.height, c.scales, kOffset);
        double widest = 0;
        for (const auto& s : c.scales)
            widest = std::max(widest, s.sigma);
        EXPECT_EQ(surround.DecimationOf(widest), c.widestDecimation);
        std::vector<std::uint16_t> out(channel.size());
        surround.Compute({channel.data(), c.width, c.height, c.width, 1}, out.data());
        double worst = 0, total = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double e = std::fabs(surround.DecodeLog(out[i]) - expected[i]);
            worst = std::max(worst, e);
            total += e;
        }
        // In log units: 0.005 is half a per cent of the surround.
        EXPECT_LT(worst, 0.005);
        EXPECT_LT(total / out.size(), 0.001);
    }
}

// A channel of an interleaved picture gives what the same values as a plane
// give, and computing twice with one object gives the same result.
TEST(LogSurround, ReadsOneChannelOfInterleavedPixels)
{
    const int w = 200, h = 150;
    const std::vector<std::uint8_t> plane = HardPattern(w, h);
    std::vector<std::uint8_t> rgb(3 * plane.size(), 77);
    for (std::size_t i = 0; i < plane.size(); ++i)
        rgb[3 * i + 1] = plane[i];
    const std::vector<RetinexScale> scales = {{5, 0.5}, {40, 0.5}};
    LogSurround surround(w, h, scales, kOffset);
    std::vector<std::uint16_t> fromPlane(plane.size()), fromRgb(plane.size());
    surround.Compute({rgb.data() + 1, w, h, 3 * w, 3}, fromRgb.data());
    surround.Compute({plane.data(), w, h, w, 1}, fromPlane.data());
    for (std::size_t i = 0; i < plane.size(); ++i)
        ASSERT_EQ(fromRgb[i], fromPlane[i]) << "at " << i;
}

}  // namespace

// Taking the surround a row at a time, in any order and with the rows of
// several channels in turn, gives what Compute writes, also with scratches
// used for surrounds of different sizes in turn; where a scale has to stay at
// full resolution the surround says it cannot.
TEST(LogSurround, RowsGiveWhatComputeWrites)
{
    struct Case {
        std::vector<RetinexScale> scales;
        int width, height;
        bool decimated;
    } cases[] = {
        {{{240, 1.0}}, 640, 420, true},
        {{{240, 1.0}}, 900, 100, true},               // wider, the same levels
        {{{80, 0.4}, {240, 0.6}}, 333, 97, true},     // two levels, odd sizes
        {{{100, 0.5}, {120, 0.5}}, 401, 300, true},   // two scales on one level
        {{{240, 1.0}}, 37, 1000, true},               // narrow
        {{{5, 0.5}, {240, 0.5}}, 200, 150, false},    // a full-resolution scale
        {{{240, 1.0}}, 20, 20, false},                // too small to decimate
    };
    LogSurround::RowScratch scratch[3];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", " << c.scales.size() << " scales");
        std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(c.width) * c.height);
        const std::vector<std::uint8_t> a = HardPattern(c.width, c.height);
        for (std::size_t i = 0; i < a.size(); ++i) {
            rgb[3 * i] = a[i];
            rgb[3 * i + 1] = a[a.size() - 1 - i];
            rgb[3 * i + 2] = static_cast<std::uint8_t>(255 - a[i]);
        }
        LogSurround computed(c.width, c.height, c.scales, kOffset);
        ASSERT_EQ(computed.Decimated(), c.decimated);
        if (!c.decimated)
            continue;
        std::vector<LogSurround> byRows;
        for (int ch = 0; ch < 3; ++ch) {
            byRows.emplace_back(c.width, c.height, c.scales, kOffset);
            byRows.back().Prepare({rgb.data() + ch, c.width, c.height, 3 * c.width, 3});
        }
        std::vector<std::uint16_t> whole(a.size()), row(c.width);
        for (int ch = 0; ch < 3; ++ch) {
            computed.Compute({rgb.data() + ch, c.width, c.height, 3 * c.width, 3}, whole.data());
            // Bottom to top, so that no row relies on the one before.
            for (int y = c.height - 1; y >= 0; --y) {
                byRows[ch].Row(y, row.data(), scratch[ch]);
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(row[x], whole[static_cast<std::size_t>(y) * c.width + x])
                        << "channel " << ch << " at " << x << "," << y;
            }
        }
    }
}
