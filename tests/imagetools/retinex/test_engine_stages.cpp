// The Retinex engine's stages that can be tested alone, on small drawn
// inputs: the noise estimate, the tone-curve fit, the cast measure and the
// CIELAB of runs of pixels with the neutral hold's test.
#include "retinex/engine_colour_cast.h"
#include "retinex/engine_input.h"
#include "retinex/engine_tone_curve.h"

#include "retinex_test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <random>
#include <vector>

namespace {

using namespace lumenade::retinex::engine;
using retinex_test::Picture;

// A grey picture: `level(x)` plus Gaussian grain of deviation `grain(x)`,
// the same in every channel, rounded to bytes.
template <typename Level, typename Grain>
Picture GreyWithGrain(int width, int height, Level level, Grain grain)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(3 * static_cast<std::size_t>(width) * height);
    std::mt19937 random(11);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double v = std::clamp(std::round(level(x) + grain(x) * normal(random)), 0.0, 255.0);
            std::uint8_t* px = &p.pixels[3 * (static_cast<std::size_t>(y) * width + x)];
            px[0] = px[1] = px[2] = static_cast<std::uint8_t>(v);
        }
    return p;
}

// ---------------------------------------------------------------------------
// The noise estimate
// ---------------------------------------------------------------------------

struct NoiseCase {
    double grain;     // deviation drawn, 8-bit steps
    double expected;  // the level the estimate should find
};

class NoiseOfFlatGrey : public testing::TestWithParam<NoiseCase> {};

// Rounding to bytes adds its own 1/12 step squared of variance.
TEST_P(NoiseOfFlatGrey, IsFoundAtEveryLevel)
{
    const NoiseCase c = GetParam();
    Picture p = GreyWithGrain(256, 256, [](int) { return 120.0; }, [&](int) { return c.grain; });
    const std::array<float, 256> noise = EstimateNoise(p.View());
    for (int v : {0, 60, 120, 255}) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(noise[v], c.expected, 0.15 * c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Grain, NoiseOfFlatGrey,
                         testing::Values(NoiseCase{0.0, kLeastNoise}, NoiseCase{1.0, std::sqrt(1.0 + 1 / 12.0)},
                                         NoiseCase{2.5, 2.5}, NoiseCase{6.0, 6.0}));

TEST(NoiseEstimate, NoisierShadowsKeepTheirOwnLevelAndQuieterLightsThePictures)
{
    // Dark and grainy on the left, bright and quiet on the right: the dark
    // band finds its own level; the bright one, quieter than the picture as a
    // whole, takes the picture's (the quietest blocks overall).
    Picture p = GreyWithGrain(
        512, 256, [](int x) { return x < 256 ? 48.0 : 200.0; }, [](int x) { return x < 256 ? 6.0 : 1.5; });
    const std::array<float, 256> noise = EstimateNoise(p.View());
    EXPECT_NEAR(noise[48], 6.0, 0.9);
    EXPECT_NEAR(noise[200], 1.5, 0.3);
    EXPECT_GT(noise[48], 3 * noise[200]);
}

TEST(NoiseEstimate, TextureFillingABandIsNoGrain)
{
    // Three columns with the same grain, at levels in neighbouring bands; the
    // middle one also carries a fine pattern in every block, so that even its
    // quietest blocks hold it. Taken for grain, the noise gate would flatten
    // that pattern: its band stays within a step of its neighbours' level
    // (taken on its own, it read as 5.5).
    constexpr double kGrain = 1.5;
    Picture p;
    p.width = 576;
    p.height = 448;
    p.pixels.resize(3 * static_cast<std::size_t>(p.width) * p.height);
    std::mt19937 random(5);
    std::normal_distribution<double> normal(0.0, kGrain);
    const double twoPi = 2 * std::acos(-1.0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int column = x / 192;
            double v = 112.0 + 32.0 * column + normal(random);
            if (column == 1)
                v += 10.0 * std::sin(twoPi * x / 4.0 + 0.5) * std::sin(twoPi * y / 4.0 + 0.5);
            std::uint8_t* px = &p.pixels[3 * (static_cast<std::size_t>(y) * p.width + x)];
            px[0] = px[1] = px[2] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
        }
    const std::array<float, 256> noise = EstimateNoise(p.View());
    EXPECT_NEAR(noise[112], kGrain, 0.3);
    EXPECT_NEAR(noise[176], kGrain, 0.3);
    EXPECT_LT(noise[144], 2.5);
}

// Texture in every block, smooth from pixel to pixel as a JPEG leaves a
// photograph's rock or foliage, at level 120, with `grain` steps of grain
// drawn over it from seed `seed`.
Picture FineTextureWithGrain(int width, int height, double grain, unsigned seed)
{
    const double twoPi = 2 * std::acos(-1.0);
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(3 * static_cast<std::size_t>(p.width) * p.height);
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double v = 120.0 + 6.0 * std::sin(twoPi * x / 4.5 + 0.4 * std::sin(twoPi * y / 23.0)) +
                             6.0 * std::sin(twoPi * y / 4.0) + grain * normal(random);
            std::uint8_t* px = &p.pixels[3 * (static_cast<std::size_t>(y) * p.width + x)];
            px[0] = px[1] = px[2] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
        }
    return p;
}

struct TextureCase {
    double grain;    // deviation drawn over the texture, 8-bit steps
    double least;    // the estimate lies between these
    double most;
};

class NoiseUnderFineTexture : public testing::TestWithParam<TextureCase> {};

// Fine texture (FineTextureWithGrain): even the quietest blocks hold it, and
// it read as more than two steps of grain (grain over it as half again its
// own), which the noise gate then flattened. Grain over it is still found,
// most of it (the texture, three times as strong, takes some with it).
TEST_P(NoiseUnderFineTexture, TellsItFromGrain)
{
    const TextureCase c = GetParam();
    Picture p = FineTextureWithGrain(384, 384, c.grain, 3);
    const std::array<float, 256> noise = EstimateNoise(p.View());
    EXPECT_GE(noise[120], c.least);
    EXPECT_LE(noise[120], c.most);
}

INSTANTIATE_TEST_SUITE_P(Grain, NoiseUnderFineTexture,
                         testing::Values(TextureCase{0.0, kLeastNoise, 0.8}, TextureCase{0.5, kLeastNoise, 0.8},
                                         TextureCase{2.0, 1.3, 2.3}, TextureCase{4.0, 3.0, 4.6}));

// The estimate gathers its blocks from all cores in whatever order they
// finish; on a textured picture many blocks share a residual, and the
// estimate must come out the same whichever of them it takes first.
TEST(NoiseEstimate, IsTheSameRunAfterRun)
{
    Picture p = FineTextureWithGrain(2048, 1536, 2.0, 5);
    const std::array<float, 256> first = EstimateNoise(p.View());
    for (int run = 1; run < 20; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(EstimateNoise(p.View()), first);
    }
}

TEST(NoiseEstimate, ClippedBlocksAreLeftOut)
{
    // Grain at white clips; what is left of it must not count as quiet, for
    // the picture or for the band of white, which has no blocks of its own.
    Picture p = GreyWithGrain(
        512, 256, [](int x) { return x < 256 ? 255.0 : 100.0; }, [](int) { return 3.0; });
    const std::array<float, 256> noise = EstimateNoise(p.View());
    EXPECT_NEAR(noise[100], 3.0, 0.45);
    EXPECT_NEAR(noise[255], 3.0, 0.45);
}

TEST(NoiseEstimate, CountsEveryPixelsLuminanceWhateverTheSize)
{
    // Rows outside the blocks (below the last row of blocks, or all of a
    // picture too small for one) are counted too.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 2}, std::pair{37, 53}, std::pair{64, 18}, std::pair{100, 17}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        Picture p = retinex_test::MakeScene(w, h, 120, 10, std::array<double, 3>{1.0, 0.8, 0.6}.data());
        Histogram256 expected{};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ++expected[LumaOf(p.At(x, y))];
        Histogram256 counted{};
        EstimateNoise(p.View(), &counted);
        EXPECT_EQ(counted, expected);
    }
}

// ---------------------------------------------------------------------------
// The tone-curve fit
// ---------------------------------------------------------------------------

// Statistics drawn by hand: `count` pixels at log luminance y with colour d.
// Only `judged` pixels count toward the mid-tones' cast, as those of an input
// neither near black nor near white.
void AddPixels(ToneStats& stats, double y, double count, const double d[3] = nullptr, bool judged = true)
{
    const int bin = BinOf(static_cast<float>(y));
    stats.hist[bin] += static_cast<std::uint64_t>(count);
    auto& level = stats.byLevel[bin * kCoarseBins / kBins];
    for (int c = 0; c < 3; ++c) {
        level[c] += (d ? d[c] : 0.0) * count;
        if (judged)
            stats.castSum[c] += (d ? d[c] : 0.0) * count;
    }
    level[3] += count;
    if (judged)
        stats.castWeight += count;
    stats.sampled += count;
}

// `steps` grey steps of 100 pixels each, evenly from log luminance `from`
// up to (not including) `to`.
void AddSpread(ToneStats& stats, double from, double to, int steps)
{
    for (int i = 0; i < steps; ++i)
        AddPixels(stats, from + (to - from) * i / steps, 100);
}

// An input whose pixels lie in bands, each `count` pixels spread evenly
// over the 8-bit values [from, to].
struct LevelBand {
    int from, to;
    double count;
};

LumaStats InputOfBands(std::initializer_list<LevelBand> bands)
{
    Histogram256 hist{};
    double total = 0;
    for (const LevelBand& band : bands) {
        for (int v = band.from; v <= band.to; ++v)
            hist[v] += band.count / (band.to - band.from + 1);
        total += band.count;
    }
    return StatsOfLuma(hist, total);
}

// An even spread of log luminance over [from, to], of grey pixels, and an
// input whose luminance is spread evenly over [low, high] in 8-bit values.
struct Drawn {
    ToneStats stats;
    LumaStats input;
};

Drawn EvenSpread(double from, double to, int low, int high, const double d[3] = nullptr)
{
    Drawn drawn;
    for (int i = 0; i <= 200; ++i)
        AddPixels(drawn.stats, from + (to - from) * i / 200.0, 100, d);
    Histogram256 hist{};
    for (int v = low; v <= high; ++v)
        hist[v] = 100;
    drawn.input = StatsOfLuma(hist, 100.0 * (high - low + 1));
    return drawn;
}

bool Monotone(const ToneCurve& tone, double from, double to)
{
    double last = -1;
    for (int i = 0; i <= 400; ++i) {
        const double t = tone(from + (to - from) * i / 400.0);
        if (!(t >= last && t >= 0 && t <= 1))
            return false;
        last = t;
    }
    return true;
}

struct ToneCase {
    const char* name;
    int low, high;      // the input's luminance, 8-bit
    double target;      // where the median lands, 0..1
};

class ToneCurveFitByInput : public testing::TestWithParam<ToneCase> {};

TEST_P(ToneCurveFitByInput, PlacesTheMedianByTheInputsBrightnessAndKeepsItsBlacksDeep)
{
    const ToneCase c = GetParam();
    const Drawn drawn = EvenSpread(1.0, 2.5, c.low, c.high);
    const ToneCurve tone = FitToneCurve(drawn.stats, drawn.input, {}, {});
    EXPECT_TRUE(Monotone(tone, 0.0, 3.5));
    EXPECT_NEAR(tone(LumaPercentile(drawn.stats, 0.5)), c.target, 0.005);
    // The darkest hundredth comes out no lighter than the input allows.
    const double allowed = BlackAllowed(Percentile(drawn.input.hist, kBlackGuards[0].share), kBlackGuards[0].lift);
    EXPECT_LE(tone(LumaPercentile(drawn.stats, kBlackGuards[0].share)), allowed + 1e-6);
    // The robust top comes near white without reaching it.
    EXPECT_GT(tone(2.5), 0.9);
    EXPECT_LT(tone(2.5), 1.0);
}

// The target is 0.6 median + 75, held to 110..150, on 0..255.
INSTANTIATE_TEST_SUITE_P(Inputs, ToneCurveFitByInput,
                         testing::Values(ToneCase{"dark", 0, 40, 110 / 255.0},
                                         ToneCase{"middling", 20, 180, (0.6 * 100.5 + 75) / 255.0},
                                         ToneCase{"bright", 120, 255, 150 / 255.0}),
                         [](const testing::TestParamInfo<ToneCase>& info) { return info.param.name; });

// A picture whose upper 60 % lies within a twentieth of a log (a bright
// mass, the result's log luminance 1.95..2.0) over darker objects (1.0..1.9),
// with the mass's input at the 8-bit values [from, to] and the objects' at
// 10..120: a fog keeps its level (its top no darker, brought up by at most
// a third of its headroom) and most of its gradient from its median to its
// top, where the stretch had taken it to the shoulder; a mass blown in the
// input is not brought down from near white; one darker than its target
// still comes up to it.
struct MassCase {
    const char* name;
    int from, to;
};

class ToneCurveOfABrightMass : public testing::TestWithParam<MassCase> {};

TEST_P(ToneCurveOfABrightMass, KeepsAFogsLevelAndGradient)
{
    const MassCase c = GetParam();
    Drawn drawn;
    AddSpread(drawn.stats, 1.0, 1.9, 40);
    AddSpread(drawn.stats, 1.95, 2.0, 60);
    drawn.input = InputOfBands({{10, 120, 4000}, {c.from, c.to, 6000}});
    const ToneCurve tone = FitToneCurve(drawn.stats, drawn.input, {}, {});
    EXPECT_TRUE(Monotone(tone, 0.0, 3.5));
    const double median = Percentile(drawn.input.hist, 0.5), top = Percentile(drawn.input.hist, 0.95);
    const double medianOut = 255 * tone(LumaPercentile(drawn.stats, 0.5));
    const double topOut = 255 * tone(LumaPercentile(drawn.stats, 0.95));
    const double allowed = BlackAllowed(Percentile(drawn.input.hist, kBlackGuards[0].share), kBlackGuards[0].lift);
    EXPECT_LE(tone(LumaPercentile(drawn.stats, kBlackGuards[0].share)), allowed + 1e-6);
    if (median < MedianTarget(median)) {
        EXPECT_GE(medianOut, MedianTarget(median) - 1);
    } else if (top > 250) {
        EXPECT_GT(topOut, 0.9 * 255);
    } else {
        EXPECT_GE(topOut, top);
        EXPECT_LE(topOut, top + (255 - top) / 3);
        EXPECT_GE(std::log(topOut / medianOut), 0.7 * std::log(top / median));
    }
}

INSTANTIATE_TEST_SUITE_P(Masses, ToneCurveOfABrightMass,
                         testing::Values(MassCase{"fog", 160, 185}, MassCase{"haze", 175, 205},
                                         MassCase{"blown", 230, 255}, MassCase{"grey", 100, 125}),
                         [](const testing::TestParamInfo<MassCase>& info) { return info.param.name; });

// Which inputs the wide surrounds take for a flat bright mass: a fog and a
// haze over darker objects do; a landscape whose sky or lights reach well
// above its median, and a grey mass darker than its target, do not.
TEST(FlatBrightMass, TellsAFogFromALandscapeAndADarkMass)
{
    const struct {
        const char* name;
        LumaStats input;
        bool mass;
    } cases[] = {
        {"fog", InputOfBands({{10, 120, 4000}, {160, 185, 6000}}), true},
        {"haze", InputOfBands({{10, 120, 4000}, {175, 205, 6000}}), true},
        {"sky", InputOfBands({{10, 120, 4000}, {160, 185, 4000}, {200, 250, 2000}}), false},
        {"lights", InputOfBands({{10, 120, 4000}, {160, 185, 5800}, {240, 255, 200}}), false},
        {"grey", InputOfBands({{10, 60, 4000}, {100, 125, 6000}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double mass = FlatBrightMass(c.input);
        if (c.mass)
            EXPECT_GT(mass, 0.9);
        else
            EXPECT_LT(mass, 0.1);
    }
}

TEST(ToneCurveFit, GainScalesTheContrastAndOffsetMovesTheMedian)
{
    const Drawn drawn = EvenSpread(1.0, 2.5, 20, 180);
    const double median = LumaPercentile(drawn.stats, 0.5);
    const ToneCurve neutral = FitToneCurve(drawn.stats, drawn.input, {}, {});
    const ToneCurve strong = FitToneCurve(drawn.stats, drawn.input, 2 * kNeutralGain, {});
    EXPECT_DOUBLE_EQ(strong.contrast, 2.0);
    // More contrast: the quartiles further apart, the median where it was.
    EXPECT_GT(strong(LumaPercentile(drawn.stats, 0.75)) - strong(LumaPercentile(drawn.stats, 0.25)),
              neutral(LumaPercentile(drawn.stats, 0.75)) - neutral(LumaPercentile(drawn.stats, 0.25)));
    EXPECT_NEAR(strong(median), neutral(median), 0.005);
    // -go a fifth of a log unit above neutral: the median e^0.2 times as
    // bright.
    const ToneCurve brighter = FitToneCurve(drawn.stats, drawn.input, {}, kNeutralOffset + 0.2);
    EXPECT_NEAR(brighter(median), neutral(median) * std::exp(0.2), 0.005);
    EXPECT_TRUE(Monotone(brighter, 0.0, 3.5));
}

// A backlit scene's result: its range narrowed by the model to about a log,
// the darkest fifth the land's shadows, the median in the glowing sky. The
// stretch from the black point already puts the median above its target,
// so the power stays 1 and nothing lifted the shadows: the black point,
// set on the result's own darkest pixels, left the darkest fifth at x1.09
// of the input's here (the mode's gain left out). The lift below the
// target now brings it up by the mode's gain, the median stays where it
// was and the blacks as deep as the input allows.
TEST(ToneCurveFit, BacklitSceneDarkestFifthComesUpByTheModesGain)
{
    ToneStats stats;
    AddSpread(stats, 2.0, 2.4, 40);
    AddSpread(stats, 2.4, 2.9, 60);
    AddSpread(stats, 2.9, 3.1, 100);
    const LumaStats input = InputOfBands({{15, 37, 4000}, {38, 119, 6000}, {120, 255, 10000}});
    auto darkFifth = [&](const ToneCurve& tone) {
        double sum = 0;
        for (int i = 0; i < 40; ++i)
            sum += 255 * tone(2.0 + 0.4 * i / 40);
        return sum / 40;
    };
    const double median = LumaPercentile(stats, 0.5);
    ToneShape shape;
    shape.darkFifthGain = 0;
    const ToneCurve plain = FitToneCurve(stats, input, {}, {}, shape);
    shape.darkFifthGain = kScenic.darkFifthGain;
    const ToneCurve lifted = FitToneCurve(stats, input, {}, {}, shape);
    EXPECT_GE(darkFifth(lifted), 0.99 * kScenic.darkFifthGain * input.darkFifthMean)
        << "the mode's gain left out: x" << darkFifth(plain) / input.darkFifthMean;
    EXPECT_NEAR(lifted(median), plain(median), 0.005);
    EXPECT_TRUE(Monotone(lifted, 0.0, 3.5));
    const double allowed = BlackAllowed(Percentile(input.hist, kBlackGuards[0].share), kBlackGuards[0].lift);
    EXPECT_LE(lifted(LumaPercentile(stats, kBlackGuards[0].share)), allowed + 1e-6);
}

// A bright picture's result in the high-contrast mode, its darkest fifth
// already near the median's target, the input's shadows too light for the
// mode's gain to be reached at the lift's most. Where the lift at its most
// opens that fifth by half a per cent, it is not taken: it flattened the
// fifth's tones by a twentieth for a lift nobody sees (high-contrast's local
// contrast came out below scenic's). Where it opens it far, it is.
TEST(ToneCurveFit, OutOfTheGainsReachTheLiftIsTakenOnlyWhereItOpensTheShadows)
{
    const struct {
        const char* name;
        double from;  // where the darkest fifth of the result starts
        bool opens;
    } cases[] = {{"near the target", 2.65, false}, {"deeper", 2.3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToneStats stats;
        AddSpread(stats, c.from, 2.7, 60);
        AddSpread(stats, 2.7, 3.0, 200);
        const LumaStats input = InputOfBands({{50, 120, 4000}, {121, 170, 6000}, {171, 250, 10000}});
        // The darkest fifth's mean, and the spread of its tones in logs.
        auto darkFifth = [&](const ToneCurve& tone) {
            double sum = 0;
            for (int k = 1; k < 20; ++k)
                sum += tone(LumaPercentile(stats, k / 100.0));
            return sum / 19;
        };
        auto spread = [&](const ToneCurve& tone) {
            return std::log(tone(LumaPercentile(stats, 0.19)) / tone(LumaPercentile(stats, 0.01)));
        };
        ToneShape shape{kHighContrast.whiteShare, kHighContrast.shadowLift,  kHighContrast.shadowBoost,
                        kHighContrast.blackLift,  0.0,                       1.0,
                        kHighContrast.narrowToes};
        const ToneCurve plain = FitToneCurve(stats, input, {}, {}, shape);
        shape.darkFifthGain = kHighContrast.darkFifthGain;
        const ToneCurve tone = FitToneCurve(stats, input, {}, {}, shape);
        ASSERT_LT(darkFifth(tone), 0.99 * kHighContrast.darkFifthGain * input.darkFifthMean / 255);
        if (c.opens) {
            EXPECT_GT(darkFifth(tone), 1.1 * darkFifth(plain));
        } else {
            EXPECT_GE(darkFifth(tone), darkFifth(plain) - 1e-9);
            EXPECT_GT(spread(tone), 0.97 * spread(plain)) << "dark fifth x" << darkFifth(tone) / darkFifth(plain);
        }
    }
}

// A bright picture's result (grey walls round blown lamps, a twilight's
// water): the stretch leaves the median above its target, so the power
// stays 1, and the darkest fifth, asked to come up to near that target, lies
// where the lift below it has next to no strength left (x1.28 at the lift's
// most against the mode's x1.5). The boost, reaching up to the median,
// brings it up by the gain; the median and every tone above it stay where
// the stretch put them, the blacks as deep as the input allows. A picture
// that looks edited already (a first result, whose darkest fifth the
// stretch takes below its own) has it kept where its input had it, not
// lifted again by the edited gain.
TEST(ToneCurveFit, BrightPicturesDarkestFifthComesUpBelowTheMedian)
{
    ToneStats stats;
    AddSpread(stats, 1.0, 1.4, 4);
    AddSpread(stats, 2.3, 2.55, 40);
    AddSpread(stats, 2.55, 3.05, 160);
    const double median = LumaPercentile(stats, 0.5);
    const double editedGain = 1.0 + kEditedStrength * (kScenic.darkFifthGain - 1.0);
    const struct {
        const char* name;
        int darkFrom;              // the input's darkest fifth, up to darkFrom + 30
        double gain, widenedGain;  // as the rendering has them
        double fifth;              // times the input's, within a per cent
    } cases[] = {{"first run", 70, kScenic.darkFifthGain, 0.0, kScenic.darkFifthGain},
                 {"looks edited", 110, editedGain, 1.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LumaStats input =
            InputOfBands({{c.darkFrom, c.darkFrom + 30, 4000}, {c.darkFrom + 31, 170, 6000}, {171, 250, 10000}});
        const double own = input.darkFifthMean / 255.0;
        ToneShape shape;
        shape.darkFifthGain = 0;
        const ToneCurve plain = FitToneCurve(stats, input, {}, {}, shape);
        ASSERT_GT(plain(median), 155 / 255.0);
        shape.darkFifthGain = c.gain;
        shape.widenedGain = c.widenedGain;
        const ToneCurve tone = FitToneCurve(stats, input, {}, {}, shape);
        const double fifth = DarkFifthOf(tone, stats, input) / own;
        EXPECT_NEAR(fifth, c.fifth, 0.01 * c.fifth) << "the stretch alone: x" << DarkFifthOf(plain, stats, input) / own;
        EXPECT_TRUE(Monotone(tone, 0.0, 3.5));
        for (double y = median; y <= 3.05; y += 0.05)
            EXPECT_NEAR(tone(y), plain(y), 1e-9) << y;
        const double allowed = BlackAllowed(Percentile(input.hist, kBlackGuards[0].share), kBlackGuards[0].lift);
        EXPECT_LE(tone(LumaPercentile(stats, kBlackGuards[0].share)), allowed + 1e-6);
    }
}

// A sunlit meadow's result: the power places the median at its target, and
// the darkest fifth (grass and dark woods), asked to come up to seven tenths
// of that target, lies where the lift has next to no strength left. The
// tones below the median lose slope until the fifth comes up by the gain;
// the median and every tone above it stay where the power put them, the
// curve keeps its order and the fifth more than half its spread in logs
// (its foot is not pinned, as a stronger lift would). A picture that
// looks edited already is left as the lift had it.
TEST(ToneCurveFit, DarkestFifthBelowAMedianThePowerPlacesComesUpByTheGain)
{
    ToneStats stats;
    AddSpread(stats, 1.0, 1.4, 4);
    AddSpread(stats, 2.4, 2.6, 40);
    AddSpread(stats, 2.6, 3.4, 160);
    const double median = LumaPercentile(stats, 0.5);
    const LumaStats input = InputOfBands({{55, 85, 4000}, {86, 140, 8000}, {141, 230, 8000}});
    const double own = input.darkFifthMean / 255.0;
    ToneShape shape;
    shape.darkFifthGain = 0;
    const ToneCurve plain = FitToneCurve(stats, input, {}, {}, shape);
    shape.darkFifthGain = kScenic.darkFifthGain;
    const ToneCurve tone = FitToneCurve(stats, input, {}, {}, shape);
    shape.widenedGain = 1.0;
    const ToneCurve edited = FitToneCurve(stats, input, {}, {}, shape);
    const double target = MedianTarget(input.median) / 255.0;
    ASSERT_LT(plain.power, 1.0);
    ASSERT_NEAR(plain(median), target, 1e-3);
    ASSERT_GT(kScenic.darkFifthGain * own, 0.68 * target);
    // The spread of the result's darkest fifth in logs.
    auto spread = [&](const ToneCurve& curve) {
        return std::log(curve(LumaPercentile(stats, 0.19)) / curve(LumaPercentile(stats, 0.02)));
    };
    const double fifth = DarkFifthOf(tone, stats, input) / own;
    EXPECT_NEAR(fifth, kScenic.darkFifthGain, 0.01 * kScenic.darkFifthGain)
        << "the lift alone: x" << DarkFifthOf(edited, stats, input) / own;
    EXPECT_TRUE(Monotone(tone, 0.0, 3.5));
    for (double y = median; y <= 3.4; y += 0.05)
        EXPECT_NEAR(tone(y), plain(y), 1e-9) << y;
    EXPECT_GT(spread(tone), 0.5 * spread(plain));
    const double allowed = BlackAllowed(Percentile(input.hist, kBlackGuards[0].share), kBlackGuards[0].lift);
    EXPECT_LE(tone(LumaPercentile(stats, kBlackGuards[0].share)), allowed + 1e-6);
    EXPECT_LT(DarkFifthOf(edited, stats, input) / own, 0.9 * kScenic.darkFifthGain);
}

// The same bright picture with its input's darkest fifth a level darker or
// lighter at a time, across the point where it asks the boost reaching up
// to the median for its fifth: the result's darkest fifth follows the input
// by small steps. Switched on whole there, one level more lifted it by a
// sixth at once.
TEST(ToneCurveFit, BrightPicturesDarkestFifthFollowsItsInputWithoutAStep)
{
    ToneStats stats;
    AddSpread(stats, 1.0, 1.4, 4);
    AddSpread(stats, 2.0, 2.3, 40);
    AddSpread(stats, 2.55, 3.05, 160);
    ToneShape shape;
    shape.darkFifthGain = kScenic.darkFifthGain;
    double last = 0, lastAsked = 0;
    bool crossed = false;
    for (int darkFrom = 30; darkFrom <= 70; ++darkFrom) {
        SCOPED_TRACE(darkFrom);
        const LumaStats input =
            InputOfBands({{darkFrom, darkFrom + 30, 4000}, {darkFrom + 31, 170, 6000}, {171, 250, 10000}});
        const double own = input.darkFifthMean / 255.0;
        const double asked = shape.darkFifthGain * own / (MedianTarget(input.median) / 255.0);
        const double fifth = DarkFifthOf(FitToneCurve(stats, input, {}, {}, shape), stats, input);
        if (last > 0) {
            EXPECT_GE(fifth, last - 1e-9);
            EXPECT_LT(fifth - last, 0.025) << "asked " << lastAsked << " -> " << asked;
        }
        crossed |= lastAsked > 0 && lastAsked < kWidenedBoostFrom && asked > kWidenedBoostFrom;
        last = fifth;
        lastAsked = asked;
    }
    EXPECT_TRUE(crossed);
}

// A result whose darkest fifth the model narrowed to a sliver of a log just
// above the black point (a dark out-of-focus background, hazy shadows): the
// stretch that opens it rises to many times the slope in logs there, and a
// step of the input's mottling came out as a dark fleck. Where the input's
// darkest pixels lie well above black, the table holds that slope; where
// they reach black, the foot that keeps them deep stays as the curve has it.
TEST(ToneCurveFit, ShadowSlopeIsHeldWhereTheInputHasNoBlacks)
{
    const double binWidth = 1.0 / kBinsPerUnit;
    // The steepest slope in logs of the table (of the value plus a step)
    // over the values from the foot up.
    auto steepest = [&](const std::vector<float>& table) {
        double most = 0;
        for (int i = 0; i < kBins; ++i)
            if (table[i] >= kShadowSlopeFoot)
                most = std::max(most, std::log((table[i + 1] + 1.0) / (table[i] + 1.0)) / binWidth);
        return most;
    };
    const struct {
        const char* name;
        int low;  // the input's darkest luminance, 8-bit
        bool held;
    } cases[] = {{"hazy", 40, true}, {"deep blacks", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToneStats stats;
        AddSpread(stats, 2.55, 2.6, 40);
        AddSpread(stats, 2.6, 2.9, 60);
        AddSpread(stats, 2.9, 3.1, 100);
        const LumaStats input = InputOfBands({{c.low, c.low + 12, 4000}, {c.low + 13, 119, 6000}, {120, 230, 10000}});
        ToneShape shape;
        shape.darkFifthGain = kScenic.darkFifthGain;
        shape.shadowSlope = kScenic.shadowSlope;
        ToneCurve tone = FitToneCurve(stats, input, {}, {}, shape);
        const std::vector<float> table = ToneTable(tone);
        tone.slopeHold = 0;
        const std::vector<float> plain = ToneTable(tone);
        ASSERT_GT(steepest(plain), 1.5 * kScenic.shadowSlope) << "the drawn curve is not steep";
        for (int i = 0; i < kBins; ++i)
            ASSERT_LE(table[i], table[i + 1]) << "bin " << i;
        if (c.held) {
            EXPECT_LE(steepest(table), kScenic.shadowSlope * 1.001);
            // The mid-tones and highlights are where the curve put them.
            const int median = BinOf(static_cast<float>(LumaPercentile(stats, 0.5)));
            EXPECT_NEAR(table[median], plain[median], 0.5);
        } else {
            for (int i = 0; i <= kBins; ++i)
                ASSERT_EQ(table[i], plain[i]) << "bin " << i;
        }
    }
}

TEST(ToneCurveFit, FlatPictureIsNotStretchedToTheFullScale)
{
    // Everything within a hundredth of a log unit: the range is widened to
    // kMinRange, so the spread comes out at most about that much of the scale.
    const Drawn drawn = EvenSpread(3.0, 3.01, 100, 104);
    const ToneCurve tone = FitToneCurve(drawn.stats, drawn.input, {}, {});
    EXPECT_TRUE(std::isfinite(tone(3.0)));
    EXPECT_LT(tone(3.01) - tone(3.0), 0.05);
}

TEST(ToneCurveFit, SaturatedMiddleTonesArePlacedByHowBrightTheEyeSeesThem)
{
    // Yellow middle tones: red and green well above the mean of the logs,
    // blue far below. The eye sees them brighter than their luminance, so
    // their luminance is placed lower, where the eye sees it at no more than
    // kMostSeenMedian; grey ones of the same luminance go to the target.
    const double yellow[3] = {0.5, 0.5, -1.0};
    const Drawn grey = EvenSpread(1.0, 2.5, 20, 180);
    const Drawn drawn = EvenSpread(1.0, 2.5, 20, 180, yellow);
    const double neutral = FitToneCurve(grey.stats, grey.input, {}, {})(LumaPercentile(grey.stats, 0.5));
    const double seen = SeenOverLuminance(yellow);
    ASSERT_GT(neutral * seen, kMostSeenMedian + 0.02);
    const ToneCurve tone = FitToneCurve(drawn.stats, drawn.input, {}, {});
    const double median = tone(LumaPercentile(drawn.stats, 0.5));
    EXPECT_LE(median * seen, kMostSeenMedian + 0.005);
    EXPECT_GT(median * seen, kMostSeenMedian - 0.05);
    EXPECT_TRUE(Monotone(tone, 0.0, 3.5));
}

// ---------------------------------------------------------------------------
// The cast measure
// ---------------------------------------------------------------------------

struct CastCase {
    const char* name;
    double mid[3];         // colour of the mid-tones
    double highlights[3];  // colour of the brightest pixels
    bool whiteBalance, blackBalance;
    double shadows[3];     // colour of the darkest pixels
    float shift[3];        // what white balance takes out
    float shadow[3];       // what black balance takes out of the shadows
};

class CastMeasure : public testing::TestWithParam<CastCase> {};

TEST_P(CastMeasure, TakesOutWhatMidTonesAndHighlightsAgreeOn)
{
    const CastCase c = GetParam();
    ToneStats stats;
    // 2 % shadows, 80 % mid-tones, 18 % highlights: the brightest 3 % and the
    // darkest 2 % each lie in coarse bins of their own.
    AddPixels(stats, -3.0, 200, c.shadows, false);
    for (int i = 0; i < 8; ++i)
        AddPixels(stats, 1.0 + 0.25 * i, 1000, c.mid);
    AddPixels(stats, 5.0, 1800, c.highlights, false);
    const ColourCasts casts = MeasureCasts(stats, ToneTable(ToneCurve{}), c.whiteBalance, c.blackBalance);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(casts.shift[k], c.shift[k], 1e-4);
        EXPECT_NEAR(casts.shadow[k], c.shadow[k], 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casts, CastMeasure,
    testing::Values(
        // Warm everywhere: 35 % of the smaller of the two, here the mean.
        CastCase{"agreeing", {0.1, 0, -0.1}, {0.1, 0, -0.1}, true, false, {}, {0.035f, 0, -0.035f}, {}},
        // A strong cast is taken out by no more than the limit.
        CastCase{"limited", {0.8, 0, -0.8}, {0.8, 0, -0.8}, true, false, {}, {0.15f, 0, -0.15f}, {}},
        // Warm light on cool mid-tones: they disagree, and nothing is taken.
        CastCase{"disagreeing", {-0.1, 0, 0.1}, {0.2, 0, -0.2}, true, false, {}, {0, 0, 0}, {}},
        CastCase{"white balance off", {0.1, 0, -0.1}, {0.1, 0, -0.1}, false, false, {}, {}, {}},
        // Black balance takes the shadows' own colour, less what white
        // balance already takes from every pixel.
        CastCase{"black balance", {0.1, 0, -0.1}, {0.1, 0, -0.1}, true, true, {0, 0.3, 0}, {0.035f, 0, -0.035f},
                 {-0.035f, 0.3f, 0.035f}},
        CastCase{"black balance alone", {0.1, 0, -0.1}, {0.1, 0, -0.1}, false, true, {0, 0.3, 0}, {},
                 {0, 0.3f, 0}}),
    [](const testing::TestParamInfo<CastCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// ---------------------------------------------------------------------------
// CIELAB over runs of pixels, and the neutral hold's test
// ---------------------------------------------------------------------------

// Bytes of a run of pixels: every level in each channel against the others
// held at levels of their own, a grey ramp and pseudo-random colours, so
// that the table look-ups land on every step and between them.
std::vector<std::uint8_t> DrawnRun(int count, int seed)
{
    std::vector<std::uint8_t> px(3 * static_cast<std::size_t>(count));
    std::mt19937 random(seed);
    for (int j = 0; j < count; ++j) {
        std::uint8_t* p = &px[3 * j];
        const int kind = (j + seed) % 4;
        for (int c = 0; c < 3; ++c)
            p[c] = kind == 3 ? static_cast<std::uint8_t>(random())
                   : kind == c ? static_cast<std::uint8_t>(j)
                               : static_cast<std::uint8_t>(37 * c + seed);
        if (kind == 2 && j % 8 == 0)
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(j);
    }
    return px;
}

// The renderer takes the chroma of its input and the CIELAB of its result a
// run at a time; the runs must give what the per-pixel functions give to the
// bit, at every length (the loops' vectorised bodies and their remainders)
// and for values outside the tables' reach (past white, below black).
TEST(CielabRuns, AgreeToTheBitWithOnePixelAtATime)
{
    const LabTables& lab = LabTables::Get();
    for (int count : {1, 5, 17, 64, kRun - 1, kRun}) {
        SCOPED_TRACE(count);
        const std::vector<std::uint8_t> px = DrawnRun(count, count);
        float chroma[kRun];
        lab.ChromaRun(px.data(), count, chroma);
        float v[kRun], linear[kRun], r[kRun], g[kRun], b[kRun], la[kRun], lb[kRun];
        for (int j = 0; j < count; ++j) {
            // Channel values from below black to well past white, on and
            // between the 8-bit levels.
            v[j] = -3.0f + 0.73f * static_cast<float>(j * 1.5);
            r[j] = lab.linear[px[3 * j]];
            g[j] = static_cast<float>(j) / static_cast<float>(kRun);
            b[j] = 1.2f - g[j] * 1.5f;
        }
        lab.LinearRun(v, count, linear);
        lab.AbOfLinearRun(r, g, b, count, la, lb);
        for (int j = 0; j < count; ++j) {
            SCOPED_TRACE(j);
            float ll, a, bb;
            lab.Of(&px[3 * j], ll, a, bb);
            EXPECT_EQ(chroma[j], std::sqrt(a * a + bb * bb));
            EXPECT_EQ(linear[j], lab.Linear(v[j]));
            lab.OfLinear(r[j], g[j], b[j], ll, a, bb);
            EXPECT_EQ(la[j], a);
            EXPECT_EQ(lb[j], bb);
        }
    }
}

struct HoldCase {
    const char* name;
    float chroma;   // the input's
    float out[3];   // the rendered channels, 0..255 and past white
    bool held;
};

class NeutralHoldTest : public testing::TestWithParam<HoldCase> {};

// A pixel is held only where its input was near neutral and it came out
// with more chroma than that allows; where held, the share of its colour it
// keeps brings its chroma down to the most it may have.
TEST_P(NeutralHoldTest, HoldsOnlyNearNeutralInputThatComesOutColoured)
{
    const HoldCase c = GetParam();
    const LabTables& lab = LabTables::Get();
    // The case in every place of a run, among pixels that are not held, so
    // that a look-up or a flag read from the wrong pixel shows.
    for (int at : {0, 3, 8, 16}) {
        SCOPED_TRACE(at);
        const int count = 17;
        float chroma[kRun], v[3][kRun], share[kRun];
        int held[kRun];
        for (int j = 0; j < count; ++j) {
            chroma[j] = j == at ? c.chroma : 30.0f;
            for (int k = 0; k < 3; ++k)
                v[k][j] = j == at ? c.out[k] : 100.0f + 40.0f * k;
        }
        const float* const channels[3] = {v[0], v[1], v[2]};
        NeutralHeld(lab, chroma, channels, count, held, share);
        for (int j = 0; j < count; ++j)
            EXPECT_EQ(held[j] != 0, j == at && c.held) << j;
        if (!c.held)
            continue;
        ASSERT_GT(share[at], 0.0f);
        ASSERT_LT(share[at], 1.0f);
        // The share of the log colour's spread that brings the chroma down
        // to HeldChroma: the held pixel's chroma comes out near it.
        float x[3], out[3] = {c.out[0], c.out[1], c.out[2]};
        for (int k = 0; k < 3; ++k)
            x[k] = std::log(out[k]);
        HoldBy(share[at], x, out);
        const float top = std::max(out[0], std::max(out[1], out[2]));
        const float scale = top > 255.0f ? 255.0f / top : 1.0f;
        float ll, a, b;
        lab.OfLinear(lab.Linear(scale * out[0]), lab.Linear(scale * out[1]), lab.Linear(scale * out[2]), ll, a, b);
        EXPECT_LT(std::hypot(a, b), 1.3f * HeldChroma(c.chroma));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holds, NeutralHoldTest,
    testing::Values(HoldCase{"grey stays grey", 2.0f, {120.0f, 120.0f, 120.0f}, false},
                    HoldCase{"grey turned blue", 1.0f, {90.0f, 110.0f, 160.0f}, true},
                    HoldCase{"grey turned red past white", 3.0f, {400.0f, 260.0f, 250.0f}, true},
                    HoldCase{"pale colour kept", 12.0f, {130.0f, 120.0f, 112.0f}, false},
                    HoldCase{"colourful input is never held", 18.0f, {40.0f, 200.0f, 30.0f}, false}),
    [](const testing::TestParamInfo<HoldCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
