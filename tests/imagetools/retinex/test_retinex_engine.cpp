// What the Retinex engine does to pictures: dark scenes come up with more
// spread and no clipped casts, the modes and switches do what they say, and
// odd sizes and flat pictures come through whole. Looked at closely: grain
// is not amplified, strong edges get no bands of light, near-white keeps its
// hue and deep shadows stay deep, after one run and after a second.
#include "retinex/retinex_engine.h"
#include "retinex/retinex_options.h"

#include "retinex_test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// The darkest fifth of the input's pixels: their mean luminance in `out`.
double DarkFifthMean(const Picture& in, const Picture& out)
{
    std::vector<std::pair<double, double>> lumas;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            lumas.emplace_back(retinex_test::LumaAt(in, x, y), retinex_test::LumaAt(out, x, y));
    const std::size_t fifth = lumas.size() / 5;
    std::nth_element(lumas.begin(), lumas.begin() + fifth, lumas.end());
    double sum = 0;
    for (std::size_t k = 0; k < fifth; ++k)
        sum += lumas[k].second;
    return sum / fifth;
}

// A grey picture of the levels `level(x, y)` gives, each with half a step
// of noise either way (the same for a seed) and rounded to a byte.
template <typename Level>
Picture GreyPicture(int width, int height, unsigned seed, Level level)
{
    Picture p{width, height, std::vector<std::uint8_t>(3 * static_cast<std::size_t>(width) * height)};
    std::mt19937 noise(seed);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double v = level(x, y);
            const auto byte = static_cast<std::uint8_t>(std::clamp(std::lround(v + jitter(noise)), 0L, 255L));
            std::uint8_t* px = &p.pixels[3 * (static_cast<std::size_t>(y) * width + x)];
            px[0] = px[1] = px[2] = byte;
        }
    return p;
}

// Textured dark foliage (the lower part, at `dark`) under a bright, faintly
// textured sky (at `bright`): a high-contrast scene.
Picture FoliageUnderSky(int width, int height, double dark, double bright)
{
    return GreyPicture(width, height, 5, [&](int x, int y) {
        const bool sky = y < height * 0.55 + 6 * std::sin(x * 0.1);
        const double leaves = 1.0 + 0.4 * std::sin(x * 0.8) * std::sin(y * 0.6) + 0.2 * std::sin(x * 0.23 + y * 0.17);
        return sky ? bright * (1.0 + 0.03 * std::sin(x * 0.3) * std::sin(y * 0.2)) : dark * leaves;
    });
}

// Fine leaves of a few steps (at 60) under a bright sky, both with grain of
// a step: texture a core or two above the grain, where the noise gate's
// knee hands it over to the detail gain.
Picture GrainyFineLeavesUnderSky(int width, int height)
{
    Picture p{width, height, std::vector<std::uint8_t>(3 * static_cast<std::size_t>(width) * height)};
    std::mt19937 noise(5);
    std::normal_distribution<double> grain(0.0, 1.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool sky = y < height * 0.55 + 6 * std::sin(x * 0.1);
            const double leaves =
                60 * (1.0 + 0.2 * std::sin(x * 0.8) * std::sin(y * 0.6) + 0.1 * std::sin(x * 0.23 + y * 0.17));
            const double v = (sky ? 190 * (1.0 + 0.03 * std::sin(x * 0.3) * std::sin(y * 0.2)) : leaves) + grain(noise);
            const auto byte = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            std::uint8_t* px = &p.pixels[3 * (static_cast<std::size_t>(y) * width + x)];
            px[0] = px[1] = px[2] = byte;
        }
    return p;
}

// Shaded rock (at `dark`, textured) cut by thin black crevices (about 2 % of
// it, at 2), under a bright sky (at `bright`).
Picture CrevicedRockUnderSky(int width, int height, double dark, double bright)
{
    return GreyPicture(width, height, 7, [&](int x, int y) {
        const bool sky = y < height * 0.4 + 8 * std::sin(x * 0.05);
        const bool crevice = std::abs(std::sin(x * 0.11 + 0.5 * std::sin(y * 0.07))) < 0.03;
        const double rock =
            dark * (1.0 + 0.25 * std::sin(x * 0.9) * std::sin(y * 0.7) + 0.15 * std::sin(x * 0.21 - y * 0.13));
        return sky ? bright * (1.0 + 0.03 * std::sin(x * 0.3) * std::sin(y * 0.2)) : crevice ? 2.0 : rock;
    });
}

// Sunlit leaves (at `lit`, strongly textured) below a shaded bank (at
// `shade`, the upper `bank` of the picture, faintly textured): most of the
// leaves' texture lies above the median, where the curve had spent less
// slope than scenic's.
Picture LitLeavesUnderABank(int width, int height, double shade, double lit, double bank)
{
    return GreyPicture(width, height, 3, [&](int x, int y) {
        const bool shaded = y < height * bank + 5 * std::sin(x * 0.07);
        const double leaves = 1.0 + 0.4 * std::sin(x * 0.8) * std::sin(y * 0.6) + 0.2 * std::sin(x * 0.23 + y * 0.17);
        return shaded ? shade * (1.0 + 0.15 * std::sin(x * 0.5) * std::sin(y * 0.4)) : lit * leaves;
    });
}

// A lit face (at `face`, finely textured) and a pale wall (at `wall`)
// above dark cloth (at `cloth`, the lower `share` of the picture, flat but
// for faint folds) with a pale collar along its top: shadows wide and flat,
// whose edges against the lit parts carry most of the picture's local
// contrast.
Picture FaceAboveDarkCloth(int width, int height, double face, double wall, double cloth, double share)
{
    return GreyPicture(width, height, 13, [&](int x, int y) {
        const double fx = (x - 0.5 * width) / (0.18 * width), fy = (y - 0.35 * height) / (0.25 * height);
        const double edge = height * (1.0 - share) + 10 * std::cos(x * 0.04);
        if (y > edge)
            return cloth * (1.0 + 0.2 * std::sin(x * 0.09 + y * 0.05));
        if (y > edge - 6)
            return 235.0;
        if (fx * fx + fy * fy < 1.0)
            return face * (1.0 + 0.08 * std::sin(x * 1.1) * std::sin(y * 0.9) + 0.05 * std::sin(x * 0.3 - y * 0.2));
        return wall * (1.0 + 0.03 * std::sin(x * 0.15) * std::sin(y * 0.11));
    });
}

// Grey ridges fading into haze: textured rock in bands from `nearest` (the
// bottom) up to `farthest`, under a pale sky (the upper fifth). A dim, soft
// scene whose shadows scenic's curve already lifts as far as its gain asks,
// and whose median the stretch leaves about at its target.
Picture HazyRidges(int width, int height, double nearest, double farthest)
{
    return GreyPicture(width, height, 9, [&](int x, int y) {
        const double top = height * 0.2 + 6 * std::sin(x * 0.04);
        if (y < top)
            return 175.0 * (1.0 + 0.02 * std::sin(x * 0.3) * std::sin(y * 0.2));
        const double depth = (y - top) / (height - top);  // 0 far, 1 near
        const int band = static_cast<int>(4 * depth + 0.3 * std::sin(x * 0.06 + 2 * depth));
        const double level = farthest + (nearest - farthest) * std::clamp(band / 3.0, 0.0, 1.0);
        return level * (1.0 + 0.12 * std::sin(x * 0.7) * std::sin(y * 0.5) + 0.08 * std::sin(x * 0.19 - y * 0.11));
    });
}

// High-contrast is for scenes of deep shadows under bright light: it opens
// them visibly further than scenic does, with more of their texture, and
// keeps their blacks deep. The tone curve stretches every mode's result to
// the whole scale, so stronger gains alone came out about as scenic's: the
// foliage's texture at x0.97 of scenic's; and where black crevices cut the
// shadows, the toe that kept them deep took the lift of the rock back
// (darkest fifth x1.04 of scenic's, texture x1.05).
TEST(RetinexEngine, HighContrastOpensTheShadowsAndTheirTextureFurtherThanScenic)
{
    const struct {
        const char* name;
        Picture in;
        double darkFifth;  // the least lift of the darkest fifth over scenic's
        double local;      // the least local contrast over scenic's
    } cases[] = {{"foliage under a sky", FoliageUnderSky(240, 160, 12, 190), 1.5, 1.1},
                 {"creviced rock under a sky", CrevicedRockUnderSky(240, 160, 25, 200), 1.1, 1.1},
                 {"grainy fine leaves under a sky", GrainyFineLeavesUnderSky(240, 160), 1.3, 1.1},
                 // The texture above the median comes out visibly stronger,
                 // not a trace: it came out x1.14 of scenic's.
                 {"lit leaves under a bank", LitLeavesUnderABank(240, 160, 30, 120, 0.35), 1.5, 1.25},
                 // Its cloth came up nearly five times as far as scenic's,
                 // and its texture only x1.04 of scenic's.
                 {"a face above dark cloth", FaceAboveDarkCloth(240, 160, 150, 200, 5, 0.4), 1.1, 1.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RetinexOptions scenic;
        RetinexOptions contrast;
        contrast.mode = RetinexMode::HighContrast;
        const Picture a = Enhanced(c.in, scenic), b = Enhanced(c.in, contrast);
        EXPECT_GE(DarkFifthMean(c.in, b), c.darkFifth * DarkFifthMean(c.in, a));
        // The lifted shadows keep more of their texture: a lift alone would
        // flatten it against the sky.
        EXPECT_GE(retinex_test::LocalContrast(b), c.local * retinex_test::LocalContrast(a));
        // The darkest pixels come up by the few L* the mode allows them (5),
        // and lone dark dips between the leaves, which come up with their
        // neighbourhood rather than deeper, about one more.
        EXPECT_LE(retinex_test::LightnessPercentile(b, 0.01), retinex_test::LightnessPercentile(c.in, 0.01) + 6.5);
        EXPECT_LT(retinex_test::ClippedCastShare(b), 0.01);
    }
}

// In a dim, soft scene scenic's lift already opens the shadows as far as
// its own gain asks, and the stretch leaves the median at its target: there
// high-contrast's darkest fifth came out x1.03 of scenic's, its gain being
// no measure of scenic's. It comes up visibly further, and keeps its
// texture's lead.
TEST(RetinexEngine, HighContrastOpensADimSoftSceneFurtherThanScenic)
{
    const Picture in = HazyRidges(240, 160, 70, 110);
    RetinexOptions scenic;
    RetinexOptions contrast;
    contrast.mode = RetinexMode::HighContrast;
    const Picture a = Enhanced(in, scenic), b = Enhanced(in, contrast);
    EXPECT_GE(DarkFifthMean(in, b), 1.1 * DarkFifthMean(in, a));
    EXPECT_GE(retinex_test::LocalContrast(b), 1.1 * retinex_test::LocalContrast(a));
    EXPECT_LT(retinex_test::ClippedCastShare(b), 0.01);
}

// A face in a dim room: warm skin (an oval) with fine texture of a step or
// two at each pixel and pores of a few steps, two dark eyes, the lips and
// dark hair, before a backdrop that grows lighter to the right, over a white
// collar.
Picture DimFace(int width, int height)
{
    Picture p{width, height, std::vector<std::uint8_t>(3 * static_cast<std::size_t>(width) * height)};
    std::mt19937 noise(11);
    std::normal_distribution<double> grain(0.0, 1.5);
    std::uniform_real_distribution<double> spot(0.0, 1.0);
    const double skin[3] = {1.0, 0.74, 0.6}, backdrop[3] = {0.55, 0.6, 0.7}, grey[3] = {1.0, 1.0, 1.0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto inEllipse = [&](double cx, double cy, double rx, double ry) {
                const double ex = (x - cx * width) / (rx * width), ey = (y - cy * height) / (ry * height);
                return ex * ex + ey * ey < 1.0;
            };
            const double fx = (x - 0.5 * width) / (0.3 * width), fy = (y - 0.5 * height) / (0.4 * height);
            double level = 30 + 110.0 * x / width;
            const double* tint = backdrop;
            if (y > 0.88 * height) {
                level = 200;
                tint = grey;
            } else if (fx * fx + fy * fy < 1.0) {
                tint = skin;
                // Soft modelling of the cheeks, then the pores.
                level = 110 - 20 * (fx * fx + fy * fy) - (spot(noise) < 0.08 ? 6 : 0);
                if (inEllipse(0.38, 0.4, 0.05, 0.025) || inEllipse(0.62, 0.4, 0.05, 0.025))
                    level = 28;
                else if (inEllipse(0.5, 0.7, 0.09, 0.03))
                    level = 90;
                else if (fy < -0.6)
                    level = 25, tint = grey;  // the hair
            }
            const double g = grain(noise);
            std::uint8_t* px = &p.pixels[3 * (static_cast<std::size_t>(y) * width + x)];
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<std::uint8_t>(std::clamp(std::lround(level * tint[c] + g), 0L, 255L));
        }
    return p;
}

// The mean absolute change of the channels from one picture to another.
double MeanChange(const Picture& a, const Picture& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / static_cast<double>(a.pixels.size());
}

// The spread of the luminance about its 3 x 3 mean over the rectangle
// [x0, x1) x [y0, y1): the finest texture there.
double FineTexture(const Picture& p, int x0, int y0, int x1, int y1)
{
    double s = 0, s2 = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            double box = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    box += retinex_test::LumaAt(p, x + i, y + j);
            const double d = retinex_test::LumaAt(p, x, y) - box / 9;
            s += d;
            s2 += d * d;
            ++n;
        }
    return std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n)));
}

// Portrait is the gentle mode: a face comes up less than under scenic, its
// skin smoother, not merely less amplified, while eyes and lips keep their
// edges. The tone curve brings every mode's median to the same target and
// stretches it over the same range, so gentler gains alone changed a face
// as much as scenic did and left its texture as strong.
TEST(RetinexEngine, PortraitKeepsSkinSmootherAndChangesItLessThanScenic)
{
    const Picture in = DimFace(240, 200);
    RetinexOptions scenic;
    RetinexOptions portrait;
    portrait.mode = RetinexMode::Portrait;
    const Picture a = Enhanced(in, scenic), b = Enhanced(in, portrait);
    EXPECT_LE(MeanChange(in, b), 0.85 * MeanChange(in, a));
    // The skin of a cheek, away from the eyes and lips: smoother than the
    // input's, not only than scenic's.
    const int x0 = 70, y0 = 110, x1 = 100, y1 = 130;
    EXPECT_LT(FineTexture(b, x0, y0, x1, y1), 0.85 * FineTexture(a, x0, y0, x1, y1));
    EXPECT_LT(FineTexture(b, x0, y0, x1, y1), FineTexture(in, x0, y0, x1, y1));
    // The eye's lower edge (it ends at row 85) stays sharp: most of its
    // step is made across the two rows at the edge, not smeared over six;
    // and as the skin comes up, the step grows.
    auto step = [](const Picture& p, int from, int to) {
        return retinex_test::LumaAt(p, 91, to) - retinex_test::LumaAt(p, 91, from);
    };
    EXPECT_GT(step(b, 84, 86), 0.8 * step(b, 82, 88));
    EXPECT_GT(step(b, 82, 88), step(in, 82, 88));
    EXPECT_LT(retinex_test::ClippedCastShare(b), 0.01);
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

// The scale lists as the programs hand them over: numbers that are not
// finite, or weights whose sum is 0 or overflows, are refused with a
// message, whatever the floating-point options the engine is built with.
TEST(RetinexEngine, ScaleListsWithNumbersThatAreNotFiniteAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> sigmas, weights;
        bool made;
    } cases[] = {
        {"three plain scales", {5, 20, 240}, {1, 1, 1}, true},
        {"a sigma that is not a number", {5, nan, 240}, {1, 1, 1}, false},
        {"an infinite sigma", {5, 20, -inf}, {1, 1, 1}, false},
        {"a weight that is not a number", {5, 20, 240}, {1, nan, 1}, false},
        {"an infinite weight", {5, 20, 240}, {inf, 1, 1}, false},
        {"weights whose sum overflows", {5, 20, 240}, {1e308, 1e308, 1}, false},
        {"weights that add up to 0", {5, 20, 240}, {1, -1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<lumenade::retinex::RetinexScale> scales;
        std::string error;
        EXPECT_EQ(lumenade::retinex::MakeScales(3, c.sigmas, c.weights, scales, error), c.made);
        EXPECT_EQ(error.empty(), c.made) << error;
    }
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

// The chroma of the mean CIELAB colour of the pixels that are neither dark
// nor near white (L* 15 to 95) nor saturated objects (chroma 40 and more) in
// `in`: the picture's cast, in `in` and at the same pixels in `out`.
std::array<double, 2> CastChroma(const Picture& in, const Picture& out)
{
    double sums[2][2] = {{0, 0}, {0, 0}}, count = 0;
    for (std::size_t i = 0; i + 2 < in.pixels.size(); i += 3) {
        const auto a = retinex_test::LabOf(in.pixels[i], in.pixels[i + 1], in.pixels[i + 2]);
        if (a.l < 15 || a.l > 95 || a.Chroma() >= 40)
            continue;
        const auto b = retinex_test::LabOf(out.pixels[i], out.pixels[i + 1], out.pixels[i + 2]);
        sums[0][0] += a.a;
        sums[0][1] += a.b;
        sums[1][0] += b.a;
        sums[1][1] += b.b;
        count += 1;
    }
    return {std::hypot(sums[0][0], sums[0][1]) / count, std::hypot(sums[1][0], sums[1][1]) / count};
}

// Interiors under tungsten, dim and lit, lifted by every mode and run twice
// with white balance: the cast comes out weaker than it went in, and the
// room stays warm. Lifted at the same chromaticity a cast grows with the
// lightness: 31.7 came out 36.1 on a real interior, and here 11.2 came out
// up to 24.0.
TEST(RetinexEngine, WarmCastShrinksUnderWhiteBalance)
{
    const double tungsten[3] = {1.0, 0.8, 0.55};
    const struct {
        double level, floor;
    } rooms[] = {{60, 8}, {120, 20}};
    const RetinexMode modes[] = {RetinexMode::Scenic, RetinexMode::Portrait, RetinexMode::HighContrast};
    for (const auto& room : rooms)
        for (RetinexMode mode : modes) {
            SCOPED_TRACE(testing::Message() << "level " << room.level << ", mode " << static_cast<int>(mode));
            const Picture in = retinex_test::MakeScene(200, 150, room.level, room.floor, tungsten);
            RetinexOptions options;
            options.mode = mode;
            Picture out = in;
            for (int run = 1; run <= 2; ++run) {
                SCOPED_TRACE(testing::Message() << "run " << run);
                out = Enhanced(out, options);
                const std::array<double, 2> cast = CastChroma(in, out);
                EXPECT_LT(cast[1], 0.95 * cast[0]);
                EXPECT_GT(cast[1], 0.3 * cast[0]);  // a warm room stays warm
            }
        }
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

TEST(RetinexEngine, AnUntouchedHighKeyLandscapeIsNotTakenForAnEditedOne)
{
    // Bands of rows, darkest at the top: a sliver of black crevices, rock in
    // shadow, sunlit rock, a sky from 90 to 130 and snow. Its 1st percentile
    // reaches black and its darkest fifth is open, as after a levels or a
    // Retinex; with the snow blown and the deepest shadows deep it is a
    // photograph as it came. With the snow's brightest channel at the top but
    // its luminance below white, or with the deepest shadows lifted, as a
    // first run leaves it, the picture counts as edited.
    const struct {
        const char* what;
        std::uint8_t snow[3];
        int crevices, shadow;
        bool edited;
    } cases[] = {{"blown snow", {255, 255, 255}, 2, 28, false},
                 {"snow below white", {240, 248, 255}, 2, 28, true},
                 {"blown snow, deepest shadows lifted", {255, 255, 255}, 10, 45, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Picture in;
        in.width = 200;
        in.height = 100;
        in.pixels.resize(3 * 200 * 100);
        for (int y = 0; y < in.height; ++y) {
            const int v = y < 2 ? c.crevices : y < 6 ? c.shadow : y < 20 ? 65 : 90 + (y - 20) * 40 / 60;
            for (int x = 0; x < in.width; ++x)
                for (int k = 0; k < 3; ++k)
                    in.pixels[3 * (y * in.width + x) + k] = y < 80 ? static_cast<std::uint8_t>(v) : c.snow[k];
        }
        RetinexReport report;
        Enhanced(in, RetinexOptions{}, &report);
        EXPECT_EQ(report.priorEditingFound, c.edited);
    }
}

// Fog over a pier: an even bright fog over most of the picture, 182 at the
// top and darkening to 160 at the horizon, then on to 135 at the bottom on
// either side of a dark pier of boards (at 50, the gaps between them at 10)
// that widens towards the bottom, with two dark posts standing up into the
// fog. The surrounds leave the fog's upper half within a few hundredths of
// a log below the white point.
Picture FogOverAPier(int width, int height)
{
    return GreyPicture(width, height, 17, [=](int x, int y) {
        const double horizon = 0.62 * height;
        const double below = std::max(0.0, y - horizon) / (height - horizon);
        const double half = 0.08 * width + 0.45 * width * below;
        const bool post = y > 0.45 * height && y < horizon &&
                          (std::abs(x - 0.44 * width) < 2 || std::abs(x - 0.56 * width) < 2);
        if ((y >= horizon && std::abs(x - 0.5 * width) < half) || post)
            return y % 9 == 0 ? 10.0 : 50.0 * (1.0 + 0.2 * std::sin(y * 0.9) + 0.1 * std::sin(x * 0.37));
        return 182.0 - 22.0 * std::min(y / horizon, 1.0) - 25.0 * below;
    });
}

// A fog stays a fog: the stretch to the whole scale took the narrow range
// its upper half fills all the way to white, and it came out bleached (from
// 172 to 236) and flattened into the shoulder, its gradient to the horizon
// from 19 levels to 9, and to 2 after a second run. Measured on the fog away
// from the pier and the posts: after one run and after a second it comes up
// by no more than a third of its headroom and no darker, and keeps most of
// its gradient; and the pier still comes up.
TEST(RetinexEngine, AFogKeepsItsLevelAndItsGradientWhileThePierComesUp)
{
    const int w = 480, h = 300;
    const Picture in = FogOverAPier(w, h);
    // The fog's mean over rows [y0, y1) of its left tenth, where no pier is.
    auto fogMean = [&](const Picture& p, int y0, int y1) {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w / 10; ++x, ++n)
                sum += retinex_test::LumaAt(p, x, y);
        return sum / n;
    };
    const int top = h / 20, horizon = static_cast<int>(0.58 * h);
    const double levelIn = fogMean(in, 0, horizon);
    const double gradientIn = fogMean(in, 0, top) - fogMean(in, horizon - top, horizon);
    const double darkIn = DarkFifthMean(in, in);
    const Picture once = Enhanced(in, RetinexOptions{});
    const Picture twice = Enhanced(once, RetinexOptions{});
    for (const Picture* out : {&once, &twice}) {
        SCOPED_TRACE(out == &once ? "first run" : "second run");
        const double level = fogMean(*out, 0, horizon);
        const double gradient = fogMean(*out, 0, top) - fogMean(*out, horizon - top, horizon);
        EXPECT_LE(level, levelIn + (255 - levelIn) / 3);
        EXPECT_GE(level, levelIn - 5);
        EXPECT_GE(gradient, 0.7 * gradientIn);
    }
    EXPECT_GE(DarkFifthMean(in, once), 1.4 * darkIn);
}

TEST(RetinexEngine, TinyAndFlatPicturesComeThroughWhole)
{
    const struct {
        int width, height;
        std::uint8_t value;
    } cases[] = {{1, 1, 0}, {1, 1, 255}, {2, 1, 128}, {1, 7, 40}, {33, 17, 90}, {64, 48, 255}};
    // Portrait smooths the result over windows wider than the smallest.
    for (RetinexMode mode : {RetinexMode::Scenic, RetinexMode::Portrait})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " of " << int(c.value) << " in mode "
                                            << static_cast<int>(mode));
            Picture flat{c.width, c.height, std::vector<std::uint8_t>(3 * c.width * c.height, c.value)};
            RetinexOptions options;
            options.mode = mode;
            options.sharpen = 0.5;
            options.autoLevels = true;
            const Picture out = Enhanced(flat, options);
            // Flat in, flat out: no noise or edge artefacts from nothing.
            for (std::uint8_t v : out.pixels)
                ASSERT_EQ(v, out.pixels[0]);
        }
}

// ---------------------------------------------------------------------------
// At 100 %

// A picture whose pixel at (x, y) is rgb(x, y), rounded and clamped to
// bytes; the pixels are drawn row by row, so that a noise source rgb draws
// from gives the same picture every time.
template <typename Rgb>
Picture Filled(int width, int height, Rgb rgb)
{
    Picture p{width, height, std::vector<std::uint8_t>(3 * static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<double, 3> v = rgb(x, y);
            std::uint8_t* px = &p.pixels[3 * (static_cast<std::size_t>(y) * width + x)];
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<std::uint8_t>(std::clamp(std::lround(v[c]), 0L, 255L));
        }
    return p;
}

// A grey picture drawn by value(x, y, noise), with its noise source.
template <typename Value>
Picture Drawn(int width, int height, Value value)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    return Filled(width, height, [&](int x, int y) {
        const double v = value(x, y, noise(rng));
        return std::array<double, 3>{v, v, v};
    });
}

// Mean luminance of a rectangle.
double MeanLuma(const Picture& p, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += retinex_test::LumaAt(p, x, y);
    return sum / ((x1 - x0) * (y1 - y0));
}

// Relative grain in a rectangle: the deviation of luminance from its 3 x 3
// mean over the mean.
double RelativeGrain(const Picture& p, int x0, int y0, int x1, int y1)
{
    return FineTexture(p, x0, y0, x1, y1) / MeanLuma(p, x0, y0, x1, y1);
}

// Mean colour of a rectangle.
std::array<double, 3> MeanColour(const Picture& p, int x0, int y0, int x1, int y1)
{
    std::array<double, 3> sum{0, 0, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += p.At(x, y)[c];
    for (double& v : sum)
        v /= (x1 - x0) * (y1 - y0);
    return sum;
}

// A noisy flat dark region beside a bright one (and a black strip, so that
// the black point lies below both): the dark one comes up, and its grain
// grows no more than the picture's light does (the relative change of the
// two regions' difference, the tone curve's slope here). Also where the
// grain is as strong in the log as an edge, as in a dark field of stars
// saved as a JPEG: there the fine surround took every window for an edge
// and kept the grain with the light (x1.4 of the slope).
TEST(RetinexEngine, NoisyFlatRegionComesUpWithoutItsGrainAmplified)
{
    const struct {
        double dark, grain;
    } cases[] = {{35, 2.5}, {14, 4.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grain << " steps of grain at " << c.dark);
        const Picture in = Drawn(240, 160, [&](int x, int, double noise) {
            return (x < 12 ? 3 : x < 140 ? c.dark : 180) + c.grain * noise;
        });
        Picture out = in;
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run);
            const Picture before = out;
            out = Enhanced(before, RetinexOptions{});
            const double darkBefore = MeanLuma(before, 20, 20, 110, 140), darkAfter = MeanLuma(out, 20, 20, 110, 140);
            const double brightBefore = MeanLuma(before, 170, 20, 220, 140),
                         brightAfter = MeanLuma(out, 170, 20, 220, 140);
            if (run == 1) {
                EXPECT_GT(darkAfter, darkBefore + 10);
            }
            const double slope = std::log(brightAfter / darkAfter) / std::log(brightBefore / darkBefore);
            EXPECT_LT(RelativeGrain(out, 20, 20, 110, 140), 1.3 * slope * RelativeGrain(before, 20, 20, 110, 140));
        }
    }
}

// Shadows lifted before, as in a picture that has been through Retinex
// once, carry more grain than its bright parts: the dark region's grain,
// stronger than the bright region's, grows no more than the picture's light
// does either.
TEST(RetinexEngine, GrainierShadowsComeUpWithoutTheirGrainAmplified)
{
    // Large enough for the noise of each brightness to be measured apart.
    const Picture in = Drawn(800, 480, [](int x, int, double noise) {
        return x < 40 ? 3 : x < 460 ? 60 + 5.0 * noise : 200 + 1.0 * noise;
    });
    const Picture out = Enhanced(in, RetinexOptions{});
    const double darkBefore = MeanLuma(in, 80, 60, 400, 420), darkAfter = MeanLuma(out, 80, 60, 400, 420);
    const double brightBefore = MeanLuma(in, 540, 60, 740, 420), brightAfter = MeanLuma(out, 540, 60, 740, 420);
    const double slope = std::log(brightAfter / darkAfter) / std::log(brightBefore / darkBefore);
    EXPECT_LT(RelativeGrain(out, 80, 60, 400, 420), 1.3 * slope * RelativeGrain(in, 80, 60, 400, 420));
}

// Grain of its own in each channel, as a camera's, against grain of the
// same strength in brightness alone (the same in all channels), on flat
// patches of a few colours between black and white: the two come out with
// the same grain in brightness, after one run and after a second. Colour
// grain that showed as grain in brightness would make the first grainier.
TEST(RetinexEngine, GrainInTheChannelsComesOutNoStrongerThanGrainInBrightness)
{
    const struct {
        const char* name;
        double rgb[3];
    } patches[] = {{"grey", {40, 40, 40}},   {"orange", {70, 40, 16}}, {"green", {28, 60, 20}},
                   {"blue", {25, 38, 75}},   {"yellow", {80, 70, 12}},
                   // Saturated colours lifted past white and scaled back (the
                   // sky blue on the second run).
                   {"deep red", {120, 30, 20}}, {"sky blue", {30, 80, 150}}};
    // A patch, the same colour brighter beside it, white at the right.
    auto drawn = [](const double rgb[3], bool inEachChannel) {
        std::mt19937 rng(11);
        std::normal_distribution<double> noise(0.0, 2.5);
        return Filled(240, 160, [&](int x, int) {
            // Luminance weighs the channels so that this has the deviation
            // in brightness of independent grain of 2.5.
            const double shared = 0.668 * noise(rng);
            std::array<double, 3> v;
            for (int c = 0; c < 3; ++c)
                v[c] = (x < 12 ? 3 : x < 120 ? rgb[c] : x < 228 ? 1.6 * rgb[c] : 250) +
                       (inEachChannel ? noise(rng) : shared);
            return v;
        });
    };
    for (const auto& patch : patches) {
        SCOPED_TRACE(patch.name);
        Picture channels = drawn(patch.rgb, true), brightness = drawn(patch.rgb, false);
        const double channelsBefore = RelativeGrain(channels, 25, 20, 105, 140);
        const double brightnessBefore = RelativeGrain(brightness, 25, 20, 105, 140);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run);
            channels = Enhanced(channels, RetinexOptions{});
            brightness = Enhanced(brightness, RetinexOptions{});
            EXPECT_LT(RelativeGrain(channels, 25, 20, 105, 140) / channelsBefore,
                      1.15 * RelativeGrain(brightness, 25, 20, 105, 140) / brightnessBefore);
        }
    }
}

// Grain in the darkest channel of a saturated colour alone, as a camera's
// red in a blue sky, which the eye hardly sees: it comes up no more than the
// picture's light does, instead of as dark flecks.
TEST(RetinexEngine, GrainOfTheDarkestChannelDoesNotComeUpAsFlecks)
{
    const double sky[3] = {20, 50, 100};
    std::mt19937 rng(13);
    std::normal_distribution<double> noise(0.0, 3.0);
    const Picture in = Filled(240, 160, [&](int x, int) {
        // The sky, the same brighter beside it, white at the right.
        std::array<double, 3> v;
        for (int c = 0; c < 3; ++c)
            v[c] = (x < 12 ? 3 : x < 120 ? sky[c] : x < 228 ? 1.6 * sky[c] : 250) + (c == 0 ? noise(rng) : 0.0);
        return v;
    });
    const Picture out = Enhanced(in, RetinexOptions{});
    const double slope = std::log(MeanLuma(out, 140, 20, 210, 140) / MeanLuma(out, 25, 20, 105, 140)) /
                         std::log(MeanLuma(in, 140, 20, 210, 140) / MeanLuma(in, 25, 20, 105, 140));
    EXPECT_LT(RelativeGrain(out, 25, 20, 105, 140), 1.3 * slope * RelativeGrain(in, 25, 20, 105, 140));
}

// A vivid colour with a channel at about nothing (a red kite in a blue sky)
// has a mean of its channels' logs far below what the eye sees of it: small
// enough to be among the darkest pixels of the picture, it came out black.
// It keeps most of its brightness, and its colour; and it comes out not much
// grainier than it goes in, though the grain of its empty channel, a few
// steps at the bottom of that channel's logs, swings the mean of the logs.
TEST(RetinexEngine, VividColourWithAnEmptyChannelStaysBrightAndColoured)
{
    const struct {
        const char* name;
        double rgb[3];
        int brightest;
    } patches[] = {{"red", {166, 0, 21}, 0}, {"green", {10, 150, 0}, 1}, {"blue", {0, 20, 170}, 2},
                   {"orange", {230, 70, 0}, 0}};
    for (const auto& patch : patches) {
        SCOPED_TRACE(patch.name);
        std::mt19937 rng(17);
        std::normal_distribution<double> noise(0.0, 2.0);
        // A pale blue sky, a little patch of the colour in it.
        const Picture in = Filled(320, 240, [&](int x, int y) {
            const bool inPatch = x >= 150 && x < 166 && y >= 110 && y < 122;
            std::array<double, 3> v;
            for (int c = 0; c < 3; ++c)
                v[c] = (inPatch ? patch.rgb[c] : std::array<double, 3>{110, 150, 210}[c]) + noise(rng);
            return v;
        });
        const Picture out = Enhanced(in, RetinexOptions{});
        EXPECT_GT(MeanLuma(out, 152, 112, 164, 120), 0.6 * MeanLuma(in, 152, 112, 164, 120));
        const std::array<double, 3> mean = MeanColour(out, 152, 112, 164, 120);
        for (int c = 0; c < 3; ++c) {
            if (c != patch.brightest) {
                EXPECT_GT(mean[patch.brightest], 2.0 * mean[c]) << "channel " << c;
            }
        }
        EXPECT_LT(RelativeGrain(out, 152, 112, 164, 120), 1.5 * RelativeGrain(in, 152, 112, 164, 120));
    }
}

// A hazy blue sky whose red, a few steps above nothing, has a camera's
// grain, cut off at nothing: a pixel whose red is nothing is hardly darker
// to the eye than its neighbours, though the mean of its channels' logs
// falls far below theirs. Its green and blue, which it shares with them,
// come out about as bright as theirs; they came out 10 % darker, and the
// pixel a dark fleck in the sky.
TEST(RetinexEngine, EmptyChannelInASkyComesOutWithoutDarkFlecks)
{
    std::mt19937 rng(23);
    std::normal_distribution<double> noise(0.0, 3.0);
    // Paler haze above, deeper blue below: no black and no white, so that
    // the tone curve is steep.
    const Picture in = Filled(400, 300, [&](int, int y) {
        std::array<double, 3> v = y < 60    ? std::array<double, 3>{110, 150, 210}
                                  : y < 260 ? std::array<double, 3>{8, 70, 130}
                                            : std::array<double, 3>{20, 80, 150};
        for (double& c : v)
            c += noise(rng);
        return v;
    });
    const Picture out = Enhanced(in, RetinexOptions{});
    // Over the pixels whose red is nothing, the sums of their green and
    // blue and of their four neighbours' mean green and blue.
    double own[2] = {0, 0}, around[2] = {0, 0};
    int n = 0;
    for (int y = 80; y < 240; ++y)
        for (int x = 20; x < 380; ++x)
            if (in.At(x, y)[0] == 0) {
                for (int c = 1; c < 3; ++c) {
                    own[c - 1] += out.At(x, y)[c];
                    around[c - 1] +=
                        (out.At(x - 1, y)[c] + out.At(x + 1, y)[c] + out.At(x, y - 1)[c] + out.At(x, y + 1)[c]) / 4.0;
                }
                ++n;
            }
    ASSERT_GT(n, 100);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "green" : "blue");
        EXPECT_GT(own[c] / around[c], 0.94);
    }
}

// Large areas of such colours in a sky deeper blue at the foot (a kite's
// panels), with a camera's grain in each channel: the colour's luminance,
// which lies far below what the eye sees of it, fell on the steep foot of
// the tone curve, where the grain of its channels came up as blotches. It
// comes out no grainier than a grey the eye sees as bright beside it.
TEST(RetinexEngine, VividColourWithAnEmptyChannelIsNoGrainierThanGreyAsBright)
{
    const struct {
        const char* name;
        double rgb[3];
    } patches[] = {{"orange", {209, 73, 2}}, {"green", {20, 150, 2}}};
    for (const auto& patch : patches) {
        SCOPED_TRACE(patch.name);
        const double grey = 0.299 * patch.rgb[0] + 0.587 * patch.rgb[1] + 0.114 * patch.rgb[2];
        std::mt19937 rng(19);
        std::normal_distribution<double> noise(0.0, 2.0);
        // The grey on the left, the colour on the right.
        const Picture in = Filled(320, 200, [&](int x, int y) {
            const bool band = y >= 50 && y < 150;
            std::array<double, 3> v =
                y < 180 ? std::array<double, 3>{110, 150, 210} : std::array<double, 3>{7, 52, 116};
            if (band && x >= 40 && x < 140)
                v = {grey, grey, grey};
            else if (band && x >= 160 && x < 260)
                v = {patch.rgb[0], patch.rgb[1], patch.rgb[2]};
            for (double& c : v)
                c += noise(rng);
            return v;
        });
        const Picture out = Enhanced(in, RetinexOptions{});
        const double greyGain = RelativeGrain(out, 55, 65, 125, 135) / RelativeGrain(in, 55, 65, 125, 135);
        const double colourGain = RelativeGrain(out, 175, 65, 245, 135) / RelativeGrain(in, 175, 65, 245, 135);
        EXPECT_LT(colourGain, 1.3 * greyGain);
    }
}

// Mean luminance of each column.
std::vector<double> ColumnLuma(const Picture& p)
{
    std::vector<double> column(p.width, 0.0);
    for (int x = 0; x < p.width; ++x) {
        for (int y = 0; y < p.height; ++y)
            column[x] += retinex_test::LumaAt(p, x, y);
        column[x] /= p.height;
    }
    return column;
}

// A dark bar against a bright sky: the sky next to it is no brighter than
// the sky far from it, nor the bar next to the sky darker than its middle.
TEST(RetinexEngine, DarkBarAgainstBrightSkyGetsNoBands)
{
    const Picture in =
        Drawn(320, 120, [](int x, int, double noise) { return (x >= 150 && x < 170 ? 30 : 200) + noise; });
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        out = Enhanced(out, RetinexOptions{});
        const std::vector<double> column = ColumnLuma(out);
        const double sky = (column[40] + column[280]) / 2, bar = column[160];
        const double step = sky - bar;
        ASSERT_GT(step, 50);
        for (int x = 120; x < 200; ++x) {
            SCOPED_TRACE(x);
            EXPECT_LT(column[x], sky + 0.05 * step);
            EXPECT_GT(column[x], bar - 0.05 * step);
        }
    }
}

// The colour a share t of the way from a to b.
std::array<double, 3> Between(const std::array<double, 3>& a, const std::array<double, 3>& b, double t)
{
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

// A colour picture drawn by colour(x, y), with grain of 1.5 in each channel.
template <typename Colour>
Picture Painted(int width, int height, Colour colour)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 1.5);
    return Filled(width, height, [&](int x, int y) {
        std::array<double, 3> rgb = colour(x, y);
        for (double& v : rgb)
            v += noise(rng);
        return rgb;
    });
}

double Saturation(const std::array<double, 3>& rgb)
{
    const double top = std::max({rgb[0], rgb[1], rgb[2]}), low = std::min({rgb[0], rgb[1], rgb[2]});
    return top > 0 ? (top - low) / top : 0;
}

// A yellow petal before black, crossed by a dark stamen with a paler rim
// along it (the blue fringe an upscale leaves): the petal, lifted past
// white, stays yellow instead of turning a pale cream, and its rim does not
// turn white against it.
TEST(RetinexEngine, SaturatedColourPastWhiteKeepsItsSaturationAndItsRimStaysInStep)
{
    const std::array<double, 3> black{6, 6, 3}, petal{229, 153, 3}, rim{237, 162, 45}, stamen{119, 43, 0};
    const Picture in = Painted(240, 160, [&](int x, int) {
        return x < 60 ? black : x >= 150 && x < 170 ? stamen : (x >= 144 && x < 176) ? rim : petal;
    });
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const Picture before = out;
        out = Enhanced(before, RetinexOptions{});
        EXPECT_GT(Saturation(MeanColour(out, 80, 20, 130, 140)), 0.8 * Saturation(MeanColour(before, 80, 20, 130, 140)));
        const double rimBefore = MeanLuma(before, 171, 20, 175, 140) / MeanLuma(before, 190, 20, 230, 140);
        const double rimAfter = MeanLuma(out, 171, 20, 175, 140) / MeanLuma(out, 190, 20, 230, 140);
        EXPECT_LT(rimAfter, rimBefore + 0.03);
    }
}

// A strip of yellow petal lifted past white between dark red stamens, one
// edge soft and one sharp: the strip comes out about as bright across its
// width, after one run and after a second. The neighbourhood that scales
// its colour back took in the stamens' colour too, and took the difference
// out of the petal as though it were grain: the strip came out brightest in
// its middle, by up to a third of the step down to the stamens.
TEST(RetinexEngine, SaturatedStripPastWhiteBetweenDarkerColoursComesOutEven)
{
    const std::array<double, 3> black{6, 6, 3}, petal{240, 160, 6}, stamen{66, 13, 6};
    for (int width : {24, 40}) {
        SCOPED_TRACE(testing::Message() << "strip of " << width);
        const int from = 136, to = from + width;
        const Picture in = Painted(240, 160, [&](int x, int) {
            if (x < 40)
                return black;
            // Up from the stamen over 16 pixels, down in 2.
            const double t =
                x < from - 16 || x >= to + 2 ? 0.0 : x < from ? (x - from + 16) / 16.0 : x < to ? 1.0 : 0.5;
            return Between(stamen, petal, t);
        });
        Picture out = in;
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run);
            out = Enhanced(out, RetinexOptions{});
            const std::vector<double> column = ColumnLuma(out);
            const auto [lo, hi] = std::minmax_element(column.begin() + from + 1, column.begin() + to - 1);
            const double step = *hi - column[to + 20];
            ASSERT_GT(step, 50);
            EXPECT_LT(*hi - *lo, 0.15 * step);
        }
    }
}

// Pale stems down a petal lifted past white, at many places along the
// rows: each comes out alike on both sides of its middle, in every channel,
// after one run and after a second. The neighbourhood that scales such a
// colour back stopped where the stretch of pixels that the engine takes at
// once ended, and a stem across that place came out in two colours, with a
// seam down the picture (by up to 13 levels in a channel, 25 on a second
// run).
TEST(RetinexEngine, StemDownAPetalPastWhiteComesOutAlikeOnBothSides)
{
    const std::array<double, 3> black{6, 6, 3}, petal{226, 138, 16}, stem{165, 126, 58};
    // Black above, which lifts the petal past white; the stems 11 pixels
    // wide and far enough apart that none has another in its pixels'
    // neighbourhoods.
    constexpr int kBlack = 80, kFirst = 80, kApart = 45, kStems = 12, kHalf = 6;
    const Picture in = Painted(kFirst + kApart * kStems, 200, [&](int x, int y) {
        if (y < kBlack)
            return black;
        const int nearest = kFirst + kApart * std::clamp((x - kFirst + kApart / 2) / kApart, 0, kStems - 1);
        return Between(petal, stem, std::clamp(1.0 - std::abs(x - nearest) / double(kHalf), 0.0, 1.0));
    });
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        out = Enhanced(out, RetinexOptions{});
        ASSERT_GT(MeanColour(out, 20, kBlack + 10, 60, 190)[0], 250.0);
        // Each channel's mean down each column of the petal.
        std::vector<std::array<double, 3>> column(out.width);
        for (int x = 0; x < out.width; ++x)
            column[x] = MeanColour(out, x, kBlack + 10, x + 1, out.height - 10);
        for (int s = 0; s < kStems; ++s) {
            SCOPED_TRACE(testing::Message() << "stem " << s);
            const int middle = kFirst + kApart * s;
            double worst = 0;
            for (int k = 1; k <= kHalf + 4; ++k)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(column[middle - k][c] - column[middle + k][c]));
            EXPECT_LT(worst, 4.0);
        }
    }
}

// A yellow flower filling most of the frame before black, its petals
// shaded from dim to bright: the black comes up, the petals keep their
// shading and their colour instead of all being pushed past white to one
// flat yellow or a pale cream.
TEST(RetinexEngine, FrameFilledWithASaturatedColourKeepsItsShading)
{
    const Picture in = Painted(240, 160, [](int x, int) {
        const double r = 170 + 60.0 * (x - 70) / 170;
        return x < 70 ? std::array<double, 3>{8, 7, 3} : std::array<double, 3>{r, 0.67 * r, 3};
    });
    const Picture out = Enhanced(in, RetinexOptions{});
    EXPECT_GT(MeanLuma(out, 10, 20, 60, 140), 1.4 * MeanLuma(in, 10, 20, 60, 140));
    const double dimIn = MeanLuma(in, 90, 20, 110, 140), brightIn = MeanLuma(in, 210, 20, 230, 140);
    const double dimOut = MeanLuma(out, 90, 20, 110, 140), brightOut = MeanLuma(out, 210, 20, 230, 140);
    EXPECT_GT(std::log(brightOut / dimOut), 0.5 * std::log(brightIn / dimIn));
    EXPECT_GT(Saturation(MeanColour(out, 90, 20, 230, 140)), 0.8 * Saturation(MeanColour(in, 90, 20, 230, 140)));
}

// A textured saturated object on a dark table (a red cup, a blue one), its
// colour shaded by a fine weave, faint or strong (the grain of lit wood, the
// glints on a glaze): its brightest channel keeps the weave and stays short
// of the top. Lifted past white, such a colour was scaled back so that its
// neighbourhood's colour reached white, and every pixel brighter than its
// neighbourhood was cut off there: the red came out at 255 in most of the
// cup, the weave's bright half gone. Scaled back to the knee below white
// with its steps held to a quarter of a log either way, a strong weave came
// out at seven eighths of its contrast.
TEST(RetinexEngine, TexturedSaturatedObjectKeepsItsTextureShortOfTheTop)
{
    const struct {
        const char* name;
        std::array<double, 3> colour;
        int brightest;
        double weave;  // the weave's amplitude, a share of the colour
        int runs;
    } objects[] = {{"red", {196, 38, 30}, 0, 0.07, 2},
                   {"blue", {36, 60, 200}, 2, 0.07, 2},
                   {"red, strong weave", {180, 35, 28}, 0, 0.2, 1},
                   {"blue, strong weave", {33, 55, 184}, 2, 0.2, 1}};
    constexpr double kPi = 3.14159265358979;
    // The weave, -1 to 1, of two slanting threads 12 and 17 pixels apart;
    // the object from x 60 on.
    auto weave = [&](int x, int y) {
        return 0.5 * std::sin(2 * kPi * (x + y) / 12) + 0.5 * std::sin(2 * kPi * (x - 2 * y) / 17);
    };
    for (const auto& object : objects) {
        SCOPED_TRACE(object.name);
        const Picture in = Filled(300, 180, [&](int x, int y) {
            if (x < 60)
                return std::array<double, 3>{22, 18, 15};
            std::array<double, 3> v = object.colour;
            for (double& c : v)
                c *= 1.0 + object.weave * weave(x, y);
            return v;
        });
        Picture out = in;
        for (int run = 1; run <= object.runs; ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run);
            const Picture before = out;
            out = Enhanced(before, RetinexOptions{});
            // Over the object away from its edge: the share of pixels whose
            // brightest channel is at the top, and the weave's amplitude in
            // that channel (its regression on the weave).
            int pinned = 0, n = 0;
            double weaveIn = 0, weaveOut = 0, weaveSquare = 0;
            for (int y = 12; y < 168; ++y)
                for (int x = 84; x < 288; ++x) {
                    const int c = object.brightest;
                    pinned += out.At(x, y)[c] >= 254;
                    const double w = weave(x, y);
                    weaveIn += w * before.At(x, y)[c];
                    weaveOut += w * out.At(x, y)[c];
                    weaveSquare += w * w;
                    ++n;
                }
            EXPECT_LT(static_cast<double>(pinned) / n, 0.05);
            EXPECT_GT(weaveOut / weaveSquare, 0.9 * weaveIn / weaveSquare);
            if (run == 1) {
                EXPECT_GT(Saturation(MeanColour(out, 84, 12, 288, 168)),
                          0.8 * Saturation(MeanColour(before, 84, 12, 288, 168)));
            }
        }
    }
}

// A smooth saturated gradient lifted past white (a sunset sky, the shading
// of a glazed cup) down the rows beside a dark foreground: it keeps its
// order, brighter band by band, short of the top, and its brightest end
// stays near white; a second run keeps it short of the top. Scaled back to
// white whatever its level, every row past white came out at 255, its
// shading gone.
TEST(RetinexEngine, SmoothSaturatedGradientPastWhiteKeepsItsShadingShortOfTheTop)
{
    const struct {
        const char* name;
        std::array<double, 3> colour;
        int brightest;
    } skies[] = {{"orange", {1.0, 0.45, 0.1}, 0}, {"blue", {0.15, 0.35, 1.0}, 2}};
    for (const auto& sky : skies) {
        SCOPED_TRACE(sky.name);
        const Picture in = Painted(320, 200, [&](int x, int y) {
            if (x < 60)
                return std::array<double, 3>{30, 24, 20};
            const double top = 150 + 85.0 * y / 199;
            return std::array<double, 3>{top * sky.colour[0], top * sky.colour[1], top * sky.colour[2]};
        });
        Picture out = in;
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run);
            out = Enhanced(out, RetinexOptions{});
            const int c = sky.brightest;
            int pinned = 0, n = 0;
            for (int y = 10; y < 190; ++y)
                for (int x = 100; x < 300; ++x) {
                    pinned += out.At(x, y)[c] >= 254;
                    ++n;
                }
            EXPECT_LT(static_cast<double>(pinned) / n, 0.1);
            // The brightest channel's mean over bands of ten rows.
            std::vector<double> bands;
            for (int y = 10; y < 190; y += 10)
                bands.push_back(MeanColour(out, 100, y, 300, y + 10)[c]);
            EXPECT_GT(bands.back(), 244.0);
            if (run == 1) {
                for (std::size_t k = 1; k < bands.size(); ++k) {
                    EXPECT_GT(bands[k], bands[k - 1]) << "rows from " << 10 + 10 * k;
                }
                EXPECT_GT(bands.back() - bands.front(), 3.0);
            }
        }
    }
}

// Patches of near-white sky between dark foliage: a neutral sky stays
// neutral, a tinted one keeps its hue.
TEST(RetinexEngine, NearWhiteBetweenDarkFoliageKeepsItsHue)
{
    const struct {
        const char* name;
        double sky[3], foliage[3];
    } cases[] = {{"neutral sky, green foliage", {242, 242, 242}, {40, 75, 30}},
                 {"warm sky, green foliage", {250, 240, 222}, {40, 75, 30}},
                 {"cool sky, red foliage", {224, 236, 252}, {90, 35, 30}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture in{160, 120, std::vector<std::uint8_t>(3 * 160 * 120)};
        std::mt19937 rng(9);
        std::normal_distribution<double> noise(0.0, 1.5);
        auto sky = [](int x, int y) { return (x / 12) % 3 == 0 && (y / 10) % 2 == 0; };
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const double v = (sky(x, y) ? c.sky[ch] : c.foliage[ch]) + noise(rng);
                    in.pixels[3 * (y * in.width + x) + ch] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
                }
        Picture out = in;
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run);
            out = Enhanced(out, RetinexOptions{});
            double mean[3] = {0, 0, 0};
            int n = 0;
            // The inner pixels of each patch.
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                    if (sky(x, y) && sky(x - 2, y - 2) && sky(x + 2, y + 2)) {
                        for (int ch = 0; ch < 3; ++ch)
                            mean[ch] += out.At(x, y)[ch];
                        ++n;
                    }
            ASSERT_GT(n, 0);
            const retinex_test::Lab before = retinex_test::LabOf(c.sky[0], c.sky[1], c.sky[2]);
            const retinex_test::Lab after = retinex_test::LabOf(mean[0] / n, mean[1] / n, mean[2] / n);
            EXPECT_GT(after.l, 85);
            if (before.Chroma() < 2) {
                EXPECT_LT(after.Chroma(), 2.5);
            } else {
                EXPECT_LT(std::abs(std::remainder(after.Hue() - before.Hue(), 360.0)), 5.0);
                EXPECT_GT(after.Chroma(), 0.5 * before.Chroma());
            }
        }
    }
}

// A deep shadow with faint detail beside a lit scene: the shadow's detail
// comes up, its blacks do not turn grey.
TEST(RetinexEngine, DeepShadowStaysDeepWithItsDetail)
{
    const Picture in = Drawn(240, 160, [](int x, int y, double noise) {
        // The shadow deepens toward its far edge; a few flecks are black.
        if (x < 40)
            return (x * 7 + y * 13) % 997 == 0 ? 0.0 : 3 + 0.2 * x + 2.0 * ((x / 6 + y / 6) % 2) + 0.7 * noise;
        return 70 + 100.0 * (x - 40) / 200 + 15 * std::sin(y * 0.2) + noise;
    });
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const Picture before = out;
        out = Enhanced(before, RetinexOptions{});
        const double black = retinex_test::LightnessPercentile(before, 0.01);
        if (black < 10) {
            EXPECT_LE(retinex_test::LightnessPercentile(out, 0.01), black + 8);
        }
        // The checks of the shadow stay apart.
        double sum[2] = {0, 0};
        int count[2] = {0, 0};
        for (int y = 10; y < 150; ++y)
            for (int x = 6; x < 34; ++x) {
                const int light = (x / 6 + y / 6) % 2;
                sum[light] += retinex_test::LumaAt(out, x, y);
                ++count[light];
            }
        EXPECT_GT(sum[1] / count[1] - sum[0] / count[0], 2.0);
    }
}

// Dark cups before a lighter wall, the cups the darkest fifth: however
// saturated their colour, they come up as far as grey cups of the same
// luminance do. The tone fit lifted the darkest fifth until its level on
// the curve's scale (the mean of the channels' logs) reached the mode's gain
// times the input's luminance; a deep crimson-violet's mean of logs lies a
// quarter above its luminance, so such cups stopped short at x1.23 where
// grey ones came up x1.46.
Picture CupsBeforeAWall(int width, int height, const double tint[3])
{
    std::mt19937 rng(9);
    std::normal_distribution<double> noise(0.0, 1.0);
    return Filled(width, height, [&](int x, int y) {
        const double n = noise(rng);
        auto inCup = [&](double cx) {
            const double ex = (x - cx * width) / (0.17 * width), ey = (y - 0.7 * height) / (0.28 * height);
            return ex * ex + ey * ey < 1.0;
        };
        if (inCup(0.27) || inCup(0.73)) {
            // Rounded: lighter towards the middle of each cup.
            const double shade = 40 * (0.8 + 0.4 * std::abs(std::sin(x * 0.07))) + n;
            return std::array<double, 3>{shade * tint[0], shade * tint[1], shade * tint[2]};
        }
        const double wall = 100 + 40.0 * x / width + 8 * std::sin(y * 0.1) + n;
        return std::array<double, 3>{wall, 0.97 * wall, 0.92 * wall};
    });
}

TEST(RetinexEngine, SaturatedDarkestFifthComesUpAsFarAsGreyOfItsLuminance)
{
    // A deep crimson-violet of luminance 0.536 of its red channel, grey of
    // the same.
    const double red[3] = {1.0, 0.17, 1.2}, grey[3] = {0.536, 0.536, 0.536};
    const struct {
        const char* name;
        const double* tint;
    } cases[] = {{"grey cups", grey}, {"red cups", red}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture in = CupsBeforeAWall(240, 160, c.tint);
        const Picture out = Enhanced(in, RetinexOptions{});
        const double gain = DarkFifthMean(in, out) / DarkFifthMean(in, in);
        EXPECT_GE(gain, 1.4) << "dark fifth x" << gain;
        EXPECT_LE(retinex_test::LightnessPercentile(out, 0.01), retinex_test::LightnessPercentile(in, 0.01) + 8);
    }
}

// The deviation of luminance from its mean over the (2 r + 1)-pixel square
// around it, over a rectangle.
double TextureIn(const Picture& p, int x0, int y0, int x1, int y1, int r)
{
    double s = 0, s2 = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            double box = 0;
            for (int j = -r; j <= r; ++j)
                for (int i = -r; i <= r; ++i)
                    box += retinex_test::LumaAt(p, x + i, y + j);
            const double d = retinex_test::LumaAt(p, x, y) - box / ((2 * r + 1) * (2 * r + 1));
            s += d;
            s2 += d * d;
            ++n;
        }
    return std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n)));
}

// A lit, finely textured wall (at `lit`) above deep shade (at `shade`, the
// lower `share` of the picture, with faint folds and a black corner).
Picture LitWallAboveShade(int width, int height, double lit, double shade, double share)
{
    return GreyPicture(width, height, 17, [&](int x, int y) {
        const double edge = height * (1.0 - share) + 8 * std::sin(x * 0.05);
        if (y > edge) {
            if (x > 0.9 * width && y > height - 4)
                return 2.0;
            return shade * (1.0 + 0.15 * std::sin(x * 0.11 + y * 0.07));
        }
        return lit * (1.0 + 0.08 * std::sin(x * 0.35) * std::sin(y * 0.3) + 0.04 * std::sin(x * 0.9 + y * 0.2));
    });
}

// Shadows that the compressed light and the stretch open far past the
// mode's gain leave what is lit little of the scale: a lit wall above
// deep shade kept x0.98 of its texture while the shade came up x3.2 (a
// portrait's face x0.8 to x0.9, its dark cloth x5). The lift past the gain
// goes into contrast instead: the shade still comes up by the gain, and the
// wall keeps all of its texture.
TEST(RetinexEngine, ShadowsOpenedFarPastTheGainLeaveALitWallItsTexture)
{
    const Picture in = LitWallAboveShade(240, 160, 200, 8, 0.5);
    const Picture out = Enhanced(in, RetinexOptions{});
    EXPECT_GE(DarkFifthMean(in, out), 1.5 * DarkFifthMean(in, in));
    EXPECT_LE(DarkFifthMean(in, out), 2.5 * DarkFifthMean(in, in));
    EXPECT_GE(TextureIn(out, 10, 10, 230, 70, 2), TextureIn(in, 10, 10, 230, 70, 2));
    EXPECT_LT(retinex_test::ClippedCastShare(out), 0.01);
}

// Neutral patches from near black to mid-grey set in a field of one
// saturated colour: each comes out about as neutral as it went in, after
// one run and after a second, with black balance or without. The casts
// taken out of the picture (the field's colour, as the picture's global
// cast and as each pixel's neighbourhood) were taken out of the neutral
// pixels as well, at full strength however dark they were: a black beside
// green moss came out violet.
TEST(RetinexEngine, NeutralBesideASaturatedColourStaysNeutral)
{
    const struct {
        const char* name;
        std::array<double, 3> field;
    } fields[] = {{"moss", {34, 96, 22}}, {"red", {150, 28, 22}}, {"blue", {24, 44, 140}}};
    constexpr int kLevels[] = {4, 14, 40, 100};
    constexpr int kSide = 28, kTop = 66;
    auto left = [](int k) { return 16 + 56 * k; };
    for (const auto& f : fields)
        for (bool blackBalance : {false, true}) {
            SCOPED_TRACE(testing::Message() << f.name << (blackBalance ? ", black balance" : ""));
            std::mt19937 rng(3);
            std::normal_distribution<double> noise(0.0, 1.0);
            const Picture in = Filled(240, 160, [&](int x, int y) {
                for (int k = 0; k < 4; ++k)
                    if (x >= left(k) && x < left(k) + kSide && y >= kTop && y < kTop + kSide) {
                        const double v = kLevels[k];
                        return std::array<double, 3>{v + noise(rng), v + noise(rng), v + noise(rng)};
                    }
                const double shade = 0.8 + 0.2 * std::sin(x * 0.3) * std::sin(y * 0.25);
                return std::array<double, 3>{shade * f.field[0] + noise(rng), shade * f.field[1] + noise(rng),
                                             shade * f.field[2] + noise(rng)};
            });
            RetinexOptions options;
            options.blackBalance = blackBalance;
            Picture out = in;
            for (int run = 1; run <= 2; ++run) {
                out = Enhanced(out, options);
                for (int k = 0; k < 4; ++k) {
                    SCOPED_TRACE(testing::Message() << "run " << run << ", level " << kLevels[k]);
                    const std::array<double, 3> mean =
                        MeanColour(out, left(k) + 4, kTop + 4, left(k) + kSide - 4, kTop + kSide - 4);
                    EXPECT_LT(retinex_test::LabOf(mean[0], mean[1], mean[2]).Chroma(), 3.0)
                        << mean[0] << ", " << mean[1] << ", " << mean[2];
                }
            }
        }
}

// A black background with a JPEG's colour noise (4 x 4 blocks of faint
// colour, about 1.5 of CIELAB chroma) and grain in brightness, with
// saturated magenta and blue objects in it, as galaxies on a night sky:
// the background comes out about as neutral as it went in, after one run
// and after a second. A black is lifted
// at about its own chromaticity, and CIELAB chroma grows with the
// lightness, several times over from near black: the blocks' colour came up
// with the lift; and the neighbourhood's colour, taken out of the pixels
// whose noise leans its way and not out of the others, left the background
// leaning to the objects' opposite colour, a green-grey mottle.
TEST(RetinexEngine, BlackBackgroundBesideSaturatedObjectsStaysNeutral)
{
    constexpr int kWidth = 240, kHeight = 160;
    const struct {
        double x, y, radius;
        std::array<double, 3> rgb;
    } objects[] = {{40, 40, 14, {190, 40, 170}}, {120, 110, 18, {40, 70, 210}}, {190, 50, 12, {200, 50, 190}},
                   {70, 125, 10, {50, 80, 220}},  {200, 125, 15, {180, 35, 160}}};
    // Each block's colour: channel offsets of mean 0, so that it has colour
    // and no brightness of its own.
    std::mt19937 rng(23);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<std::array<double, 3>> blocks((kWidth / 4) * (kHeight / 4));
    for (auto& block : blocks) {
        for (double& v : block)
            v = 2.5 * noise(rng);
        const double mean = (block[0] + block[1] + block[2]) / 3;
        for (double& v : block)
            v -= mean;
    }
    // The share of an object's colour at (x, y), and whether the place is
    // background, well away from every object.
    auto object = [&](int x, int y, std::array<double, 3>& rgb) {
        double most = 0, nearest = 1e9;
        for (const auto& o : objects) {
            const double r = std::hypot(x - o.x, y - o.y) / o.radius;
            const double share = std::exp(-2 * r * r);
            if (share > most) {
                most = share;
                rgb = o.rgb;
            }
            nearest = std::min(nearest, r);
        }
        return std::make_pair(most, nearest > 1.6);
    };
    const Picture in = Filled(kWidth, kHeight, [&](int x, int y) {
        std::array<double, 3> rgb{0, 0, 0};
        const double share = object(x, y, rgb).first;
        const auto& block = blocks[(y / 4) * (kWidth / 4) + x / 4];
        const double grain = 0.8 * noise(rng);
        std::array<double, 3> v;
        for (int c = 0; c < 3; ++c)
            v[c] = 9 + block[c] + grain + share * (rgb[c] - 9);
        return v;
    });
    // The background's mean chroma, pixel by pixel.
    auto chroma = [&](const Picture& p) {
        double sum = 0, count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::array<double, 3> rgb;
                if (!object(x, y, rgb).second)
                    continue;
                const std::uint8_t* px = p.At(x, y);
                sum += retinex_test::LabOf(px[0], px[1], px[2]).Chroma();
                count += 1;
            }
        return sum / count;
    };
    const double before = chroma(in);
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        out = Enhanced(out, RetinexOptions{});
        EXPECT_LT(chroma(out), before + 1.5) << "chroma before " << before;
    }
}

// The mean CIELAB chroma that `out` gives the input's blue sky: its pixels
// of L* 35 and more, chroma 12 to 40 and hue 200 to 300 degrees.
double SkyChroma(const Picture& in, const Picture& out)
{
    double sum = 0, count = 0;
    for (std::size_t i = 0; i + 2 < in.pixels.size(); i += 3) {
        const auto a = retinex_test::LabOf(in.pixels[i], in.pixels[i + 1], in.pixels[i + 2]);
        const double hue = a.Hue() < 0 ? a.Hue() + 360 : a.Hue();
        if (a.l < 35 || a.Chroma() < 12 || a.Chroma() >= 40 || hue < 200 || hue > 300)
            continue;
        sum += retinex_test::LabOf(out.pixels[i], out.pixels[i + 1], out.pixels[i + 2]).Chroma();
        count += 1;
    }
    return sum / count;
}

// A blue sky with white clouds over dark land: the sky is no cast, and
// keeps its chroma. Its own surround, the sky's blue was taken out of it as
// a neighbourhood's cast (16 % of its chroma on a real sky, 12 % here).
TEST(RetinexEngine, BlueSkyKeepsItsChroma)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 1.5);
    const Picture in = Filled(240, 160, [&](int x, int y) {
        const double n = noise(rng);
        if (y >= 110) {
            const double shade = 0.8 + 0.2 * std::sin(x * 0.4) * std::sin(y * 0.3);
            return std::array<double, 3>{shade * 40 + n, shade * 52 + n, shade * 30 + n};
        }
        const double dx = (x - 70) / 40.0, dy = (y - 40) / 14.0, ex = (x - 170) / 30.0, ey = (y - 70) / 10.0;
        if (dx * dx + dy * dy < 1 || ex * ex + ey * ey < 1)
            return std::array<double, 3>{235 + n, 236 + n, 238 + n};
        const double t = y / 110.0;
        return std::array<double, 3>{90 + 60 * t + n, 130 + 48 * t + n, 195 + 27 * t + n};
    });
    const double before = SkyChroma(in, in);
    EXPECT_GE(SkyChroma(in, Enhanced(in, RetinexOptions{})), 0.9 * before) << "chroma before " << before;
}

// A lake at dusk, blue all over: a mottled sky over dark water, brightened
// so far that the sky's blue comes out near white, where its texture is
// scaled back below white. The picture's cast is held to the one it went in
// with, by how the renderer's colours come out; taken as if the sky came out
// at white, brighter and so with more chroma than it does, the cast was held
// below the input's and the sky lost a tenth of its chroma and more (x0.89
// on a real one, x0.85 after a second run).
TEST(RetinexEngine, DuskSkyOverDarkWaterKeepsItsChromaAndTheCastItsSize)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 1.5);
    const Picture in = Filled(240, 160, [&](int x, int y) {
        const double n = noise(rng);
        const double mottle = 1 + 0.05 * std::sin(x * 0.9) * std::sin(y * 0.7) + 0.03 * std::sin(x * 0.31 + y * 0.23);
        if (y < 100) {
            const double t = y / 100.0;
            return std::array<double, 3>{mottle * (60 + 36 * t) + n, mottle * (100 + 39 * t) + n,
                                         mottle * (150 + 32 * t) + n};
        }
        const double shade = 0.8 + 0.2 * std::sin(x * 0.05) + 0.1 * std::sin(x * 0.4) * std::sin(y * 0.5);
        return std::array<double, 3>{shade * 22 + n, shade * 42 + n, shade * 72 + n};
    });
    const double before = SkyChroma(in, in);
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        out = Enhanced(out, RetinexOptions{});
        EXPECT_GE(SkyChroma(in, out), 0.9 * before) << "chroma before " << before;
        const std::array<double, 2> cast = CastChroma(in, out);
        EXPECT_LE(cast[1], cast[0] + 1.0) << "cast before " << cast[0];
    }
}

// A backlit landscape: a blue sky over dim, warm-lit grass, whose colours
// nearly cancel in the mean CIELAB colour while the mean of the channels'
// logs is warm (a dim colour has large log ratios and little chroma). Held
// along that warm mean, the cast the picture came out with grew instead
// (0.9 to 2.2 over two runs on a real one).
TEST(RetinexEngine, NearlyNeutralMeanOfSkyAndWarmGroundGetsNoCast)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 1.5);
    const Picture in = Filled(240, 160, [&](int x, int y) {
        const double n = noise(rng);
        const double sun = std::hypot(x - 160, y - 60);
        if (sun < 22) {
            const double glow = sun / 22.0;
            return std::array<double, 3>{255 - 10 * glow + n, 240 - 25 * glow + n, 200 - 20 * glow + n};
        }
        if (y < 80) {
            const double t = y / 80.0;
            return std::array<double, 3>{100 + 70 * t + n, 135 + 55 * t + n, 200 + 30 * t + n};
        }
        const double shade = 0.75 + 0.25 * std::sin(x * 0.3) * std::sin(y * 0.45) + 0.2 * (y - 80) / 80.0;
        return std::array<double, 3>{shade * 92 + n, shade * 66 + n, shade * 26 + n};
    });
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        out = Enhanced(out, RetinexOptions{});
        const std::array<double, 2> cast = CastChroma(in, out);
        EXPECT_LE(cast[1], cast[0] + 1.0) << "cast before " << cast[0];
    }
}

// Landscapes as the camera leaves them: a sky (from `sky` at the top to
// `horizon`) over land of `land` with texture of `texture` either way and a
// little grain, with a blown sun where `sun`.
Picture Landscape(double sky, double horizon, double land, double texture, bool sun)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    return Filled(240, 160, [&](int x, int y) {
        if (sun && std::hypot(x - 170, y - 30) < 9)
            return std::array<double, 3>{255, 255, 255};
        if (y < 90) {
            const double v = sky + (horizon - sky) * y / 90.0 + noise(rng);
            return std::array<double, 3>{0.92 * v, 0.97 * v, v};
        }
        const double v = land * (1 + 0.3 * std::sin(x * 0.05)) + texture * std::sin(x * 0.7) * std::sin(y * 0.9) +
                         noise(rng);
        return std::array<double, 3>{v, 0.95 * v, 0.75 * v};
    });
}

// A first result run again changes far less than the first run changed the
// photograph: the more a picture looks like the engine's own result, the
// gentler it renders. The already-edited check was yes or no and missed
// such results (a sky glowing up to white over dark land, darkest fifth
// still deep), and a second run changed them about as much as the first
// (x0.7 to x1.0), brighter again and flatter; a third did the same.
TEST(RetinexEngine, AFirstResultRunAgainChangesFarLessThanTheFirstRun)
{
    const struct {
        double sky, horizon, land, texture;
        bool sun;
    } cases[] = {{130, 258, 40, 25, false}, {110, 265, 50, 30, true}, {120, 255, 30, 20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sky " << c.sky << " to " << c.horizon << ", land " << c.land
                                        << (c.sun ? ", sun" : ""));
        const Picture in = Landscape(c.sky, c.horizon, c.land, c.texture, c.sun);
        RetinexReport first, second;
        const Picture once = Enhanced(in, RetinexOptions{}, &first);
        const Picture twice = Enhanced(once, RetinexOptions{}, &second);
        EXPECT_FALSE(first.priorEditingFound);
        EXPECT_TRUE(second.priorEditingFound);
        EXPECT_LE(MeanChange(once, twice), 0.5 * MeanChange(in, once));
    }
}

// Pictures unlike a landscape, run twice: a faint field of galaxies on
// black, lifted a long way, and a bright still life (a pale wall with red
// cups over a dark shelf, its median above the tone curve's target, which
// the first run changes little). The first result of the galaxies is taken
// for edited, yet a second run changed it 0.69 times as much as the first
// run: the black guards had held its median short of the target (67 against
// 110), and the second run's tone curve lifted it the whole way to the
// target for that median again.
TEST(RetinexEngine, AFirstResultOfAnyKindRunAgainChangesFarLessThanTheFirstRun)
{
    std::mt19937 rng(13);
    std::normal_distribution<double> noise(0.0, 1.0);
    auto blob = [](double x, double y, double cx, double cy, double r) {
        return std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * r * r));
    };
    const Picture stillLife = Filled(240, 160, [&](int x, int y) {
        if (y >= 130) {
            const double v = 22 + 6 * std::sin(x * 0.3) + noise(rng);
            return std::array<double, 3>{v, 0.95 * v, 0.9 * v};
        }
        for (const double cx : {70.0, 165.0})
            if (std::hypot((x - cx) / 32.0, (y - 85) / 45.0) < 1) {
                const double shade = 0.55 + 0.45 * std::cos((x - cx) / 32.0 * 1.4 - 0.4);
                return std::array<double, 3>{243 * shade + noise(rng), 45 * shade + noise(rng),
                                             35 * shade + noise(rng)};
            }
        const double v = 140 + 98 * (1 - y / 130.0) + 4 * std::sin(x * 0.05) + noise(rng);
        return std::array<double, 3>{v, 0.98 * v, 0.93 * v};
    });
    const Picture galaxies = Filled(240, 160, [&](int x, int y) {
        const double glow = 10 + 8 * blob(x, y, 120, 80, 70) + 220 * blob(x, y, 60, 50, 10) +
                            200 * blob(x, y, 180, 110, 14) + 230 * blob(x, y, 150, 30, 4) + noise(rng);
        return std::array<double, 3>{glow, 0.9 * glow, 1.1 * glow};
    });
    // Red cups on a pale tablecloth under soft light, a thin dark shadow under
    // the table's edge: its median far above the target and its whites short
    // of white. The first run changes it little; its result looks edited in
    // part, and a second run changed it 0.64 times as much as the first run.
    const Picture cups = Filled(240, 160, [&](int x, int y) {
        if (y >= 140) {
            const double v = 20 + 3 * std::sin(x * 0.4) + noise(rng);
            return std::array<double, 3>{v, 0.96 * v, 0.92 * v};
        }
        for (const double cx : {60.0, 130.0, 195.0})
            if (std::hypot((x - cx) / 20.0, (y - 80) / 28.0) < 1) {
                const double shade = 0.6 + 0.4 * std::cos((x - cx) / 20.0 * 1.3 - 0.3);
                return std::array<double, 3>{246 * shade + noise(rng), 45 * shade + noise(rng),
                                             38 * shade + noise(rng)};
            }
        const double v = 175 + 60 * (1 - y / 140.0) + 5 * std::sin(x * 0.07) + 2 * noise(rng);
        return std::array<double, 3>{1.02 * v, v, 0.94 * v};
    });
    const struct {
        const char* what;
        Picture in;
    } cases[] = {{"bright still life", stillLife}, {"faint galaxies", galaxies}, {"cups on a pale cloth", cups}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RetinexReport first, second;
        const Picture once = Enhanced(c.in, RetinexOptions{}, &first);
        const Picture twice = Enhanced(once, RetinexOptions{}, &second);
        EXPECT_FALSE(first.priorEditingFound);
        EXPECT_TRUE(second.priorEditingFound);
        EXPECT_LE(MeanChange(once, twice), 0.5 * MeanChange(c.in, once))
            << "first " << MeanChange(c.in, once) << ", second " << MeanChange(once, twice);
    }
}

// Photographs as the camera left them render at full strength, the same as
// with the already-edited check off: a high-key snowfield with blown white
// over dark rocks (median far above where the tone curve would put it), a
// hazy landscape whose range stops well short of white, and a backlit one
// whose sky glows up to white (its first result is taken for an edited
// picture, above).
TEST(RetinexEngine, UntouchedHighKeyHazyAndBacklitPhotographsRenderAtFullStrength)
{
    std::mt19937 rng(9);
    std::normal_distribution<double> noise(0.0, 1.0);
    const Picture snow = Filled(240, 160, [&](int x, int y) {
        if (y < 20) {
            const double v = 25 + 10 * std::sin(x * 0.6) * std::sin(y * 0.8) + noise(rng);
            return std::array<double, 3>{v, v, 1.05 * v};
        }
        if (y >= 100 && y < 106)
            return std::array<double, 3>{255, 255, 255};
        const double v = 230 + 12 * std::sin(x * 0.1) * std::sin(y * 0.13) + noise(rng);
        return std::array<double, 3>{0.97 * v, 0.99 * v, v};
    });
    const struct {
        const char* what;
        Picture in;
    } cases[] = {{"high-key snowfield", snow},
                 {"hazy landscape", Landscape(185, 200, 140, 12, false)},
                 {"backlit landscape", Landscape(120, 255, 30, 20, true)}};
    RetinexOptions unchecked;
    unchecked.detectPriorEditing = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RetinexReport report;
        const Picture out = Enhanced(c.in, RetinexOptions{}, &report);
        EXPECT_FALSE(report.priorEditingFound);
        EXPECT_EQ(out.pixels, Enhanced(c.in, unchecked).pixels);
    }
}

// A blown sun in its warm glow above a dark landscape, run three times:
// the sun stays white and never comes out darker than its glow. Near-white
// input was held at 98 % of its own luminance, so white came out 250 and
// each run took the sun further down (250, 243, 238, ...), below the glow.
TEST(RetinexEngine, BlownSunStaysWhiteAndBrighterThanItsGlowRunAfterRun)
{
    constexpr double kX = 160, kY = 60, kSun = 12;
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    const Picture in = Filled(320, 200, [&](int x, int y) {
        const double r = std::hypot(x - kX, y - kY);
        if (r < kSun)
            return std::array<double, 3>{255, 255, 255};
        if (y >= 120) {
            const double v = 30 + 12 * std::sin(x * 0.2) * std::sin(y * 0.3) + noise(rng);
            return std::array<double, 3>{v, 0.9 * v, 0.8 * v};
        }
        const double v = std::max(250 - 110 * (r - kSun) / 120, 120.0) + noise(rng);
        return std::array<double, 3>{v, 0.92 * v, 0.8 * v};
    });
    auto ring = [&](const Picture& p, double from, double to) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < p.width; ++x) {
                const double r = std::hypot(x - kX, y - kY);
                if (r >= from && r < to) {
                    sum += retinex_test::LumaAt(p, x, y);
                    ++n;
                }
            }
        return sum / n;
    };
    Picture out = in;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        out = Enhanced(out, RetinexOptions{});
        const std::array<double, 3> sun = MeanColour(out, 155, 55, 166, 66);
        for (int c = 0; c < 3; ++c)
            EXPECT_GE(sun[c], 254.0) << "channel " << c;
        EXPECT_GE(ring(out, 0, kSun - 4), ring(out, kSun + 2, kSun + 8));
    }
}

// Small blown highlights on a saturated colour that is lifted past white
// (glints on a yellow petal before black): they stay as white as they went
// in. The scaling back of saturated colours past white went by the
// neighbourhood's share of saturated pixels, and took a blown pixel among
// them down with them, to 244.
TEST(RetinexEngine, BlownGlintsOnASaturatedColourPastWhiteStayWhite)
{
    auto glint = [](int x, int y) { return x >= 80 && std::hypot((x - 80) % 40 - 20, y % 40 - 20) < 3; };
    const std::array<double, 3> black{6, 6, 3}, petal{229, 153, 3}, white{255, 255, 255};
    const Picture in = Painted(240, 160, [&](int x, int y) { return x < 60 ? black : glint(x, y) ? white : petal; });
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        out = Enhanced(out, RetinexOptions{});
        // The glints' middles; the grain takes some of their channels a
        // step or two below white.
        for (int y = 20; y < 160; y += 40)
            for (int x = 100; x < 240; x += 40)
                for (int c = 0; c < 3; ++c)
                    EXPECT_GE(out.At(x, y)[c], in.At(x, y)[c] - 1) << x << ", " << y << " channel " << c;
    }
}

// A blown white area (a window over a dim room) whose grain and a JPEG's
// rounding leave it at 251 to 255: it stays as white as it went in, after
// one run and after a second. The near-white protection reached its full
// strength only at 255, so such whites lost a step or two on each run.
TEST(RetinexEngine, BlownWhiteWithGrainStaysWhiteRunAfterRun)
{
    std::mt19937 rng(13);
    std::normal_distribution<double> noise(0.0, 1.5);
    const Picture in = Filled(240, 160, [&](int x, int y) {
        if (x >= 140 && x < 220 && y >= 30 && y < 130) {
            const double v = 253.5 + noise(rng);
            return std::array<double, 3>{v, v + noise(rng) * 0.5, v - 0.5};
        }
        const double v = 45 + 20 * std::sin(x * 0.07) * std::sin(y * 0.11) + noise(rng);
        return std::array<double, 3>{v, 0.92 * v, 0.8 * v};
    });
    // The median of the darkest channel over the window's inner part.
    auto darkest = [](const Picture& p) {
        std::vector<int> v;
        for (int y = 40; y < 120; ++y)
            for (int x = 150; x < 210; ++x) {
                const auto px = p.At(x, y);
                v.push_back(std::min({px[0], px[1], px[2]}));
            }
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const int before = darkest(in);
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        out = Enhanced(out, RetinexOptions{});
        EXPECT_GE(darkest(out), before - 1);
    }
}

// A clean, smooth dark field (no grain, as a downsized JPEG's), lit
// beside a bright one, with single pixels two steps darker here and there:
// each dip comes up with the field, not several times deeper. The noise
// level of such a picture is about the rounding, so the noise gate took
// the lone dips for detail and amplified them with it, into dark specks.
TEST(RetinexEngine, LoneDipsInACleanSmoothFieldComeUpWithTheField)
{
    auto speck = [](int x, int y) { return x >= 12 && x < 140 && y >= 8 && y < 152 && (x * 7 + y * 13) % 53 == 0; };
    const Picture in = Drawn(240, 160, [&](int x, int y, double) {
        if (x >= 160)
            return 170.0 + 10 * std::sin(y * 0.05);
        const double field = 16 + 3 * std::sin(x * 0.03) + 2 * std::cos(y * 0.04);
        return speck(x, y) ? std::round(field) - 2 : field;
    });
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const Picture before = out;
        out = Enhanced(before, RetinexOptions{});
        // The dips against their eight neighbours, and the field's lift.
        double dipIn = 0, dipOut = 0;
        int n = 0;
        for (int y = 8; y < 152; ++y)
            for (int x = 12; x < 140; ++x)
                if (speck(x, y)) {
                    double aroundIn = 0, aroundOut = 0;
                    for (int j = -1; j <= 1; ++j)
                        for (int i = -1; i <= 1; ++i)
                            if (i != 0 || j != 0) {
                                aroundIn += retinex_test::LumaAt(before, x + i, y + j) / 8;
                                aroundOut += retinex_test::LumaAt(out, x + i, y + j) / 8;
                            }
                    dipIn += aroundIn - retinex_test::LumaAt(before, x, y);
                    dipOut += aroundOut - retinex_test::LumaAt(out, x, y);
                    ++n;
                }
        ASSERT_GT(n, 100);
        ASSERT_GT(dipIn / n, 1.0);
        const double lift = MeanLuma(out, 12, 8, 140, 152) / MeanLuma(before, 12, 8, 140, 152);
        EXPECT_GT(lift, run == 1 ? 1.5 : 1.0);
        EXPECT_LT(dipOut / dipIn, 1.5 * lift) << "lift x" << lift;
    }
}

// Clean dark water, as a downsized JPEG holds it: a smooth bluish gradient
// of luminance 20 to 40 in whole steps, lit beside a bright sky, with dips
// of two steps here and there that stand alone out of their neighbours
// though they are not single pixels along a row: pairs across, down and
// on the diagonal, and a single pixel beside one a step dark. Each dip
// comes up as a plain lift of the water would bring it, not deeper: taken
// for detail, a pair came out more than twice as deep as the lift.
TEST(RetinexEngine, LoneDipsAndPairsInCleanDarkWaterComeUpWithTheWater)
{
    struct Dip {
        int dx, dy, steps;
    };
    const struct {
        const char* name;
        std::vector<Dip> dips;
    } shapes[] = {{"single", {{0, 0, 2}}},
                  {"pair across", {{0, 0, 2}, {1, 0, 2}}},
                  {"pair down", {{0, 0, 2}, {0, 1, 2}}},
                  {"pair diagonal", {{0, 0, 2}, {1, 1, 2}}},
                  {"beside a shallower one", {{0, 0, 2}, {1, 0, 1}}}};
    constexpr int kShapes = sizeof shapes / sizeof shapes[0];
    constexpr int kWater = 200, kSpacing = 9;
    // Which shape has its corner at (x, y), and how deep a pixel dips.
    auto shapeAt = [&](int x, int y) {
        if (x < 8 || x >= kWater - 8 || y < 8 || y >= 152 || x % kSpacing != 0 || y % kSpacing != 0)
            return -1;
        return (x / kSpacing + 2 * (y / kSpacing)) % kShapes;
    };
    auto steps = [&](int x, int y) {
        for (int j = -1; j <= 0; ++j)
            for (int i = -1; i <= 0; ++i) {
                const int s = shapeAt(x + i, y + j);
                if (s >= 0)
                    for (const Dip& d : shapes[s].dips)
                        if (d.dx == -i && d.dy == -j)
                            return d.steps;
            }
        return 0;
    };
    const double lake[3] = {0.55, 1.05, 1.9};
    const Picture in = Filled(kWater + 60, 160, [&](int x, int y) {
        std::array<double, 3> v;
        const double field =
            x >= kWater ? 170 + 10 * std::sin(y * 0.05) : 20 + 20.0 * y / 160 + 1.5 * std::sin(x * 0.05);
        for (int c = 0; c < 3; ++c)
            v[c] = x >= kWater ? field : std::round(field * lake[c]) - steps(x, y);
        return v;
    });
    Picture out = in;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const Picture before = out;
        out = Enhanced(before, RetinexOptions{});
        const double lift = MeanLuma(out, 8, 8, kWater - 8, 152) / MeanLuma(before, 8, 8, kWater - 8, 152);
        EXPECT_GT(lift, run == 1 ? 1.5 : 1.0);
        for (int s = 0; s < kShapes; ++s) {
            SCOPED_TRACE(shapes[s].name);
            // The two-step dips against their neighbours outside the shape.
            double dipIn = 0, dipOut = 0;
            int n = 0;
            for (int y = 8; y < 152; ++y)
                for (int x = 8; x < kWater - 8; ++x) {
                    if (shapeAt(x, y) != s)
                        continue;
                    for (const Dip& d : shapes[s].dips) {
                        if (d.steps != 2)
                            continue;
                        const int px = x + d.dx, py = y + d.dy;
                        double aroundIn = 0, aroundOut = 0;
                        int around = 0;
                        for (int j = -1; j <= 1; ++j)
                            for (int i = -1; i <= 1; ++i)
                                if (steps(px + i, py + j) == 0) {
                                    aroundIn += retinex_test::LumaAt(before, px + i, py + j);
                                    aroundOut += retinex_test::LumaAt(out, px + i, py + j);
                                    ++around;
                                }
                        dipIn += aroundIn / around - retinex_test::LumaAt(before, px, py);
                        dipOut += aroundOut / around - retinex_test::LumaAt(out, px, py);
                        ++n;
                    }
                }
            ASSERT_GT(n, 50);
            ASSERT_GT(dipIn / n, 1.0);
            EXPECT_LT(dipOut / dipIn, 1.3 * lift) << "lift x" << lift;
        }
    }
}

// Whether the pixel at (x, y) of `lone` lies below all eight of its
// neighbours; the sums of those neighbours' luminance in `lone` and at the
// same places of `other`.
bool LoneAt(const Picture& lone, const Picture& other, int x, int y, double& aroundLone, double& aroundOther)
{
    const double v = retinex_test::LumaAt(lone, x, y);
    bool below = true;
    aroundLone = aroundOther = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            if (i != 0 || j != 0) {
                const double u = retinex_test::LumaAt(lone, x + i, y + j);
                below = below && u > v;
                aroundLone += u;
                aroundOther += retinex_test::LumaAt(other, x + i, y + j);
            }
    return below;
}

// The input's lone dips of a step and more within [x0, x1) x [y0, y1): the
// pixels below all eight of their neighbours, and their summed depth below
// the neighbours' mean, in the input and at the same pixels of the output.
struct LoneDips {
    double in = 0, out = 0;
    int n = 0;
};
LoneDips LoneDipsOf(const Picture& in, const Picture& out, int x0, int y0, int x1, int y1)
{
    LoneDips dips;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double v = retinex_test::LumaAt(in, x, y);
            double aroundIn, aroundOut;
            const bool lone = LoneAt(in, out, x, y, aroundIn, aroundOut);
            if (!lone || aroundIn / 8 - v < 1.0)
                continue;
            dips.in += aroundIn / 8 - v;
            dips.out += aroundOut / 8 - retinex_test::LumaAt(out, x, y);
            ++dips.n;
        }
    return dips;
}

// Dark water with a camera's grain in each channel, bluish, beside a bright
// shore: the pixels of the grain that lie below all eight of their
// neighbours come up as a plain lift of the water brings them (their depth
// against their neighbours times the water's lift), and no deeper. The
// noise gate gives them the slope of the picture's light, but where the
// tone curve stretches the shadows that slope came out half as deep again
// as the lift: the dark flecks of grainy water and bokeh.
TEST(RetinexEngine, LoneDipsOfDarkGrainComeUpNoDeeperThanTheWater)
{
    const double water[3] = {0.55, 1.05, 1.9};
    const struct {
        const char* name;
        double level, grain;
    } cases[] = {{"dark", 22, 1.2}, {"deeper", 14, 1.0}, {"grainier", 30, 2.0}, {"grainy", 30, 3.5}};
    // Grain of three steps and more is past the speck's own reach at its
    // noise level: the noise gate took most of each dip, and the tone
    // curve's slope with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(29);
        std::normal_distribution<double> noise(0.0, c.grain);
        const Picture in = Filled(260, 160, [&](int x, int y) {
            std::array<double, 3> v;
            for (int ch = 0; ch < 3; ++ch)
                v[ch] = x >= 200 ? 170 + 10 * std::sin(y * 0.05) + noise(rng)
                                 : c.level * water[ch] * (1 + 0.2 * y / 160.0) + noise(rng);
            return v;
        });
        const Picture out = Enhanced(in, RetinexOptions{});
        const double lift = MeanLuma(out, 8, 8, 192, 152) / MeanLuma(in, 8, 8, 192, 152);
        ASSERT_GT(lift, 1.5);
        const LoneDips dips = LoneDipsOf(in, out, 8, 8, 192, 152);
        ASSERT_GT(dips.n, 200);
        EXPECT_LT(dips.out / dips.in, 1.1 * lift) << "lift x" << lift << ", " << dips.n << " dips";
    }
}

// The result's lone dips (below all eight neighbours) within [x0, x1) x
// [y0, y1), and how many of them lie deeper than twice the same pixel's dip
// before (none where it was no dip) lifted by its 9 x 9 neighbourhood's
// lift, plus a level.
struct DeepDips {
    int dips = 0, deep = 0;
};
DeepDips DeepDipsOf(const Picture& before, const Picture& out, int x0, int y0, int x1, int y1)
{
    DeepDips d;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double v = retinex_test::LumaAt(out, x, y);
            double aroundIn, aroundOut;
            if (!LoneAt(out, before, x, y, aroundOut, aroundIn))
                continue;
            double wideIn = 0, wideOut = 0;
            for (int j = -4; j <= 4; ++j)
                for (int i = -4; i <= 4; ++i) {
                    wideIn += retinex_test::LumaAt(before, x + i, y + j);
                    wideOut += retinex_test::LumaAt(out, x + i, y + j);
                }
            const double dipIn = std::max(aroundIn / 8 - retinex_test::LumaAt(before, x, y), 0.0);
            ++d.dips;
            d.deep += aroundOut / 8 - v > 2 * (wideOut / wideIn) * dipIn + 1;
        }
    return d;
}

// Clean, smooth dark gradients, as a downsized JPEG holds a dusk sky or the
// dark of bokeh: whole 8-bit steps with a wobble of a quarter step before
// the rounding, beside a bright field. Their pixels lie a step below some
// of their neighbours at most, and no dip of the result is more than twice
// as deep as a plain lift of its neighbourhood makes it. The noise gate's
// knee rose past the detail's own slope just beyond the noise core (to 1.4
// in scenic), and through a tone curve stretching the shadows one-step
// corners of the rounding came out as specks of 6-10 levels.
TEST(RetinexEngine, RoundingStepsOfACleanDarkGradientComeUpWithTheGradient)
{
    const struct {
        const char* name;
        double level, span, wobble;
    } cases[] = {{"dim", 20, 12, 0.25}, {"dimmer", 30, 12, 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture in = Drawn(460, 320, [&](int x, int y, double noise) {
            if (x >= 400)
                return 170.0 + 10 * std::sin(y * 0.05);
            return c.level + c.wobble * noise +
                   c.span * (0.5 + 0.3 * std::sin(x * 0.021 + y * 0.013) + 0.2 * std::cos(y * 0.033 - x * 0.008));
        });
        Picture out = in;
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run);
            const Picture before = out;
            out = Enhanced(before, RetinexOptions{});
            ASSERT_GT(MeanLuma(out, 8, 8, 376, 312) / MeanLuma(before, 8, 8, 376, 312), run == 1 ? 1.5 : 1.0);
            const DeepDips d = DeepDipsOf(before, out, 8, 8, 376, 312);
            ASSERT_GT(d.dips, 1000);
            EXPECT_LT(100.0 * d.deep / d.dips, 3.0) << d.deep << " of " << d.dips << " dips";
        }
    }
}

// A dark out-of-focus background whose darkest pixels lie well above black
// (a leaf before dark bokeh), as a clean JPEG holds it: a smooth dark field
// at about 38 in whole steps, with a wobble of a third of a step before the
// rounding, beside brighter leaves. It is the darkest fifth of the picture,
// and the tone curve that opens it from the black point just below rose to
// many times the slope in logs there: its one-step mottle came out as dark
// flecks, 9 % of its dips twice as deep as a plain lift and more. Held, the
// mottle comes up with the field.
TEST(RetinexEngine, MottleOfADarkBokehAboveBlackComesUpWithTheBokeh)
{
    const Picture in = Drawn(460, 320, [](int x, int y, double noise) {
        if (x >= 150)
            return 130.0 + 60 * std::sin(x * 0.05) * std::sin(y * 0.04) + 20 * std::sin(x * 0.31 + y * 0.23);
        return 38.0 + 0.3 * noise + 2.0 * std::sin(x * 0.021 + y * 0.013);
    });
    const Picture out = Enhanced(in, RetinexOptions{});
    ASSERT_GT(MeanLuma(out, 8, 8, 140, 312) / MeanLuma(in, 8, 8, 140, 312), 1.2);
    const DeepDips d = DeepDipsOf(in, out, 8, 8, 140, 312);
    ASSERT_GT(d.dips, 300);
    EXPECT_LT(100.0 * d.deep / d.dips, 3.0) << d.deep << " of " << d.dips << " dips";
}

// A blown lamp with grain beside a dim room: near white the picture keeps
// its own luminance, and so must the grain's lone dips. A dip's neighbours
// are protected as near white, and the dip itself, a few steps further
// from white, was protected less and went down the tone curve's shoulder:
// grey specks three times as deep as the input's on a white lamp.
TEST(RetinexEngine, LoneDipsOfGrainNearWhiteStayAsDeepAsTheyWere)
{
    std::mt19937 rng(31);
    std::normal_distribution<double> noise(0.0, 2.0);
    const Picture in = Filled(260, 160, [&](int x, int y) {
        std::array<double, 3> v;
        for (int ch = 0; ch < 3; ++ch)
            v[ch] = x >= 130 ? 249 - 3 * ch + noise(rng) : 40 + 20 * std::sin(x * 0.1) * std::sin(y * 0.08) + noise(rng);
        return v;
    });
    const Picture out = Enhanced(in, RetinexOptions{});
    // Over the lamp's lone dips.
    const LoneDips dips = LoneDipsOf(in, out, 138, 8, 252, 152);
    ASSERT_GT(dips.n, 200);
    EXPECT_LT(dips.out / dips.in, 1.3) << dips.n << " dips";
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
