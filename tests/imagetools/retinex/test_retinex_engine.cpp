// What the Retinex engine does to pictures: dark scenes come up with more
// spread and no clipped casts, the modes and switches do what they say, and
// odd sizes and flat pictures come through whole.
#include "retinex/retinex_engine.h"

#include "retinex_test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using lumenade::retinex::RetinexEngine;
using lumenade::retinex::RetinexMode;
using lumenade::retinex::RetinexOptions;
using lumenade::retinex::RetinexReport;
using retinex_test::Picture;

Picture Enhanced(Picture p, const RetinexOptions& options, RetinexReport* report = nullptr)
{
    RetinexReport r = RetinexEngine(options).Run(p.View());
    if (report)
        *report = r;
    return p;
}

const double kWarm[3] = {1.25, 1.0, 0.7};

TEST(RetinexEngine, DarkLowContrastSceneComesUpWithMoreSpreadAndNoClippedCast)
{
    const struct {
        const char* name;
        RetinexMode mode;
    } modes[] = {{"scenic", RetinexMode::Scenic},
                 {"portrait", RetinexMode::Portrait},
                 {"high-contrast", RetinexMode::HighContrast}};
    const double tint[3] = {1.0, 0.95, 0.9};
    const Picture dark = retinex_test::MakeScene(200, 150, 60, 8, tint);
    double meanIn, spreadIn;
    retinex_test::LumaStats(dark, meanIn, spreadIn);
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        RetinexOptions options;
        options.mode = m.mode;
        const Picture out = Enhanced(dark, options);
        double meanOut, spreadOut;
        retinex_test::LumaStats(out, meanOut, spreadOut);
        EXPECT_GT(meanOut, 1.8 * meanIn);
        EXPECT_GT(spreadOut, 1.5 * spreadIn);
        EXPECT_GE(retinex_test::LocalContrast(out), retinex_test::LocalContrast(dark));
        EXPECT_LT(retinex_test::ClippedCastShare(out), 0.01);
    }
}

TEST(RetinexEngine, GreyStaysGrey)
{
    for (bool restoration : {true, false}) {
        SCOPED_TRACE(restoration ? "colour restoration" : "no colour restoration");
        RetinexOptions options;
        options.colorRestoration = restoration;
        options.blackBalance = true;
        const Picture out = Enhanced(retinex_test::MakeGreyScene(120, 90, 70, 5), options);
        int worst = 0;
        for (std::size_t i = 0; i < out.pixels.size(); i += 3) {
            auto [lo, hi] = std::minmax({out.pixels[i], out.pixels[i + 1], out.pixels[i + 2]});
            worst = std::max(worst, hi - lo);
        }
        EXPECT_LE(worst, 1);
    }
}

TEST(RetinexEngine, PortraitIgnoresScales)
{
    const Picture in = retinex_test::MakeScene(160, 120, 80, 10, kWarm);
    RetinexOptions plain;
    plain.mode = RetinexMode::Portrait;
    RetinexOptions scaled = plain;
    scaled.scales = {{2, 1}, {400, 3}};
    EXPECT_EQ(Enhanced(in, plain).pixels, Enhanced(in, scaled).pixels);

    // Scenic mode does use them, so the comparison above can fail.
    plain.mode = scaled.mode = RetinexMode::Scenic;
    EXPECT_NE(Enhanced(in, plain).pixels, Enhanced(in, scaled).pixels);
}

TEST(RetinexEngine, EqualScalesGivenExplicitlyMatchTheDefaults)
{
    const Picture in = retinex_test::MakeScene(120, 90, 80, 10, kWarm);
    RetinexOptions defaults;
    RetinexOptions given;
    // Weights as the application writes them: only their ratios count.
    given.scales = {{5, 0.333333}, {20, 0.333333}, {240, 0.333333}};
    EXPECT_EQ(Enhanced(in, defaults).pixels, Enhanced(in, given).pixels);
}

TEST(RetinexEngine, NegativeOfAPictureGivesThePictureResult)
{
    const Picture in = retinex_test::MakeScene(100, 80, 90, 10, kWarm);
    Picture negative = in;
    for (auto& v : negative.pixels)
        v = static_cast<std::uint8_t>(255 - v);
    RetinexOptions options;
    RetinexOptions asNegative;
    asNegative.negative = true;
    EXPECT_EQ(Enhanced(in, options).pixels, Enhanced(negative, asNegative).pixels);
}

// Saturation of a large coloured area: the per-channel surround bleaches it,
// colour restoration brings it back.
TEST(RetinexEngine, ColourRestorationKeepsLargeAreasColoured)
{
    const double red[3] = {1.0, 0.62, 0.55};
    const Picture in = retinex_test::MakeScene(160, 120, 90, 20, red);
    auto redness = [](const Picture& p) { return retinex_test::ChannelMean(p, 0) / retinex_test::ChannelMean(p, 1); };
    RetinexOptions on;
    on.whiteBalance = false;
    RetinexOptions off = on;
    off.colorRestoration = false;
    const double withRestoration = redness(Enhanced(in, on));
    const double without = redness(Enhanced(in, off));
    EXPECT_GT(withRestoration, without + 0.1);
    // Dim colours lose some of their log ratio on the way up (shadow noise
    // is kept grey), but most of it stays.
    EXPECT_GT(std::log(withRestoration), 0.6 * std::log(redness(in)));
}

TEST(RetinexEngine, WhiteBalanceTakesOutPartOfAWarmCast)
{
    const Picture in = retinex_test::MakeScene(160, 120, 120, 20, kWarm);
    auto warmth = [](const Picture& p) { return retinex_test::ChannelMean(p, 0) / retinex_test::ChannelMean(p, 2); };
    RetinexOptions balanced;
    RetinexOptions unbalanced;
    unbalanced.whiteBalance = false;
    const double with = warmth(Enhanced(in, balanced));
    const double without = warmth(Enhanced(in, unbalanced));
    EXPECT_LT(with, without - 0.05);
    EXPECT_GT(with, 1.05);  // partly: a warm scene stays warm
}

TEST(RetinexEngine, PostProcessingSwitches)
{
    const Picture in = retinex_test::MakeScene(160, 120, 70, 10, kWarm);
    const Picture base = Enhanced(in, RetinexOptions{});
    double baseMean, baseSpread;
    retinex_test::LumaStats(base, baseMean, baseSpread);

    RetinexOptions gamma;
    gamma.gamma = 1.4;
    double mean, spread;
    retinex_test::LumaStats(Enhanced(in, gamma), mean, spread);
    EXPECT_GT(mean, baseMean + 5);

    RetinexOptions sharp;
    sharp.sharpen = 1.0;
    EXPECT_GT(retinex_test::LocalContrast(Enhanced(in, sharp)), 1.2 * retinex_test::LocalContrast(base));

    RetinexOptions levels;
    levels.autoLevels = true;
    const Picture leveled = Enhanced(in, levels);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        std::uint8_t least = 255, most = 0;
        for (std::size_t i = c; i < leveled.pixels.size(); i += 3) {
            least = std::min(least, leveled.pixels[i]);
            most = std::max(most, leveled.pixels[i]);
        }
        EXPECT_EQ(least, 0);
        EXPECT_EQ(most, 255);
    }

    RetinexOptions brighter;
    brighter.offset = -0.3;
    retinex_test::LumaStats(Enhanced(in, brighter), mean, spread);
    EXPECT_GT(mean, baseMean + 5);

    RetinexOptions flatter;
    flatter.gain = 100;
    retinex_test::LumaStats(Enhanced(in, flatter), mean, spread);
    EXPECT_LT(spread, baseSpread);
}

TEST(RetinexEngine, RecognisesAnAlreadyEnhancedPicture)
{
    // Full range with open shadows, as after a first run.
    RetinexReport report;
    const Picture once = Enhanced(retinex_test::MakeScene(160, 120, 70, 10, kWarm), RetinexOptions{});
    const Picture twice = Enhanced(once, RetinexOptions{}, &report);
    EXPECT_TRUE(report.priorEditingFound);

    RetinexOptions undetected;
    undetected.detectPriorEditing = false;
    const Picture full = Enhanced(once, undetected, &report);
    EXPECT_FALSE(report.priorEditingFound);
    EXPECT_NE(twice.pixels, full.pixels);

    // A dark picture is not mistaken for an edited one.
    Enhanced(retinex_test::MakeScene(160, 120, 70, 10, kWarm), RetinexOptions{}, &report);
    EXPECT_FALSE(report.priorEditingFound);
}

TEST(RetinexEngine, TinyAndFlatPicturesComeThroughWhole)
{
    const struct {
        int width, height;
        std::uint8_t value;
    } cases[] = {{1, 1, 0}, {1, 1, 255}, {2, 1, 128}, {1, 7, 40}, {33, 17, 90}, {64, 48, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " of " << int(c.value));
        Picture flat{c.width, c.height, std::vector<std::uint8_t>(3 * c.width * c.height, c.value)};
        RetinexOptions options;
        options.sharpen = 0.5;
        options.autoLevels = true;
        const Picture out = Enhanced(flat, options);
        // Flat in, flat out: no noise or edge artefacts from nothing.
        for (std::uint8_t v : out.pixels)
            ASSERT_EQ(v, out.pixels[0]);
    }
}

TEST(RetinexEngine, ReportsRisingProgressBelowOneHundred)
{
    Picture p = retinex_test::MakeScene(64, 48, 70, 10, kWarm);
    std::vector<int> seen;
    RetinexEngine(RetinexOptions{}).Run(p.View(), [&](int percent) { seen.push_back(percent); });
    ASSERT_GE(seen.size(), 5u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 0);
    EXPECT_LE(seen.back(), 99);
}

}  // namespace
