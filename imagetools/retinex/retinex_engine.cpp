// The Retinex engine.
//
// Design. For every channel c the engine computes the multi-scale log
// surround M_c = sum_k w_k log(G_k * (I_c + 1)) with recursive Gaussians, one
// channel at a time, the wide ones on decimated planes (see LogSurround).
// The textbook multi-scale Retinex R_c = log(I_c + 1) - M_c throws the
// surround away completely, which leaves every region at the same middle
// grey: the washed-out look. Instead the engine keeps part of it,
//   z_c = detail * R_c + (1 - compression) * M_c,
// so large-scale light is compressed (dark regions come up, bright ones come
// down) while the pixel-over-surround detail is kept or amplified.
//
// Looked at closely, a Gaussian surround bleeds across strong edges (a bright
// band along a dark branch against the sky) and the detail gain amplifies
// grain as much as structure. So the fine scales (sigma up to 64) take an
// edge-aware surround of the log luminance instead (see GuidedSurround), and
// the detail against it is rendered like the surround's light where it is no
// stronger than a few times the picture's noise, which is measured first.
// The wide scales keep the per-channel Gaussian surrounds.
//
// Grain is judged as the eye sees it. The luminance below is the mean of the
// channels' logs, whose grain is mostly that of the darkest channel, and the
// colour is each channel's log over that mean, which leaves its grain at full
// strength in the brightness the eye sees (weighted toward green). So the
// pixel's grain in the luminance is taken partly from the eye-weighted mean,
// and its colour brightens it by no more than its neighbourhood's colour does;
// both against smoothed planes of how much the colour adds to brightness
// (see ColourLight), and only where the pixel differs from them by no more
// than a few times the noise, so colour edges stay as they were.
//
// Tone and colour are then handled apart. The mean of z over the channels is
// the log luminance; it is mapped to 0..255 by a curve fitted to this image:
// its robust extremes (percentiles, not the absolute min and max) become
// black and white, a soft shoulder keeps highlights from clipping flat, a
// power is fitted so that the median lands at a brightness that suits the
// input (no brighter than the eye may see it where the middle tones are
// saturated colours, which the eye sees far brighter than their
// luminance), and a toe keeps the darkest pixels about as deep as the input's
// own. -g and -go scale the contrast and shift that target around the
// neutral values 175 and -0.575. The colour of each pixel is its log share
// of the channel total: colour restoration takes most of it from the input
// (the per-channel surround would otherwise bleach large coloured areas),
// the rest from the Retinex result, which removes local casts; near white
// the input's own colour is kept. The output is luminance times colour,
// scaled down where a channel would clip, so hue and saturation survive at
// the top end; a saturated colour scaled down so takes the brightness at
// which its neighbourhood's colour reaches white, not its own brightest
// channel's, whose grain would otherwise show in every channel. White
// balance removes part of the global cast, black balance neutralises the
// shadows, and automatic levels, sharpening and gamma act last on the 8-bit
// result.
#include "retinex/retinex_engine.h"

#include "retinex/fast_math.h"
#include "retinex/guided_surround.h"
#include "retinex/large_buffer.h"
#include "retinex/log_surround.h"
#include "retinex/parallel.h"
#include "retinex/wide_edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lumenade::retinex {

namespace {

// How strongly a mode renders.
struct Rendering {
    float compression;  // share of the log surround taken out
    float detail;       // gain on pixel-over-surround detail
    float restoration;  // share of the pixel colour taken from the input
    float saturation;   // colour gain
};

Rendering RenderingFor(RetinexMode mode)
{
    switch (mode) {
    case RetinexMode::Portrait:
        // Skin: lift the light gently, add no texture, keep the skin tones.
        return {0.45f, 1.0f, 0.9f, 1.0f};
    case RetinexMode::HighContrast:
        return {0.72f, 1.35f, 0.7f, 1.12f};
    case RetinexMode::Scenic:
        break;
    }
    return {0.62f, 1.15f, 0.75f, 1.05f};
}

// Histogram of the log luminance.
constexpr int kBins = 4096;
constexpr float kYMin = -10.0f;
constexpr float kYMax = 12.0f;
constexpr float kBinsPerUnit = kBins / (kYMax - kYMin);
// Coarse bins for the shadow colour of the black balance.
constexpr int kCoarseBins = 128;
// Share of pixels allowed to reach black and the shoulder's far end.
constexpr double kBlackShare = 0.001;
constexpr double kWhiteShare = 0.004;
// Narrowest log range that is stretched to the full scale: a flat picture
// stays flat instead of having its noise blown up.
constexpr double kMinRange = 0.8;
// Where the highlight shoulder starts, on the 0..1 tone scale.
constexpr double kShoulder = 0.85;
// Offset added to pixel values before taking logs. The log of a bare 8-bit
// value makes 3 and 6 as far apart as 100 and 200, so shadow noise would be
// amplified into blotches; the offset gives the log a gentle toe.
constexpr float kLogFloor = 12.0f;
// Offset added before taking the log of colour: dark pixels carry mostly
// noise in their channel ratios, and this keeps it from being coloured.
constexpr float kChromaFloor = 6.0f;
// Share of the global cast that white balance removes, and its largest step.
constexpr float kWhiteBalanceShare = 0.35f;
constexpr float kWhiteBalanceLimit = 0.15f;
// Share of pixels, from the top, whose colour is the highlight cast.
constexpr double kHighlightShare = 0.03;
// Share of pixels, from the bottom, whose colour black balance removes.
constexpr double kBlackBalanceShare = 0.02;
constexpr float kBlackBalanceReach = 0.3f;  // on the 0..1 tone scale
// Input pixels whose brightest channel reaches past this keep at least their
// own luminance: a blown sky or sun has no detail to recover and would only
// turn grey.
// They end just short of pure white, like the top of the tone curve.
constexpr float kProtectFrom = 232.0f;
constexpr float kProtectTo = 0.98f;
// In the shadows of the result, a pixel keeps at least this share of its own
// level (its mean of the channels' logs, less the log floor), up to the
// second in 8-bit steps: a vivid colour with a channel at about nothing (a
// red kite in a blue sky) has a mean of logs far below what the eye sees of
// it, and among the darkest pixels of a picture it went below the tone
// curve's black point and came out black. A black input stays black. The
// level's grain is taken as the eye sees it (see PixelModel::Seen): the
// grain of the empty channel, a few steps at the bottom of its logs, swung
// the plain mean, and the colour came out grainy all over.
constexpr float kShadowKeep = 0.85f;
constexpr float kShadowKeepBelow = 64.0f;
// A vivid colour's luminance, the mean of its channels' logs, lies far below
// what the eye sees of it; where the tone curve is steep there (the foot of
// the curve of a hazy picture, stretched from a black point at the darkest
// of such colours), the colour's shading and grain came out several times
// stronger than the picture's and it broke up in blotches (a kite's orange
// panels). Colours whose light, the log of the eye-weighted sum over the
// mean of the logs (see ColourLight), reaches past the first value take
// more and more, all of it at the second, of the vivid colours' curve: the
// tone curve down to where it grows steeper in logs than kVividSlope, on
// down at that slope below. Only colours the eye sees as this far above
// the input's darkest hundredth, in logs, do so, more and more and fully
// at the second: a dark vivid colour among a picture's blacks stays on the
// curve that keeps them deep.
constexpr float kVividFrom = 0.25f, kVividTo = 0.4f;
constexpr double kVividSlope = 2.0;
constexpr float kVividEyeFrom = 0.2f, kVividEyeTo = 0.6f;
constexpr double kVividDarkShare = 0.01;
// The darkest pixels keep their depth: the share of pixels, from the bottom,
// and how far in L* the curve may lift the input's lightness there.
struct BlackGuard {
    double share, lift;
};
constexpr BlackGuard kBlackGuards[] = {{0.01, 4.0}};
// The least power of the tone curve: the most it lifts the dark end.
constexpr double kLeastLift = 0.4;
// The widest toe, in units of the value it brings down.
constexpr double kWidestToe = 2.0;
// Past this L* of the input, the allowance grows fast: such a picture has no
// deep blacks to keep.
constexpr double kDeepBlack = 10.0;
// Clip points of automatic levels.
constexpr double kLevelsClip = 0.003;

// Scales up to this sigma are fine ones: their surround is edge-aware and
// their detail is held back where it is no stronger than the noise. Wider
// ones carry the light of whole regions.
constexpr double kFineSigma = 64.0;
// Standard deviation of the log luminance in a fine window that marks it as
// holding an edge (about a 12 % step either way).
constexpr float kEdge = 0.12f;
// Log luminances this far apart, and more, count as the two sides of an edge
// for the wide surrounds: each side's wide surround is mostly its own.
constexpr float kWideEdge = 0.5f;
// Detail within this many times the noise level (at the surround's
// brightness) is rendered like the surround's light, not amplified.
constexpr float kNoiseCore = 5.0f;
// The least noise level assumed, in 8-bit steps: the rounding to 8 bits.
constexpr double kLeastNoise = 0.3;
// Input pixels whose darkest channel reaches past the first value keep more
// and more of their own colour, all of it at the second: near white there is
// no cast to take out, and a neighbourhood's colour taken out of a white sky
// paints it in the opposite hue.
constexpr float kOwnColourFrom = 130.0f;
constexpr float kOwnColourTo = 200.0f;

// A colour past white is scaled back whole to the brightness at which its
// neighbourhood's colour reaches white, not its own brightest channel: that
// channel's grain would cancel the brightness and leave each channel's grain
// against it at full strength. How far, in logs, the pixel's own brightest
// channel over the eye-weighted sum may differ from its neighbourhood's and
// still be taken as grain (a stronger difference is colour detail, which
// keeps its own). Its brightness over its neighbourhood's it keeps within a
// few times the noise; stronger detail is an edge, which keeps its own.
constexpr float kPastWhiteColourReach = 0.2f;
// Colours whose brightest channel's logColour lies this far above the mean
// of the three, and more, are saturated enough to be so scaled (all of it at
// the second); paler ones keep their own brightest channel, whose grain is
// about that of the others.
constexpr float kSaturatedFrom = 0.15f;
constexpr float kSaturatedTo = 0.4f;
// The neighbourhood of a pixel past white: the pixels up to this many places
// on either side of it in its run.
constexpr int kPastWhiteReach = 16;
// The colour of a neighbourhood that takes in more than one colour (a petal
// and its stamens) is no measure of the pixel's grain: the difference
// between the colours, within the reach of grain, was taken out as grain
// and a strip of petal between stamens came out brightest in its middle.
// The grain taken out falls off as the spread of the neighbourhood's
// colours, in logs, grows past this.
constexpr float kEvenReach = 0.1f;

// The brightest, on the 0..1 scale, that the eye may see the median at
// when the tone curve places it (see the tone curve's fit).
constexpr double kMostSeenMedian = 0.75;

constexpr float kNeutralGain = 175.0f;
constexpr float kNeutralOffset = -0.575f;

// By value, so that loops over them become vector selects.
inline float Min(float a, float b)
{
    return a < b ? a : b;
}
inline float Max(float a, float b)
{
    return a > b ? a : b;
}
inline float Abs(float a)
{
    return a < 0 ? -a : a;
}
// How far v lies from `from` toward `to`, held to 0..1.
inline float Ramp(float v, float from, float to)
{
    return Min(Max((v - from) * (1.0f / (to - from)), 0.0f), 1.0f);
}
inline float Median3(float a, float b, float c)
{
    return Max(Min(a, b), Min(Max(a, b), c));
}
// A channel held to the bytes' range.
inline float ToByteRange(float v)
{
    return Min(Max(v, 0.0f), 255.0f);
}

inline int LumaOf(const std::uint8_t* px)
{
    return (77 * px[0] + 150 * px[1] + 29 * px[2] + 128) >> 8;
}

// The luminance of `count` pixels, in a loop the compiler vectorises.
LUMENADE_WIDE_VECTORS void LumaRow(const std::uint8_t* __restrict px, int count, std::uint8_t* __restrict out)
{
    for (int x = 0; x < count; ++x)
        out[x] = static_cast<std::uint8_t>(LumaOf(px + 3 * x));
}

inline int BinOf(float y)
{
    int b = static_cast<int>((y - kYMin) * kBinsPerUnit);
    return std::clamp(b, 0, kBins - 1);
}

// The value below which `share` of the histogram's pixels lie, interpolated
// within its bin. `lowest` is the value at the lower edge of bin 0 and
// `width` the width of a bin.
template <typename Count>
double Percentile(const Count* hist, int bins, double lowest, double width, double share)
{
    double total = 0;
    for (int i = 0; i < bins; ++i)
        total += static_cast<double>(hist[i]);
    if (total <= 0)
        return lowest;
    const double target = share * total;
    double below = 0;
    for (int i = 0; i < bins; ++i) {
        const double n = static_cast<double>(hist[i]);
        if (below + n >= target && n > 0)
            return lowest + width * (i + (target - below) / n);
        below += n;
    }
    return lowest + width * bins;
}

// Luminance statistics of an 8-bit picture.
struct LumaStats {
    double median = 0;
    double low = 0;             // 1st percentile
    double darkFifthMean = 0;   // mean of the darkest fifth
    double brightest = 0;       // 99th percentile of the brightest channel, where taken
    std::array<std::uint64_t, 256> hist{};
};

// Counts a row of luminances into four histograms, the pixels in turn, so
// that neighbours of the same value do not wait on one another's counts.
using LumaCounts = std::array<std::array<std::uint64_t, 256>, 4>;

void CountLuma(const std::uint8_t* luma, int count, LumaCounts& counts)
{
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        ++counts[0][luma[x]];
        ++counts[1][luma[x + 1]];
        ++counts[2][luma[x + 2]];
        ++counts[3][luma[x + 3]];
    }
    for (; x < count; ++x)
        ++counts[0][luma[x]];
}

void AddCounts(const LumaCounts& counts, std::array<std::uint64_t, 256>& hist)
{
    for (int i = 0; i < 256; ++i)
        hist[i] += counts[0][i] + counts[1][i] + counts[2][i] + counts[3][i];
}

// The statistics of a picture of `total` pixels from the histogram of their
// luminance.
LumaStats StatsOfLuma(const std::array<std::uint64_t, 256>& hist, double total)
{
    LumaStats stats;
    stats.hist = hist;
    stats.median = Percentile(hist.data(), 256, 0.0, 1.0, 0.5);
    stats.low = Percentile(hist.data(), 256, 0.0, 1.0, 0.01);
    double want = total / 5, sum = 0, taken = 0;
    for (int i = 0; i < 256 && taken < want; ++i) {
        double n = std::min(static_cast<double>(hist[i]), want - taken);
        sum += n * i;
        taken += n;
    }
    stats.darkFifthMean = taken > 0 ? sum / taken : 0;
    return stats;
}

LumaStats MeasureLuma(const RgbImage& image)
{
    std::array<std::uint64_t, 256> hist{};
    std::mutex lock;
    ParallelFor(0, image.height, 64, [&](int y0, int y1) {
        LumaCounts local{};
        std::vector<std::uint8_t> luma(image.width);
        for (int y = y0; y < y1; ++y) {
            LumaRow(image.pixels + y * image.stride, image.width, luma.data());
            CountLuma(luma.data(), image.width, local);
        }
        std::lock_guard<std::mutex> hold(lock);
        AddCounts(local, hist);
    });
    return StatsOfLuma(hist, static_cast<double>(image.width) * image.height);
}

// The value below which `share` of the pixels' brightest channels lie, from
// every eighth row: a percentile of millions of pixels hardly moves.
double BrightestChannelPercentile(const RgbImage& image, double share)
{
    constexpr int kRowStep = 8;
    std::array<std::uint64_t, 256> hist{};
    std::mutex lock;
    ParallelFor(0, (image.height + kRowStep - 1) / kRowStep, 16, [&](int r0, int r1) {
        std::array<std::uint64_t, 256> local{};
        for (int r = r0; r < r1; ++r) {
            const std::uint8_t* row = image.pixels + static_cast<std::ptrdiff_t>(r) * kRowStep * image.stride;
            for (int x = 0; x < image.width; ++x)
                ++local[std::max({row[3 * x], row[3 * x + 1], row[3 * x + 2]})];
        }
        std::lock_guard<std::mutex> hold(lock);
        for (int i = 0; i < 256; ++i)
            hist[i] += local[i];
    });
    return Percentile(hist.data(), 256, 0.0, 1.0, share);
}

// L* of a grey of 8-bit value v, and the value of a grey of lightness l.
double LightnessOf(double v)
{
    const double c = v / 255.0;
    const double y = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    return y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.3 * y;
}

double ValueOfLightness(double l)
{
    const double y = l > 8.0 ? std::pow((l + 16.0) / 116.0, 3.0) : l / 903.3;
    const double c = y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1.0 / 2.4) - 0.055;
    return 255.0 * std::clamp(c, 0.0, 1.0);
}

// How bright, on the 0..1 tone scale, dark pixels of the result may come out
// for input of luminance `low`, lifted by `lift` in L*.
double BlackAllowed(double low, double lift)
{
    const double l = LightnessOf(low);
    return std::max(ValueOfLightness(l + lift + 3.0 * std::max(0.0, l - kDeepBlack)) / 255.0, 1e-3);
}

// A picture that has been through levels or a Retinex already uses the whole
// range and has open shadows; running the full strength again overcooks it.
// The top of the range is that of the brightest channel: a Retinex result
// keeps the colour of its brightest parts, whose luminance then stays below
// white.
bool LooksEdited(const LumaStats& s)
{
    return s.low <= 32 && s.brightest >= 235 && s.median >= 60 && s.darkFifthMean >= 0.45 * s.median;
}

// The noise level of the picture in 8-bit steps of luminance: in blocks of
// 16 x 16 pixels, the median absolute deviation of each pixel from the mean
// of its four neighbours; the quietest tenth of the blocks, whose residual is
// only noise, sets the level. Blocks with clipped pixels are left out, and
// one block in four is looked at. So for each band of brightness, from the
// blocks of that mean luminance, where there are enough of them; a band
// quieter than the picture takes the picture's level (shadows that have
// been lifted before bring their noise up with them, so a picture that has
// been through Retinex once is noisier in its shadows than in its lights).
// The level for each luminance 0..255 is interpolated between the bands'
// middles.
// Brightness bands of the noise curve, of this many levels each.
constexpr int kNoiseBand = 32;
constexpr int kNoiseBands = 256 / kNoiseBand;

// With `lumaHist`, also counts every pixel's luminance into it, from the
// same rows of luminance: the picture is read once for both.
std::array<float, 256> EstimateNoise(const RgbImage& image, std::array<std::uint64_t, 256>* lumaHist = nullptr)
{
    constexpr int kBlock = 16;
    struct Mad {
        float mad;
        int band;
    };
    std::vector<Mad> mads;
    std::mutex lock;
    const int blockRows = (image.height - 2) / kBlock;
    ParallelFor(0, blockRows, 4, [&](int b0, int b1) {
        std::vector<Mad> local;
        std::array<int, 1024> hist;
        LumaCounts counts{};
        // The luminance of the rows a row of blocks reads, from the one above
        // to the one below.
        const int w = image.width;
        std::vector<std::uint8_t> luma(static_cast<std::size_t>(kBlock + 2) * w);
        for (int b = b0; b < b1; ++b) {
            const int top = 1 + b * kBlock;
            for (int r = 0; r < kBlock + 2; ++r)
                LumaRow(image.pixels + (top - 1 + r) * image.stride, w, luma.data() + static_cast<std::size_t>(r) * w);
            // Rows 16 b .. 16 b + 15 are this row of blocks' to count.
            if (lumaHist)
                for (int r = 0; r < kBlock; ++r)
                    CountLuma(luma.data() + static_cast<std::size_t>(r) * w, w, counts);
            for (int left = 1 + (b % 2) * kBlock; left + kBlock < image.width; left += 2 * kBlock) {
                if (b % 2 == 1 && ((left / kBlock) % 2) == 0)
                    continue;
                hist.fill(0);
                bool clipped = false;
                int sum = 0;
                for (int y = top; y < top + kBlock && !clipped; ++y) {
                    const std::uint8_t* row = luma.data() + static_cast<std::size_t>(y - top + 1) * w;
                    for (int x = left; x < left + kBlock; ++x) {
                        const int v = row[x];
                        sum += v;
                        if (v < 2 || v > 253) {
                            clipped = true;
                            break;
                        }
                        const int around = row[x - 1] + row[x + 1] + row[x - w] + row[x + w];
                        // In quarter steps.
                        ++hist[std::min(std::abs(4 * v - around), 1023)];
                    }
                }
                if (clipped)
                    continue;
                int below = 0, i = 0;
                while (i < 1023 && below + hist[i] < kBlock * kBlock / 2)
                    below += hist[i++];
                // Within the values of its step, as if spread evenly over
                // it: the steps are a large share of a low noise level.
                const float within = hist[i] > 0 ? (kBlock * kBlock / 2 - below) / static_cast<float>(hist[i]) : 0.5f;
                local.push_back({0.25f * (i - 0.5f + within), sum / (kBlock * kBlock * kNoiseBand)});
            }
        }
        std::lock_guard<std::mutex> hold(lock);
        mads.insert(mads.end(), local.begin(), local.end());
        if (lumaHist)
            AddCounts(counts, *lumaHist);
    });
    if (lumaHist) {
        // The rows below the last row of blocks.
        LumaCounts counts{};
        std::vector<std::uint8_t> luma(image.width);
        for (int y = std::max(0, blockRows * kBlock); y < image.height; ++y) {
            LumaRow(image.pixels + y * image.stride, image.width, luma.data());
            CountLuma(luma.data(), image.width, counts);
        }
        AddCounts(counts, *lumaHist);
    }
    std::array<float, 256> curve;
    curve.fill(static_cast<float>(kLeastNoise));
    if (mads.empty())
        return curve;
    // The residual of Gaussian noise has sqrt(5/4) its deviation, and its
    // median absolute deviation is 0.6745 of that.
    auto quietTenth = [](std::vector<float>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 10, v.end());
        return std::max(v[v.size() / 10] / (0.6745 * std::sqrt(1.25)), kLeastNoise);
    };
    std::vector<float> all, byBand[kNoiseBands];
    for (const Mad& m : mads) {
        all.push_back(m.mad);
        byBand[std::min(m.band, kNoiseBands - 1)].push_back(m.mad);
    }
    const double sigma = quietTenth(all);
    // A band needs blocks enough for its quietest tenth to be noise.
    constexpr std::size_t kFewest = 50;
    double band[kNoiseBands];
    for (int k = 0; k < kNoiseBands; ++k)
        band[k] = byBand[k].size() >= kFewest ? std::max(sigma, quietTenth(byBand[k])) : sigma;
    for (int v = 0; v < 256; ++v) {
        const double at = std::clamp((v + 0.5) / kNoiseBand - 0.5, 0.0, kNoiseBands - 1.0);
        const int k = std::min(static_cast<int>(at), kNoiseBands - 2);
        curve[v] = static_cast<float>(band[k] + (at - k) * (band[k + 1] - band[k]));
    }
    return curve;
}

// Pictures of at least this many pixels have the statistics of their Retinex
// result taken on every other row.
constexpr std::ptrdiff_t kSampledFrom = 1 << 20;

// Pixels the per-pixel passes take at a time.
constexpr int kRun = 256;

// The side of the square of pixels a cell of the light planes stands for.
constexpr int kLightCell = 2;

// How much of the pixel's grain in the luminance is taken as the eye sees it
// (the log of the channels' eye-weighted sum), the rest as the plain mean of
// their logs, whose grain is mostly that of the darkest channel: in a blue
// sky the red's grain made dark flecks. The fine surround, which the
// detail is measured against, is made of the plain mean and follows a share
// of its grain; where the colour carries strong grain of its own (a picture
// that has been through Retinex once) that share shows as grain once the
// detail is taken the eye's way. Half and half keeps both small.
constexpr float kEyeGrain = 0.5f;
// A pixel whose mean of logs dips alone below those of the pixels either
// side of it along the row, further than the eye sees it dip, has a channel
// at the bottom of its logs that its grain took to about nothing (a red in
// a blue sky): the eye hardly sees it, but half of it kept in the detail, by
// kEyeGrain, came out as a dark fleck. What it dips further than this many
// times the dip the eye sees is taken the eye's way whole, in the luminance
// and in the colour.
constexpr float kLoneSeen = 0.5f;

// The shares of red, green and blue in the brightness the eye sees.
constexpr float kEyeShare[3] = {0.299f, 0.587f, 0.114f};

// The brightness the eye sees of a pixel's bytes.
inline float EyeSum(const std::uint8_t* px)
{
    return kEyeShare[0] * px[0] + kEyeShare[1] * px[1] + kEyeShare[2] * px[2];
}

// The per-pixel model: log luminance y and colour d of one pixel from its
// 8-bit channels, its edge-aware fine surround f (of the log luminance) and
// its three wide log surrounds M_c. With D = log luminance - f,
//   y = G(D) + fromFine * f + fromWide * (mean(M) + wideShare * e),
// where G amplifies detail by `detail` but gives detail within a few times
// the noise level the slope `flatGain` of the picture's light as a whole
// (1 - compression), so that grain comes out as the picture does (the knee
// between the two is steep, so that grain of once or twice the noise level
// is not partly amplified), and e
// keeps the wide surrounds' light on the pixel's own side of a strong edge
// (see WideEdges; the colour keeps the plain wide surrounds).
// The surrounds of the pixel model along a row, each null when there is
// none: the fine surround f, the wide surround codes and the wide
// surrounds' correction at strong edges e; and the pixels' own logPixel and
// logColour of each channel and their log luminance, the mean of the
// logPixel, worked out once for the row and shared by the surrounds, the
// model and the rendering.
struct Surrounds {
    int width = 0;
    const float* logPixel[3] = {nullptr, nullptr, nullptr};
    const float* logColour[3] = {nullptr, nullptr, nullptr};
    const float* luma = nullptr;
    // The log of the pixels' eye-weighted sums plus the log floor, and plus
    // the chroma floor; and how much brighter than the mean of the
    // channels' logs the eye sees them, in the log luminance and (before the
    // colour's gain) in logColour. All but the second reach one pixel past
    // either end of the row, the end pixel again.
    const float* eyeLuma = nullptr;
    const float* eyeColour = nullptr;
    const float* ownLight = nullptr;
    const float* ownColourLight = nullptr;
    const float* fine = nullptr;
    const std::uint16_t* wide[3] = {nullptr, nullptr, nullptr};
    const float* wideEdge = nullptr;
    // What the neighbourhood's colour adds to the brightness the eye sees,
    // in the log luminance and through the colour (see ColourLight).
    const float* lightOfLuma = nullptr;
    const float* lightOfColour = nullptr;
};

// Smoothed planes of what the colour adds to the brightness the eye sees,
// over the mean of the channels' logs that the model's luminance is: in the
// log luminance, and through the colour d. Each cell is the mean over
// kLightCell x kLightCell pixels, smoothed by a binomial of five taps; the
// pixel model takes the grain of the pixel's own colour out against them,
// so that it no longer shows as grain in brightness, while the light that
// colour gives a region stays.
class ColourLight {
public:
    // The planes of a picture; `own(line, count, ofLuma, ofColour)` gives
    // the pixels' own along a row.
    template <typename Own>
    ColourLight(const RgbImage& image, Own own);

    // The planes at the pixels of row y, interpolated between the centres
    // of their cells.
    void Row(int y, float* ofLuma, float* ofColour) const;

private:
    static constexpr float kBinomial[5] = {1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f, 1 / 16.0f};
    int width_, cols_, rows_;
    LargeBuffer<float> luma_, colour_;
};

// Where the surrounds of a row come from: made on the spot from the
// surrounds' small planes, or read from full-size planes of codes. The
// pixels' logs come from the picture and the tables of logPixel and
// logColour.
struct SurroundRows {
    int width = 0;
    const std::uint8_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    const float* logPixel = nullptr;
    const float* logColour = nullptr;
    const GuidedSurround* fine = nullptr;
    const LogSurround* wide[3] = {nullptr, nullptr, nullptr};
    const std::uint16_t* widePlanes[3] = {nullptr, nullptr, nullptr};
    const WideEdges* edges = nullptr;
    const ColourLight* light = nullptr;  // always given before rows are taken

    // What each thread keeps for the rows it takes.
    struct Scratch {
        GuidedSurround::RowScratch fine;
        LogSurround::RowScratch wide[3];
        WideEdges::RowScratch edges;
        std::vector<float> fineRow, edgeRow, lumaRow, eyeRow[4], lightRow[2], logRow[3], colourRow[3];
        std::vector<std::uint16_t> wideRow[3];
    };

    // Along a row of `count` pixels, from their bytes and their logPixel and
    // logColour: their log luminance, the logs of their eye-weighted sums
    // plus the log floor and plus the chroma floor, and their own light in
    // each (see Surrounds); in a loop that vectorises.
    static LUMENADE_WIDE_VECTORS void SeenRow(const std::uint8_t* __restrict px, int count,
                                              const float* const logs[3], const float* const colours[3],
                                              float* __restrict luma, float* __restrict eyeLuma,
                                              float* __restrict eyeColour, float* __restrict ownLight,
                                              float* __restrict ownColourLight)
    {
        const float* __restrict l0 = logs[0];
        const float* __restrict l1 = logs[1];
        const float* __restrict l2 = logs[2];
        const float* __restrict c0 = colours[0];
        const float* __restrict c1 = colours[1];
        const float* __restrict c2 = colours[2];
        for (int x = 0; x < count; ++x) {
            const float mean = (l0[x] + l1[x] + l2[x]) * (1.0f / 3.0f);
            const float eye = EyeSum(px + 3 * x);
            const float ofLuma = FastLog(eye + kLogFloor), ofColour = FastLog(eye + kChromaFloor);
            luma[x] = mean;
            eyeLuma[x] = ofLuma;
            eyeColour[x] = ofColour;
            ownLight[x] = ofLuma - mean;
            ownColourLight[x] = ofColour - (c0[x] + c1[x] + c2[x]) * (1.0f / 3.0f);
        }
    }

    // The surrounds of row y, valid until the next row taken with `scratch`.
    LUMENADE_WIDE_VECTORS Surrounds Row(int y, Scratch& scratch) const
    {
        Surrounds at;
        // The channels' logs by table first, then their mean, the log
        // luminance the fine surround and the edge correction take, in a
        // loop that vectorises.
        const std::uint8_t* px = pixels + y * stride;
        for (int c = 0; c < 3; ++c) {
            scratch.logRow[c].resize(width);
            scratch.colourRow[c].resize(width);
        }
        scratch.lumaRow.resize(width);
        scratch.eyeRow[0].resize(width + 2);
        scratch.eyeRow[1].resize(width);
        scratch.eyeRow[2].resize(width + 2);
        scratch.eyeRow[3].resize(width + 2);
        float* l0 = scratch.logRow[0].data();
        float* l1 = scratch.logRow[1].data();
        float* l2 = scratch.logRow[2].data();
        float* c0 = scratch.colourRow[0].data();
        float* c1 = scratch.colourRow[1].data();
        float* c2 = scratch.colourRow[2].data();
        float* luma = scratch.lumaRow.data();
        float* eyeLuma = scratch.eyeRow[0].data() + 1;
        float* eyeColour = scratch.eyeRow[1].data();
        float* ownLight = scratch.eyeRow[2].data() + 1;
        float* ownColourLight = scratch.eyeRow[3].data() + 1;
        for (int x = 0; x < width; ++x) {
            const int v0 = px[3 * x], v1 = px[3 * x + 1], v2 = px[3 * x + 2];
            l0[x] = logPixel[v0];
            l1[x] = logPixel[v1];
            l2[x] = logPixel[v2];
            c0[x] = logColour[v0];
            c1[x] = logColour[v1];
            c2[x] = logColour[v2];
        }
        const float* const logs[3] = {l0, l1, l2};
        const float* const colours[3] = {c0, c1, c2};
        SeenRow(px, width, logs, colours, luma, eyeLuma, eyeColour, ownLight, ownColourLight);
        eyeLuma[-1] = eyeLuma[0];
        eyeLuma[width] = eyeLuma[width - 1];
        ownLight[-1] = ownLight[0];
        ownLight[width] = ownLight[width - 1];
        ownColourLight[-1] = ownColourLight[0];
        ownColourLight[width] = ownColourLight[width - 1];
        for (int c = 0; c < 3; ++c) {
            at.logPixel[c] = scratch.logRow[c].data();
            at.logColour[c] = scratch.colourRow[c].data();
        }
        at.width = width;
        at.luma = luma;
        at.eyeLuma = eyeLuma;
        at.eyeColour = eyeColour;
        at.ownLight = ownLight;
        at.ownColourLight = ownColourLight;
        if (fine) {
            scratch.fineRow.resize(width);
            fine->Row(y, scratch.fineRow.data(), scratch.fine, luma);
            at.fine = scratch.fineRow.data();
        }
        for (int c = 0; c < 3; ++c) {
            if (widePlanes[c]) {
                at.wide[c] = widePlanes[c] + static_cast<std::ptrdiff_t>(y) * width;
            } else if (wide[c]) {
                scratch.wideRow[c].resize(width);
                wide[c]->Row(y, scratch.wideRow[c].data(), scratch.wide[c]);
                at.wide[c] = scratch.wideRow[c].data();
            }
        }
        if (edges) {
            scratch.edgeRow.resize(width);
            edges->Row(y, scratch.edgeRow.data(), scratch.edges, luma);
            at.wideEdge = scratch.edgeRow.data();
        }
        scratch.lightRow[0].resize(width);
        scratch.lightRow[1].resize(width);
        light->Row(y, scratch.lightRow[0].data(), scratch.lightRow[1].data());
        at.lightOfLuma = scratch.lightRow[0].data();
        at.lightOfColour = scratch.lightRow[1].data();
        return at;
    }
};

struct PixelModel {
    float detail, flatGain;                   // G's slope beyond and within the noise
    float noiseScale[256];                    // 1 / (kNoiseCore * noise level in steps), by level
    float fromFine, fromWide;
    float wideShare = 0;                      // weight of the wide scales
    float colourFromLog, colourFromSurround;  // d = a * (log I - mean) + b * (M - mean)
    bool fine = false, wide = false;          // which surrounds there are
    float logPixel[256];                      // log(v + kLogFloor)
    float logColour[256];                     // log(v + kChromaFloor)
    float logBase, logStep;                   // wide surround = logBase + logStep * code

    // How much brighter the eye sees a pixel than the mean of its channels'
    // logs says: in the log luminance, the log of its bytes' eye-weighted sum
    // plus the log floor over the plain mean of its logPixel; in the colour
    // d, through the colour's gain, the log of that sum plus the chroma floor
    // over the mean of its logColour. Along a row, from the sums of the
    // pixels' logPixel, or of their logColour, in `light`, which gets the
    // result; in loops that vectorise. (A row of the model has the same for
    // its pixels, before the colour's gain, in Surrounds.)
    static LUMENADE_WIDE_VECTORS void LightOfLumaRow(const std::uint8_t* px, int count, float* light)
    {
        for (int x = 0; x < count; ++x)
            light[x] = FastLog(EyeSum(px + 3 * x) + kLogFloor) - light[x] * (1.0f / 3.0f);
    }
    static LUMENADE_WIDE_VECTORS void LightOfColourRow(const std::uint8_t* px, int count, float colourFromLog,
                                                       float* light)
    {
        for (int x = 0; x < count; ++x)
            light[x] = colourFromLog * (FastLog(EyeSum(px + 3 * x) + kChromaFloor) - light[x] * (1.0f / 3.0f));
    }

    // What a run's model works out on the way, besides its result, for the
    // rendering of colours past white: the level of the pixels' surrounds
    // times the noise scale there (one over the reach of the noise in logs);
    // and for the shadows, the pixels' own log luminance with its grain,
    // within the reach of the noise, taken the eye's way.
    struct Seen {
        float perNoise[kRun], own[kRun];
    };

    // The model over a run of up to kRun pixels: log luminance y[j] and
    // colour d[c][j] from the pixels' bytes, their fine surrounds and their
    // wide surround codes (both may be null when there are none), with the
    // pixels' logPixel and logColour from `at`. The table look-ups go first,
    // so that the arithmetic vectorises.
    __attribute__((always_inline)) void EvalRun(const Surrounds& at, std::ptrdiff_t i, int count, float* y,
                                                float (*d)[kRun], Seen& seen) const
    {
        const std::uint16_t* c0 = at.wide[0] ? at.wide[0] + i : nullptr;
        const std::uint16_t* c1 = at.wide[1] ? at.wide[1] + i : nullptr;
        const std::uint16_t* c2 = at.wide[2] ? at.wide[2] + i : nullptr;
        const float* lc[3] = {at.logColour[0] + i, at.logColour[1] + i, at.logColour[2] + i};
        const float* luma = at.luma + i;
        float m[3][kRun];
        const float* eyeOfLuma = at.eyeLuma + i;
        // The pixels' own light, and that of the pixels either side of them.
        const float* light = at.ownLight + i;
        const float* colourLight = at.ownColourLight + i;
        if (wide) {
            for (int j = 0; j < count; ++j) {
                m[0][j] = logBase + logStep * c0[j];
                m[1][j] = logBase + logStep * c1[j];
                m[2][j] = logBase + logStep * c2[j];
            }
        } else {
            for (int c = 0; c < 3; ++c)
                std::fill(m[c], m[c] + count, 0.0f);
        }
        // Without a fine surround, the pixel is its own.
        const float* fs = fine ? at.fine + i : luma;
        const float* ofLuma = at.lightOfLuma + i;
        const float* ofColour = at.lightOfColour + i;
        // exp(f) is the surround's level plus the log floor, and the noise
        // scale is looked up at it, before the loop that vectorises.
        float levels[kRun], scales[kRun];
        int bands[kRun];
        for (int j = 0; j < count; ++j) {
            levels[j] = FastExp(fs[j]);
            bands[j] = std::clamp(static_cast<int>(levels[j] - kLogFloor), 0, 255);
        }
        for (int j = 0; j < count; ++j)
            scales[j] = noiseScale[bands[j]];
        for (int j = 0; j < count; ++j) {
            const float mm = (m[0][j] + m[1][j] + m[2][j]) * (1.0f / 3.0f);
            // The pixel's luminance is the mean of its channels' logs, but
            // its grain is taken partly as the eye sees it: from the log of
            // the eye-weighted sum less the light the neighbourhood's colour
            // gives it over the plain mean, where that differs from the mean
            // by no more than a few times the noise (by more, it is a colour
            // edge, and stays as it is).
            const float mean = luma[j];
            const float level = levels[j], scale = scales[j];
            seen.perNoise[j] = level * scale;
            // A lone dip of the mean of logs that the eye does not see (its
            // light rising alone above its neighbours') is taken the eye's
            // way whole (see kLoneSeen); the rest of its light against the
            // neighbourhood's goes as above.
            const float own = light[j];
            const float lone = own - Median3(light[j - 1], own, light[j + 1]);
            const float eyeLone = eyeOfLuma[j] - Median3(eyeOfLuma[j - 1], eyeOfLuma[j], eyeOfLuma[j + 1]);
            const float unseen = Max(lone - kLoneSeen * Abs(eyeLone), 0.0f);
            const float dq = own - ofLuma[j] - unseen;
            const float uq = dq * level * scale;
            const float grainShare = 1.0f / (1.0f + uq * uq);
            seen.own[j] = mean + unseen + grainShare * dq;
            const float detailD = mean + unseen + kEyeGrain * grainShare * dq - fs[j];
            const float u = detailD * level * scale;
            const float g = detail * detailD - (detail - flatGain) * detailD / (1.0f + u * u * Abs(u));
            y[j] = g + fromFine * fs[j] + fromWide * mm;
            const float cm = (lc[0][j] + lc[1][j] + lc[2][j]) * (1.0f / 3.0f);
            // The colour brightens the pixel as much as its neighbourhood's
            // colour does, not by its own grain, nor by a lone dip's.
            const float ownColour = colourFromLog * colourLight[j];
            const float loneColour =
                colourFromLog * (colourLight[j] - Median3(colourLight[j - 1], colourLight[j], colourLight[j + 1]));
            const float unseenColour = unseen / Max(lone, 1e-6f) * loneColour;
            const float grain = unseenColour + grainShare * (ownColour - ofColour[j] - unseenColour);
            d[0][j] = colourFromLog * (lc[0][j] - cm) + colourFromSurround * (m[0][j] - mm) - grain;
            d[1][j] = colourFromLog * (lc[1][j] - cm) + colourFromSurround * (m[1][j] - mm) - grain;
            d[2][j] = colourFromLog * (lc[2][j] - cm) + colourFromSurround * (m[2][j] - mm) - grain;
        }
        if (at.wideEdge) {
            const float* e = at.wideEdge + i;
            const float fromEdge = fromWide * wideShare;
            for (int j = 0; j < count; ++j)
                y[j] += fromEdge * e[j];
        }
    }
};

template <typename Own>
ColourLight::ColourLight(const RgbImage& image, Own own)
    : width_(image.width),
      cols_((image.width + kLightCell - 1) / kLightCell),
      rows_((image.height + kLightCell - 1) / kLightCell)
{
    const int w = image.width, h = image.height, cols = cols_, rows = rows_;
    const std::size_t n = static_cast<std::size_t>(cols) * rows;
    luma_ = LargeBuffer<float>(n);
    colour_ = LargeBuffer<float>(n);
    // Each task blurs the cells' means along the rows it needs, two more on
    // either side of its own, into a buffer of its own, and those across
    // them: no full plane of the first blur is kept. Tasks of many rows make
    // those taken twice few. The tasks' buffers, written before they are
    // read, go from one task to the next instead of being made anew for
    // each: memory new to the process costs a page fault for every page.
    struct Buffers {
        std::vector<float> cellLumaPadded, cellColourPadded, pixelLuma, pixelColour, acrossLuma, acrossColour;
    };
    std::vector<std::unique_ptr<Buffers>> spare;
    std::mutex spareLock;
    ParallelFor(0, rows, 64, [&](int r0, int r1) LUMENADE_WIDE_VECTORS {
        std::unique_ptr<Buffers> buffers;
        {
            std::lock_guard<std::mutex> hold(spareLock);
            if (!spare.empty()) {
                buffers = std::move(spare.back());
                spare.pop_back();
            }
        }
        if (!buffers)
            buffers = std::make_unique<Buffers>();
        const std::size_t padded = static_cast<std::size_t>(cols) * kLightCell;
        // The cells of a row with two repeated at either end, for the blur.
        std::vector<float>& cellLumaPadded = buffers->cellLumaPadded;
        std::vector<float>& cellColourPadded = buffers->cellColourPadded;
        std::vector<float>& pixelLuma = buffers->pixelLuma;
        std::vector<float>& pixelColour = buffers->pixelColour;
        cellLumaPadded.resize(cols + 4);
        cellColourPadded.resize(cols + 4);
        pixelLuma.resize(padded);
        pixelColour.resize(padded);
        float* cellLuma = cellLumaPadded.data() + 2;
        float* cellColour = cellColourPadded.data() + 2;
        const int first = std::max(0, r0 - 2), last = std::min(rows - 1, r1 + 1);
        std::vector<float>& acrossLuma = buffers->acrossLuma;
        std::vector<float>& acrossColour = buffers->acrossColour;
        acrossLuma.resize(static_cast<std::size_t>(last - first + 1) * cols);
        acrossColour.resize(acrossLuma.size());
        // The cells' means, blurred along the rows.
        for (int r = first; r <= last; ++r) {
            std::fill(cellLuma, cellLuma + cols, 0.0f);
            std::fill(cellColour, cellColour + cols, 0.0f);
            for (int k = 0; k < kLightCell; ++k) {
                // Cells past the last row or column repeat it.
                const std::uint8_t* line = image.pixels + std::min(kLightCell * r + k, h - 1) * image.stride;
                own(line, w, pixelLuma.data(), pixelColour.data());
                for (std::size_t x = static_cast<std::size_t>(w); x < padded; ++x) {
                    pixelLuma[x] = pixelLuma[w - 1];
                    pixelColour[x] = pixelColour[w - 1];
                }
                for (int c = 0; c < cols; ++c)
                    for (int e = 0; e < kLightCell; ++e) {
                        cellLuma[c] += pixelLuma[kLightCell * c + e];
                        cellColour[c] += pixelColour[kLightCell * c + e];
                    }
            }
            for (int e = 1; e <= 2; ++e) {
                cellLuma[-e] = cellLuma[0];
                cellColour[-e] = cellColour[0];
                cellLuma[cols - 1 + e] = cellLuma[cols - 1];
                cellColour[cols - 1 + e] = cellColour[cols - 1];
            }
            float* a = acrossLuma.data() + static_cast<std::ptrdiff_t>(r - first) * cols;
            float* b = acrossColour.data() + static_cast<std::ptrdiff_t>(r - first) * cols;
            for (int c = 0; c < cols; ++c) {
                float sl = 0, sc = 0;
                for (int k = -2; k <= 2; ++k) {
                    sl += kBinomial[k + 2] * cellLuma[c + k];
                    sc += kBinomial[k + 2] * cellColour[c + k];
                }
                a[c] = sl * (1.0f / (kLightCell * kLightCell));
                b[c] = sc * (1.0f / (kLightCell * kLightCell));
            }
        }
        // Across the rows.
        for (int r = r0; r < r1; ++r) {
            float* l = luma_.Data() + static_cast<std::ptrdiff_t>(r) * cols;
            float* c = colour_.Data() + static_cast<std::ptrdiff_t>(r) * cols;
            std::fill(l, l + cols, 0.0f);
            std::fill(c, c + cols, 0.0f);
            for (int k = -2; k <= 2; ++k) {
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(std::clamp(r + k, 0, rows - 1) - first) * cols;
                const float* a = acrossLuma.data() + at;
                const float* b = acrossColour.data() + at;
                for (int x = 0; x < cols; ++x) {
                    l[x] += kBinomial[k + 2] * a[x];
                    c[x] += kBinomial[k + 2] * b[x];
                }
            }
        }
        std::lock_guard<std::mutex> hold(spareLock);
        spare.push_back(std::move(buffers));
    });
}

LUMENADE_WIDE_VECTORS void ColourLight::Row(int y, float* ofLuma, float* ofColour) const
{
    static_assert(kLightCell == 2, "a pixel takes 3/4 of the nearer cell and 1/4 of the other");
    // Rows 2r and 2r + 1 lie between cell rows r - 1 and r, and r and r + 1.
    const int above = (y + 1) / 2 - 1;
    const float ty = (y & 1) ? 0.25f : 0.75f;
    const std::ptrdiff_t ra = static_cast<std::ptrdiff_t>(std::clamp(above, 0, rows_ - 1)) * cols_;
    const std::ptrdiff_t rb = static_cast<std::ptrdiff_t>(std::clamp(above + 1, 0, rows_ - 1)) * cols_;
    // Between the two rows of cells, with a cell repeated at either end.
    std::vector<float> across(static_cast<std::size_t>(cols_) + 2);
    const float* planes[2] = {luma_.Data(), colour_.Data()};
    float* out[2] = {ofLuma, ofColour};
    const int pairs = width_ / 2;
    for (int k = 0; k < 2; ++k) {
        const float* a = planes[k] + ra;
        const float* b = planes[k] + rb;
        float* m = across.data() + 1;
        for (int c = 0; c < cols_; ++c)
            m[c] = a[c] + ty * (b[c] - a[c]);
        m[-1] = m[0];
        m[cols_] = m[cols_ - 1];
        float* o = out[k];
        for (int c = 0; c < pairs; ++c) {
            o[2 * c] = 0.25f * m[c - 1] + 0.75f * m[c];
            o[2 * c + 1] = 0.75f * m[c] + 0.25f * m[c + 1];
        }
        if (width_ & 1)
            o[width_ - 1] = 0.25f * m[pairs - 1] + 0.75f * m[pairs];
    }
}

// What the statistics pass gathers.
struct ToneStats {
    std::vector<std::uint64_t> hist = std::vector<std::uint64_t>(kBins, 0);
    double castSum[3] = {0, 0, 0};
    double castWeight = 0;
    // Colour sums and counts per coarse luminance bin, for the colour of the
    // highlights and of the shadows.
    std::vector<std::array<double, 4>> byLevel = std::vector<std::array<double, 4>>(kCoarseBins, {0, 0, 0, 0});

    // Adds a run of up to kRun pixels, the first of them pixel i of the row
    // whose surrounds are `at`: the model, the bins and the input's
    // luminance first, in loops the compiler vectorises, then the sums.
    LUMENADE_WIDE_VECTORS void AddRun(const PixelModel& model, const Surrounds& at, const std::uint8_t* px, int i,
                                      int count)
    {
        float y[kRun], d[3][kRun];
        int bin[kRun], luma[kRun];
        PixelModel::Seen seen;
        model.EvalRun(at, i, count, y, d, seen);
        for (int j = 0; j < count; ++j)
            bin[j] = BinOf(y[j]);
        for (int j = 0; j < count; ++j)
            luma[j] = LumaOf(px + 3 * j);
        // Neighbours mostly fall in the same bins: every other pixel goes to
        // a second set of the bins' sums, so that each addition waits on the
        // one two pixels back, not on the one before; the cast's sums are
        // kept for the run, likewise in two.
        double cast[2][3] = {{0, 0, 0}, {0, 0, 0}}, weight[2] = {0, 0};
        auto add = [&](int j, std::uint64_t* counts, std::array<double, 4>* levels, double* castOf,
                       double& weightOf) {
            ++counts[bin[j]];
            // The cast is judged on pixels that are neither near black nor
            // near white in the input.
            if (luma[j] > 24 && luma[j] < 232) {
                for (int c = 0; c < 3; ++c)
                    castOf[c] += d[c][j];
                weightOf += 1;
            }
            auto& s = levels[bin[j] * kCoarseBins / kBins];
            s[0] += d[0][j];
            s[1] += d[1][j];
            s[2] += d[2][j];
            s[3] += 1;
        };
        int j = 0;
        for (; j + 1 < count; j += 2) {
            add(j, hist.data(), byLevel.data(), cast[0], weight[0]);
            add(j + 1, other_.hist.data(), other_.byLevel.data(), cast[1], weight[1]);
        }
        if (j < count)
            add(j, hist.data(), byLevel.data(), cast[0], weight[0]);
        for (int c = 0; c < 3; ++c)
            castSum[c] += cast[0][c] + cast[1][c];
        castWeight += weight[0] + weight[1];
    }

    void Add(const ToneStats& o)
    {
        for (int i = 0; i < kBins; ++i)
            hist[i] += o.hist[i] + o.other_.hist[i];
        for (int c = 0; c < 3; ++c)
            castSum[c] += o.castSum[c];
        castWeight += o.castWeight;
        for (int i = 0; i < kCoarseBins; ++i)
            for (int k = 0; k < 4; ++k)
                byLevel[i][k] += o.byLevel[i][k] + o.other_.byLevel[i][k];
    }

private:
    // The second set of the bins' sums, used only while pixels are added
    // and folded into the first by Add.
    struct Bins {
        std::vector<std::uint64_t> hist = std::vector<std::uint64_t>(kBins, 0);
        std::vector<std::array<double, 4>> byLevel = std::vector<std::array<double, 4>>(kCoarseBins, {0, 0, 0, 0});
    };
    Bins other_;
};

// The mean colour d of the pixels whose log luminance lies between the
// shares `from` and `to` of the histogram, by the coarse bins that hold them.
void MeanColourBetween(const ToneStats& stats, double from, double to, double colour[3])
{
    const double binWidth = 1.0 / kBinsPerUnit;
    auto coarseBin = [&](double share) {
        const double y = Percentile(stats.hist.data(), kBins, kYMin, binWidth, share);
        return BinOf(static_cast<float>(y)) * kCoarseBins / kBins;
    };
    double sum[3] = {0, 0, 0}, count = 0;
    for (int j = coarseBin(from); j <= coarseBin(to); ++j) {
        for (int c = 0; c < 3; ++c)
            sum[c] += stats.byLevel[j][c];
        count += stats.byLevel[j][3];
    }
    for (int c = 0; c < 3; ++c)
        colour[c] = count > 0 ? sum[c] / count : 0.0;
}

// How much brighter the eye sees a pixel of colour d than its luminance.
double SeenOverLuminance(const double colour[3])
{
    return kEyeShare[0] * std::exp(colour[0]) + kEyeShare[1] * std::exp(colour[1]) +
           kEyeShare[2] * std::exp(colour[2]);
}

// The fitted tone curve from log luminance to 0..1: the robust range
// [low, high] of this picture spans the scale, contrast scales the log
// distances from the median, a soft shoulder rounds off the top and a power
// places the median.
struct ToneCurve {
    double contrast = 1, median = 0, high = 0, floor = 0, power = 1;

    double Linear(double y) const
    {
        const double shaped = median + contrast * (y - median);
        double t = (std::exp(shaped - high) - floor) / (1.0 - floor);
        if (t <= 0)
            return 0;
        if (t > kShoulder)
            t = kShoulder + (1.0 - kShoulder) * (1.0 - std::exp(-(t - kShoulder) / (1.0 - kShoulder)));
        return t;
    }
    double operator()(double y) const
    {
        double x = std::pow(Linear(y), power);
        for (const Toe& toe : toes)
            x *= 1.0 - toe.depth * std::exp(-x / toe.scale);
        return x;
    }

    // Brings the value `from` down toward `to` (both 0..1) with a toe that
    // leaves values well above `from` alone: x (1 - r exp(-x / s)), s
    // normally `from`, wider where even r = 1 would not be enough, but never
    // so wide that it reaches the mid-tones: then `from` stays above `to`.
    void AddToe(double from, double to)
    {
        if (!(from > to && from > 0))
            return;
        const double ratio = to / from;
        double depth = std::exp(1.0) * (1.0 - ratio), scale = from;
        if (depth > 1.0) {
            depth = 1.0;
            scale = std::min(-from / std::log(1.0 - ratio), kWidestToe * from);
        }
        toes.push_back({depth, scale});
    }

    struct Toe {
        double depth, scale;
    };
    std::vector<Toe> toes;
};

// The last pass: the pixel model's luminance through the tone curve, the
// colour corrections, the output bytes in place of the input's.
struct Renderer {
    const PixelModel& model;
    // The tone curve at the bins' edges, and the step to the next edge.
    float toneTable[kBins], toneStep[kBins];
    // The vivid colours' curve likewise, and the log of the input's darkest
    // hundredth (kVividDarkShare) plus the log floor and kVividEyeFrom.
    float vividTable[kBins], vividStep[kBins];
    float darkEye;
    float shift[3], shadowCast[3];

    // The neighbourhood of each pixel of a run, along its row, weighed by
    // how saturated each pixel is (a paler one takes its own brightest
    // channel, see Run; a pale cloud is no neighbour of the sky): how
    // saturated it is, and the weighed means of its brightest channels'
    // logColour over the log of their eye-weighted sum plus the chroma
    // floor, and of the log of that sum plus the log floor; and how much of
    // the grain to take out by the spread of the first (see kEvenReach).
    // The neighbourhood reaches past the ends of the run into its row:
    // stopped at the run's ends, it left a seam down the picture wherever a
    // stem crossed one. False, with nothing filled in, where no pixel of the
    // neighbourhoods is saturated.
    struct Around {
        float saturated[kRun], grain[kRun], eye[kRun], even[kRun];
    };
    static constexpr int kAround = kRun + 2 * kPastWhiteReach;
    __attribute__((always_inline)) static bool SaturatedAround(const Surrounds& at, int i, int count, Around& around)
    {
        // The pixels of the run and of its margins, from `lo` on.
        const int lo = std::max(0, i - kPastWhiteReach), hi = std::min(at.width, i + count + kPastWhiteReach);
        const int n = hi - lo, first = i - lo;
        const float* eyeColour = at.eyeColour + lo;
        const float* eyeLuma = at.eyeLuma + lo;
        const float* lc[3] = {at.logColour[0] + lo, at.logColour[1] + lo, at.logColour[2] + lo};
        float weight[kAround], grainAt[kAround], eyeAt[kAround], squareAt[kAround];
        int anySaturated = 0;
        for (int k = 0; k < n; ++k) {
            const float c0 = lc[0][k], c1 = lc[1][k], c2 = lc[2][k];
            const float t = Max(c0, Max(c1, c2));
            const float w = Ramp(t - (c0 + c1 + c2) * (1.0f / 3.0f), kSaturatedFrom, kSaturatedTo);
            weight[k] = w;
            grainAt[k] = w * (t - eyeColour[k]);
            squareAt[k] = grainAt[k] * (t - eyeColour[k]);
            eyeAt[k] = w * eyeLuma[k];
            anySaturated |= w > 0.0f;
        }
        if (!anySaturated)
            return false;
        float sumWeight[kAround + 1], sumGrain[kAround + 1], sumEye[kAround + 1], sumSquare[kAround + 1];
        sumWeight[0] = sumGrain[0] = sumEye[0] = sumSquare[0] = 0.0f;
        for (int k = 0; k < n; ++k) {
            sumWeight[k + 1] = sumWeight[k] + weight[k];
            sumGrain[k + 1] = sumGrain[k] + grainAt[k];
            sumEye[k + 1] = sumEye[k] + eyeAt[k];
            sumSquare[k + 1] = sumSquare[k] + squareAt[k];
        }
        // The share of the grain to take out, by the spread of the
        // neighbourhood's colours, from their mean square and mean.
        auto Even = [](float meanSquare, float mean) {
            const float spread = Max(meanSquare - mean * mean, 0.0f);
            return 1.0f / (1.0f + spread * (1.0f / (kEvenReach * kEvenReach)));
        };
        // The pixels whose neighbourhood lies within the row, in a loop that
        // vectorises, then those near the row's ends.
        constexpr int kSpan = 2 * kPastWhiteReach + 1;
        constexpr float kPerSpan = 1.0f / kSpan;
        const int from = std::min(count, std::max(0, kPastWhiteReach - first));
        const int to = std::max(from, std::min(count, n - kPastWhiteReach - first));
        for (int j = from; j < to; ++j) {
            const int k = j + first - kPastWhiteReach;
            const float w = sumWeight[k + kSpan] - sumWeight[k];
            const float per = 1.0f / Max(w, 1e-3f);
            around.saturated[j] = w * kPerSpan;
            around.grain[j] = (sumGrain[k + kSpan] - sumGrain[k]) * per;
            around.eye[j] = (sumEye[k + kSpan] - sumEye[k]) * per;
            around.even[j] = Even((sumSquare[k + kSpan] - sumSquare[k]) * per, around.grain[j]);
        }
        auto atEnd = [&](int j) {
            const int a = std::max(0, j + first - kPastWhiteReach), b = std::min(n, j + first + kPastWhiteReach + 1);
            const float w = sumWeight[b] - sumWeight[a];
            const float per = 1.0f / Max(w, 1e-3f);
            around.saturated[j] = w / static_cast<float>(b - a);
            around.grain[j] = (sumGrain[b] - sumGrain[a]) * per;
            around.eye[j] = (sumEye[b] - sumEye[a]) * per;
            around.even[j] = Even((sumSquare[b] - sumSquare[a]) * per, around.grain[j]);
        };
        for (int j = 0; j < from; ++j)
            atEnd(j);
        for (int j = to; j < count; ++j)
            atEnd(j);
        return true;
    }

    // A run of up to kRun pixels, the first of them pixel i of the row whose
    // surrounds are `at`: the bytes apart and the table look-ups first, then
    // the arithmetic in loops the compiler vectorises.
    LUMENADE_WIDE_VECTORS void Run(std::uint8_t* px, const Surrounds& at, int i, int count) const
    {
        float y[kRun], colour[3][kRun], share[kRun], base[kRun], step[kRun], lift[kRun], cap[kRun],
            own[kRun], out[3][kRun];
        int bin[kRun];
        std::uint8_t ch[3][kRun], res[3][kRun];
        const float shadowScale = 1.0f / (255.0f * kBlackBalanceReach);
        PixelModel::Seen seen;
        model.EvalRun(at, i, count, y, colour, seen);
        const float* lc[3] = {at.logColour[0] + i, at.logColour[1] + i, at.logColour[2] + i};
        for (int j = 0; j < count; ++j) {
            const float f = Min(Max((y[j] - kYMin) * kBinsPerUnit, 0.0f), static_cast<float>(kBins));
            const int k = std::min(static_cast<int>(f), kBins - 1);
            bin[j] = k;
            share[j] = f - static_cast<float>(k);
        }
        for (int j = 0; j < count; ++j) {
            base[j] = toneTable[bin[j]];
            step[j] = toneStep[bin[j]];
        }
        // Vivid colours more and more on their own curve, by their light and
        // their level as the eye sees them, both from smooth planes, so that
        // the share does not follow the grain.
        const float* light = at.lightOfLuma + i;
        const float* level = at.fine ? at.fine + i : at.luma + i;
        float vivid[kRun];
        int anyVivid = 0;
        for (int j = 0; j < count; ++j) {
            const float v = Ramp(level[j] + light[j] - darkEye, 0.0f, kVividEyeTo - kVividEyeFrom) *
                            Ramp(light[j], kVividFrom, kVividTo);
            vivid[j] = v;
            anyVivid |= v > 0.0f;
        }
        if (anyVivid)
            for (int j = 0; j < count; ++j) {
                base[j] += vivid[j] * (vividTable[bin[j]] - base[j]);
                step[j] += vivid[j] * (vividStep[bin[j]] - step[j]);
            }
        float keep[kRun];
        for (int j = 0; j < count; ++j)
            keep[j] = Min(kShadowKeep * (FastExp(seen.own[j]) - kLogFloor), kShadowKeepBelow);
        for (int j = 0; j < count; ++j)
            for (int c = 0; c < 3; ++c)
                ch[c][j] = px[3 * j + c];
        for (int j = 0; j < count; ++j) {
            const int r = ch[0][j], g = ch[1][j], b = ch[2][j];
            // Near-white input keeps at least about its own luminance.
            const int top8 = std::max(r, std::max(g, b));
            const float p = top8 > kProtectFrom ? (top8 - kProtectFrom) * (1.0f / (255.0f - kProtectFrom)) : 0.0f;
            lift[j] = p * p;
            cap[j] = kProtectTo * ((77 * r + 150 * g + 29 * b + 128) >> 8);
            // Near-white input keeps its own colour.
            const int low8 = std::min(r, std::min(g, b));
            own[j] = Ramp(static_cast<float>(low8), kOwnColourFrom, kOwnColourTo);
        }
        int anyOver = 0;
        for (int j = 0; j < count; ++j) {
            const float lum = Max(base[j] + share[j] * step[j], keep[j]);
            const float l = lum + lift[j] * Max(0.0f, cap[j] - lum);
            const float shadowWeight = Max(0.0f, 1.0f - l * shadowScale);
            const float o = own[j], other = 1.0f - o;
            const float mean = (lc[0][j] + lc[1][j] + lc[2][j]) / 3;
            const float v0 =
                l * FastExp(other * (colour[0][j] - shift[0] - shadowWeight * shadowCast[0]) + o * (lc[0][j] - mean));
            const float v1 =
                l * FastExp(other * (colour[1][j] - shift[1] - shadowWeight * shadowCast[1]) + o * (lc[1][j] - mean));
            const float v2 =
                l * FastExp(other * (colour[2][j] - shift[2] - shadowWeight * shadowCast[2]) + o * (lc[2][j] - mean));
            out[0][j] = v0;
            out[1][j] = v1;
            out[2][j] = v2;
            anyOver |= Max(v0, Max(v1, v2)) > 255.0f;
        }
        Around around;
        if (anyOver && SaturatedAround(at, i, count, around)) {
            const float cfl = model.colourFromLog;
            for (int j = 0; j < count; ++j) {
                // Past white: keep hue and saturation, give up brightness.
                // The luminance is the mean of the channels' logs, far below
                // what the eye sees of a saturated colour: turned toward the
                // grey of it, a yellow came out a pale cream, and the paler
                // the less saturated it was, so that the paler rim of a
                // petal came out white against the petal.
                const float v0 = out[0][j], v1 = out[1][j], v2 = out[2][j];
                const float top = Max(v0, Max(v1, v2));
                const float toWhite = 255.0f / Max(top, 1.0f);
                const float k = top > 255.0f ? toWhite : 1.0f;
                // Scaled by its own brightest channel, a saturated colour
                // would lose the brightness the rest of the model gave it:
                // what is left is each channel against that channel, with
                // the grain of both. It takes the brightness at which its
                // neighbourhood's colour reaches white instead: its own
                // less the grain of its brightest channel over its
                // eye-weighted sum against the neighbourhood's (in
                // logColour, through the colour's gain), times its own
                // brightness over its neighbourhood's; both within reach of
                // grain, stronger differences being detail and edges, which
                // keep their own; and the grain only as far as the
                // neighbourhood is of one colour.
                const float o = own[j];
                const float gain = (1.0f - o) * cfl + o;
                float grain = around.even[j] * gain *
                              (Max(lc[0][j], Max(lc[1][j], lc[2][j])) - at.eyeColour[i + j] - around.grain[j]);
                const float ug = grain * (1.0f / kPastWhiteColourReach);
                grain = grain / (1.0f + ug * ug * Abs(ug));
                float detail = at.eyeLuma[i + j] - around.eye[j];
                const float ud = detail * seen.perNoise[j];
                detail = detail / (1.0f + ud * ud * Abs(ud));
                const float ks = Min(1.0f, toWhite * FastExp(grain + detail));
                // A channel that this takes past white gives the brightness
                // it loses to the others.
                const float w0 = ks * v0, w1 = ks * v1, w2 = ks * v2;
                const float lost = kEyeShare[0] * Max(w0 - 255.0f, 0.0f) + kEyeShare[1] * Max(w1 - 255.0f, 0.0f) +
                                   kEyeShare[2] * Max(w2 - 255.0f, 0.0f);
                const float rest = (w0 < 255.0f ? kEyeShare[0] : 0.0f) + (w1 < 255.0f ? kEyeShare[1] : 0.0f) +
                                   (w2 < 255.0f ? kEyeShare[2] : 0.0f);
                const float add = lost / Max(rest, 1e-3f);
                const float saturated = around.saturated[j];
                const float pale = 1.0f - saturated;
                out[0][j] = saturated * ToByteRange(w0 + add) + pale * ToByteRange(k * v0) + 0.5f;
                out[1][j] = saturated * ToByteRange(w1 + add) + pale * ToByteRange(k * v1) + 0.5f;
                out[2][j] = saturated * ToByteRange(w2 + add) + pale * ToByteRange(k * v2) + 0.5f;
            }
        } else if (anyOver) {
            for (int j = 0; j < count; ++j) {
                const float v0 = out[0][j], v1 = out[1][j], v2 = out[2][j];
                const float top = Max(v0, Max(v1, v2));
                const float k = top > 255.0f ? 255.0f / top : 1.0f;
                out[0][j] = ToByteRange(k * v0) + 0.5f;
                out[1][j] = ToByteRange(k * v1) + 0.5f;
                out[2][j] = ToByteRange(k * v2) + 0.5f;
            }
        } else {
            // No pixel of the run past white: the same without the division.
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < count; ++j)
                    out[c][j] = ToByteRange(out[c][j]) + 0.5f;
        }
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < count; ++j)
                res[c][j] = static_cast<std::uint8_t>(static_cast<int>(out[c][j]));
        for (int j = 0; j < count; ++j)
            for (int c = 0; c < 3; ++c)
                px[3 * j + c] = res[c][j];
    }
};

void Invert(RgbImage& image)
{
    ParallelFor(0, image.height, 64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* row = image.pixels + y * image.stride;
            for (int i = 0; i < 3 * image.width; ++i)
                row[i] = static_cast<std::uint8_t>(255 - row[i]);
        }
    });
}

// Unsharp masking of the luminance with a small binomial blur.
void Sharpen(RgbImage& image, float amount, float* luma, float* blurred)
{
    const int w = image.width, h = image.height;
    ParallelFor(0, h, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* row = image.pixels + y * image.stride;
            float* l = luma + static_cast<std::ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x)
                l[x] = 0.299f * row[3 * x] + 0.587f * row[3 * x + 1] + 0.114f * row[3 * x + 2];
        }
    });
    static const float kTap[5] = {1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f, 1 / 16.0f};
    // Horizontal pass into `blurred`, then vertical pass on the fly.
    ParallelFor(0, h, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float* l = luma + static_cast<std::ptrdiff_t>(y) * w;
            float* b = blurred + static_cast<std::ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int k = -2; k <= 2; ++k)
                    s += kTap[k + 2] * l[std::clamp(x + k, 0, w - 1)];
                b[x] = s;
            }
        }
    });
    ParallelFor(0, h, 32, [&](int y0, int y1) {
        std::vector<float> column(static_cast<std::size_t>(w));
        for (int y = y0; y < y1; ++y) {
            std::fill(column.begin(), column.end(), 0.0f);
            for (int k = -2; k <= 2; ++k) {
                const float* b = blurred + static_cast<std::ptrdiff_t>(std::clamp(y + k, 0, h - 1)) * w;
                for (int x = 0; x < w; ++x)
                    column[x] += kTap[k + 2] * b[x];
            }
            const float* l = luma + static_cast<std::ptrdiff_t>(y) * w;
            std::uint8_t* row = image.pixels + y * image.stride;
            for (int x = 0; x < w; ++x) {
                const float boost = amount * (l[x] - column[x]);
                for (int c = 0; c < 3; ++c) {
                    float v = row[3 * x + c] + boost;
                    row[3 * x + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
                }
            }
        }
    });
}

// Automatic levels per channel and the output gamma, as one table per channel.
void LevelsAndGamma(RgbImage& image, bool autoLevels, double gamma)
{
    std::array<std::array<std::uint8_t, 256>, 3> table;
    std::array<std::array<std::uint64_t, 256>, 3> hist{};
    if (autoLevels) {
        std::mutex lock;
        ParallelFor(0, image.height, 64, [&](int y0, int y1) {
            std::array<std::array<std::uint64_t, 256>, 3> local{};
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* row = image.pixels + y * image.stride;
                for (int x = 0; x < image.width; ++x)
                    for (int c = 0; c < 3; ++c)
                        ++local[c][row[3 * x + c]];
            }
            std::lock_guard<std::mutex> hold(lock);
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 256; ++i)
                    hist[c][i] += local[c][i];
        });
    }
    for (int c = 0; c < 3; ++c) {
        double lo = 0, hi = 255;
        if (autoLevels) {
            lo = std::floor(Percentile(hist[c].data(), 256, 0.0, 1.0, kLevelsClip));
            hi = std::ceil(Percentile(hist[c].data(), 256, 0.0, 1.0, 1.0 - kLevelsClip)) - 1;
            if (hi - lo < 16) {
                lo = 0;
                hi = 255;
            }
        }
        for (int v = 0; v < 256; ++v) {
            double t = std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
            t = std::pow(t, 1.0 / gamma);
            table[c][v] = static_cast<std::uint8_t>(std::lround(255.0 * t));
        }
    }
    ParallelFor(0, image.height, 64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* row = image.pixels + y * image.stride;
            for (int x = 0; x < image.width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = table[c][row[3 * x + c]];
        }
    });
}

}  // namespace

RetinexEngine::RetinexEngine(RetinexOptions options) : options_(std::move(options)) {}

RetinexReport RetinexEngine::Run(RgbImage image, const std::function<void(int)>& progress) const
{
    RetinexReport report;
    if (image.width <= 0 || image.height <= 0 || !image.pixels)
        return report;
    auto tell = [&](int percent) {
        if (progress)
            progress(percent);
    };
    const int w = image.width, h = image.height;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(w) * h;
    tell(0);

    if (options_.negative)
        Invert(image);

    // The input's luminance statistics and its noise, from one reading.
    std::array<std::uint64_t, 256> inputHist{};
    const std::array<float, 256> noiseLevel = EstimateNoise(image, &inputHist);
    LumaStats input = StatsOfLuma(inputHist, static_cast<double>(n));
    if (options_.detectPriorEditing)
        input.brightest = BrightestChannelPercentile(image, 0.99);
    report.inputMedian = input.median;
    Rendering render = RenderingFor(options_.mode);
    if (options_.detectPriorEditing && LooksEdited(input)) {
        report.priorEditingFound = true;
        render.compression *= 0.5f;
        render.detail = 1.0f + 0.5f * (render.detail - 1.0f);
    }

    // The fine scales get an edge-aware surround of the log luminance, the
    // wide ones the log surrounds of the three channels, one channel at a
    // time. Weights stay as they are (summing to 1 over all scales).
    std::vector<RetinexScale> fineScales, wideScales;
    double fineWeight = 0, wideWeight = 0;
    for (const RetinexScale& s : EffectiveScales(options_)) {
        if (s.sigma <= kFineSigma) {
            fineScales.push_back(s);
            fineWeight += s.weight;
        } else {
            wideScales.push_back(s);
            wideWeight += s.weight;
        }
    }
    PixelModel model;
    for (int v = 0; v < 256; ++v) {
        model.logPixel[v] = std::log(v + kLogFloor);
        model.logColour[v] = std::log(v + kChromaFloor);
    }
    model.fine = !fineScales.empty() && std::abs(fineWeight) > 1e-6;
    // The wide surrounds' codes span the range of their weighted sum of logs,
    // which needs a positive weight: a negative one is computed negated and
    // decoded with the sign turned back; with none to speak of they are left
    // out.
    model.wide = !wideScales.empty() && std::abs(wideWeight) > 1e-6;
    const float wideSign = wideWeight < 0 ? -1.0f : 1.0f;
    if (wideWeight < 0)
        for (RetinexScale& s : wideScales)
            s.weight = -s.weight;
    // The fine surround and the wide ones whose scales all lie on smaller
    // planes are taken a row at a time by the passes below, made on the spot
    // from their small planes; other wide ones are kept as full-size planes
    // of 16-bit codes of their weighted sums.
    std::optional<GuidedSurround> guided;
    if (model.fine) {
        // With the weights divided by their sum, the weighted sum is the
        // mean fine surround.
        std::vector<RetinexScale> shares = fineScales;
        for (RetinexScale& s : shares)
            s.weight /= fineWeight;
        guided.emplace(w, h, shares, kEdge);
        guided->Prepare(image.pixels, image.stride, model.logPixel);
    }
    tell(30);
    std::vector<LogSurround> wide;
    LargeBuffer<std::uint16_t> surround;
    std::optional<WideEdges> edges;
    if (model.wide) {
        // The correction is of the wide surround's weighted mean.
        std::vector<RetinexScale> shares = wideScales;
        for (RetinexScale& s : shares)
            s.weight /= std::abs(wideWeight);
        edges.emplace(w, h, shares, kWideEdge);
        if (guided)
            edges->Prepare(image.pixels, image.stride, model.logPixel, &guided->BlockMeans(), guided->BlockFactor());
        else
            edges->Prepare(image.pixels, image.stride, model.logPixel);
        wide.reserve(3);
        wide.emplace_back(w, h, wideScales, kLogFloor);
        model.logBase = wideSign * wide[0].LogBase();
        model.logStep = wideSign * wide[0].LogStep();
        const bool byRows = wide[0].Decimated();
        if (!byRows)
            surround = LargeBuffer<std::uint16_t>(static_cast<std::size_t>(3 * n));
        for (int c = 0; c < 3; ++c) {
            const ChannelView channel{image.pixels + c, w, h, image.stride, 3};
            if (byRows) {
                if (c > 0)
                    wide.emplace_back(w, h, wideScales, kLogFloor);
                wide[c].Prepare(channel);
            } else {
                wide[0].Compute(channel, surround.Data() + c * n);
            }
            tell(30 + 52 * (c + 1) / 3);
        }
    }
    tell(86);
    SurroundRows rows;
    rows.width = w;
    rows.pixels = image.pixels;
    rows.stride = image.stride;
    rows.logPixel = model.logPixel;
    rows.logColour = model.logColour;
    rows.fine = guided ? &*guided : nullptr;
    rows.edges = edges ? &*edges : nullptr;
    if (surround.Data())
        for (int c = 0; c < 3; ++c)
            rows.widePlanes[c] = surround.Data() + c * n;
    else if (wide.size() == 3)
        for (int c = 0; c < 3; ++c)
            rows.wide[c] = &wide[c];

    // The original model, y = detail (log I - M) + (1 - compression) M with
    // M = fineWeight f + the wide sum, split at the fine surround: the
    // surround's light gets the slope that the original gives to structure
    // wider than the fine scales, and the colour the share of the fine
    // surrounds that now follows the pixel.
    const float keep = 1.0f - render.compression - render.detail;  // weight of M in z
    const float fw = model.fine ? static_cast<float>(fineWeight) : 0.0f;
    const float ww = 1.0f - fw;
    model.detail = render.detail;
    model.flatGain = 1.0f - render.compression;
    model.fromFine = render.detail * ww + (1.0f - render.compression) * fw;
    model.fromWide = keep;
    model.wideShare = static_cast<float>(wideWeight);
    for (int v = 0; v < 256; ++v)
        model.noiseScale[v] = static_cast<float>(1.0 / (kNoiseCore * noiseLevel[v]));
    if (options_.colorRestoration) {
        const float rho = render.restoration;
        model.colourFromLog = render.saturation * ((1.0f - rho) * (render.detail + fw * keep) + rho);
        model.colourFromSurround = render.saturation * (1.0f - rho) * keep;
    } else {
        model.colourFromLog = render.detail + fw * keep;
        model.colourFromSurround = keep;
    }

    // A pixel's own light, in the log luminance and through the colour: the
    // table look-ups first, then the rest in a loop that vectorises.
    const ColourLight light(image, [&](const std::uint8_t* line, int count, float* ofLuma, float* ofColour) {
        for (int x = 0; x < count; ++x) {
            const std::uint8_t* px = line + 3 * x;
            const int v0 = px[0], v1 = px[1], v2 = px[2];
            ofLuma[x] = model.logPixel[v0] + model.logPixel[v1] + model.logPixel[v2];
            ofColour[x] = model.logColour[v0] + model.logColour[v1] + model.logColour[v2];
        }
        PixelModel::LightOfLumaRow(line, count, ofLuma);
        PixelModel::LightOfColourRow(line, count, model.colourFromLog, ofColour);
    });
    rows.light = &light;

    // Statistics of the Retinex result. On a large picture every other row
    // is enough: the percentiles of millions of pixels hardly move.
    ToneStats stats;
    const int rowStep = n >= kSampledFrom ? 2 : 1;
    double sampled = 0;
    {
        std::mutex lock;
        ParallelFor(0, (h + rowStep - 1) / rowStep, 16, [&](int r0, int r1) {
            ToneStats local;
            SurroundRows::Scratch scratch;
            for (int row = r0 * rowStep; row < std::min(h, r1 * rowStep); row += rowStep) {
                const std::uint8_t* line = image.pixels + row * image.stride;
                const Surrounds at = rows.Row(row, scratch);
                for (int x0 = 0; x0 < w; x0 += kRun)
                    local.AddRun(model, at, line + 3 * x0, x0, std::min(kRun, w - x0));
            }
            std::lock_guard<std::mutex> hold(lock);
            stats.Add(local);
        });
        for (int row = 0; row < h; row += rowStep)
            sampled += w;
    }
    tell(88);

    // The tone curve.
    const double binWidth = 1.0 / kBinsPerUnit;
    double yLow = Percentile(stats.hist.data(), kBins, kYMin, binWidth, kBlackShare);
    double yHigh = Percentile(stats.hist.data(), kBins, kYMin, binWidth, 1.0 - kWhiteShare);
    const double yMedian = Percentile(stats.hist.data(), kBins, kYMin, binWidth, 0.5);
    // Dark pictures come up to a normal brightness; bright ones keep about
    // their own. -go moves the target.
    double neutralTarget = std::clamp(0.6 * input.median + 75.0, 110.0, 150.0) / 255.0;
    // The eye sees a saturated colour far brighter than its luminance, the
    // mean of its channels' logs, says: a yellow about twice as bright.
    // Where the middle tones are such colours (a yellow flower filling the
    // frame), placing their luminance at the target pushes them far past
    // white, and they come out pale or scaled back flat. There the median is
    // placed by how bright the eye sees it, no brighter than
    // kMostSeenMedian, and the white point is where the brightest pixels'
    // brightest channel reaches white rather than their luminance.
    {
        double middle[3];
        MeanColourBetween(stats, 0.4, 0.6, middle);
        const double seen = SeenOverLuminance(middle);
        if (neutralTarget * seen > kMostSeenMedian) {
            neutralTarget = kMostSeenMedian / seen;
            double top[3];
            MeanColourBetween(stats, 1.0 - kWhiteShare, 1.0, top);
            yHigh += std::max({0.0, top[0], top[1], top[2]});
        }
    }
    if (yHigh - yLow < kMinRange) {
        const double mid = 0.5 * (yHigh + yLow);
        yLow = mid - 0.5 * kMinRange;
        yHigh = mid + 0.5 * kMinRange;
    }
    ToneCurve tone;
    tone.contrast = options_.gain ? *options_.gain / kNeutralGain : 1.0;
    tone.median = yMedian;
    tone.high = yHigh;
    tone.floor = std::exp(yLow - yHigh);
    double target = neutralTarget;
    // The power that puts the median at the target, toes included. A
    // brighter target asked for with -go may lift the dark end further.
    auto placeMedian = [&](ToneCurve& curve) {
        const double leastPower = kLeastLift * std::min(1.0, neutralTarget / target);
        const double t = curve.Linear(yMedian);
        if (!(t > 0.001 && t < 0.999)) {
            curve.power = 1;
            return;
        }
        curve.power = std::clamp(std::log(target) / std::log(t), leastPower, 1.0);
        if (curve.toes.empty())
            return;
        double lo = leastPower, hi = 1.0;  // a higher power, a darker median
        for (int i = 0; i < 30; ++i) {
            curve.power = 0.5 * (lo + hi);
            (curve(yMedian) > target ? lo : hi) = curve.power;
        }
    };
    placeMedian(tone);
    // Blacks stay about as deep as the input's: where the curve would lift
    // the darkest pixels past what their input allows, a toe takes them
    // down, with their detail and without moving the mid-tones; the median
    // is placed again, and the toes fitted to that, a few times. -go then
    // moves the median with the toes in place: a brighter picture asked for
    // lifts the blacks too.
    for (int round = 0; round < 3; ++round) {
        tone.toes.clear();
        for (const BlackGuard& guard : kBlackGuards) {
            const double allowed =
                BlackAllowed(Percentile(input.hist.data(), 256, 0.0, 1.0, guard.share), guard.lift);
            const double yDark = Percentile(stats.hist.data(), kBins, kYMin, binWidth, guard.share);
            tone.AddToe(tone(yDark), allowed);
        }
        if (tone.toes.empty())
            break;
        placeMedian(tone);
    }
    // Where the toes are not enough, the black point moves up.
    for (const BlackGuard& guard : kBlackGuards) {
        const double allowed = BlackAllowed(Percentile(input.hist.data(), 256, 0.0, 1.0, guard.share), guard.lift);
        const double yDark = Percentile(stats.hist.data(), kBins, kYMin, binWidth, guard.share);
        double lo = tone.floor, hi = std::exp(tone.median + tone.contrast * (yDark - tone.median) - tone.high);
        if (!(tone(yDark) > allowed && hi > lo && hi < 1))
            continue;
        for (int i = 0; i < 30; ++i) {
            tone.floor = 0.5 * (lo + hi);
            (tone(yDark) > allowed ? lo : hi) = tone.floor;
        }
        tone.floor = hi;
    }
    if (options_.offset) {
        target = std::clamp(neutralTarget * std::exp(*options_.offset - kNeutralOffset), 0.05, 0.9);
        placeMedian(tone);
    }
    std::vector<float> toneTable(kBins + 1);
    for (int i = 0; i <= kBins; ++i)
        toneTable[i] = static_cast<float>(255.0 * tone(kYMin + i * binWidth));

    // Colour corrections. The cast is measured twice, on the mid-tones (grey
    // world) and on the highlights (white patch); white balance removes part
    // of it only where both agree, and no more than the smaller says, so a
    // sunset or a blue hour keeps its light.
    auto levelCast = [&](bool fromTop, double share, float cast[3]) {
        double sum[3] = {0, 0, 0}, count = 0;
        const double want = share * sampled;
        for (int j = 0; j < kCoarseBins && count < want; ++j) {
            const auto& level = stats.byLevel[fromTop ? kCoarseBins - 1 - j : j];
            for (int c = 0; c < 3; ++c)
                sum[c] += level[c];
            count += level[3];
        }
        for (int c = 0; c < 3; ++c)
            cast[c] = count > 0 ? static_cast<float>(sum[c] / count) : 0.0f;
    };
    float shift[3] = {0, 0, 0};
    if (options_.whiteBalance && stats.castWeight > 0) {
        float highlights[3];
        levelCast(true, kHighlightShare, highlights);
        for (int c = 0; c < 3; ++c) {
            const float mid = static_cast<float>(stats.castSum[c] / stats.castWeight);
            if (mid * highlights[c] > 0) {
                const float agreed = std::abs(mid) < std::abs(highlights[c]) ? mid : highlights[c];
                shift[c] = std::clamp(kWhiteBalanceShare * agreed, -kWhiteBalanceLimit, kWhiteBalanceLimit);
            }
        }
    }
    float shadowCast[3] = {0, 0, 0};
    if (options_.blackBalance) {
        levelCast(false, kBlackBalanceShare, shadowCast);
        for (int c = 0; c < 3; ++c)
            shadowCast[c] -= shift[c];
    }

    // Render into the picture, a run of pixels at a time.
    Renderer renderer{model, {}, {}, {}, {}, 0.0f, {}, {}};
    // A curve at the bins' edges into a renderer's table and steps.
    auto setCurve = [](const std::vector<float>& curve, float* table, float* step) {
        for (int i = 0; i < kBins; ++i) {
            table[i] = curve[i];
            step[i] = curve[i + 1] - curve[i];
        }
    };
    setCurve(toneTable, renderer.toneTable, renderer.toneStep);
    {
        // The vivid colours' curve: from the top down, the tone curve until
        // its slope in logs (over a few bins, a step above black) reaches
        // kVividSlope, on down at that slope below.
        std::vector<float> vivid(toneTable);
        auto logSlope = [&](int i) {
            const int lo = std::max(0, i - 4), hi = std::min(kBins, i + 4);
            return std::log((toneTable[hi] + 1.0) / (toneTable[lo] + 1.0)) / ((hi - lo) * binWidth);
        };
        int foot = kBins - 1;
        while (foot > 0 && !(toneTable[foot] > 1.0f && logSlope(foot) >= kVividSlope))
            --foot;
        for (int i = 0; i < foot; ++i)
            vivid[i] = std::max(toneTable[i],
                                static_cast<float>(toneTable[foot] * std::exp(-kVividSlope * (foot - i) * binWidth)));
        setCurve(vivid, renderer.vividTable, renderer.vividStep);
        renderer.darkEye = static_cast<float>(
            std::log(Percentile(input.hist.data(), 256, 0.0, 1.0, kVividDarkShare) + kLogFloor) + kVividEyeFrom);
    }
    for (int c = 0; c < 3; ++c) {
        renderer.shift[c] = shift[c];
        renderer.shadowCast[c] = shadowCast[c];
    }
    // A row's surrounds are taken before the row is written over. Where
    // nothing acts on the result after, the output's luminance is counted as
    // each row is written, while it is at hand.
    const bool finished = !(options_.sharpen > 0) && !options_.autoLevels && options_.gamma == 1.0;
    std::array<std::uint64_t, 256> outputHist{};
    std::mutex outputLock;
    ParallelFor(0, h, 32, [&](int y0, int y1) {
        SurroundRows::Scratch scratch;
        LumaCounts counts{};
        std::vector<std::uint8_t> luma(finished ? w : 0);
        for (int row = y0; row < y1; ++row) {
            std::uint8_t* line = image.pixels + row * image.stride;
            const Surrounds at = rows.Row(row, scratch);
            for (int x0 = 0; x0 < w; x0 += kRun)
                renderer.Run(line + 3 * x0, at, x0, std::min(kRun, w - x0));
            if (finished) {
                LumaRow(line, w, luma.data());
                CountLuma(luma.data(), w, counts);
            }
        }
        if (finished) {
            std::lock_guard<std::mutex> hold(outputLock);
            AddCounts(counts, outputHist);
        }
    });
    tell(93);

    surround = {};
    wide.clear();
    guided.reset();
    if (options_.sharpen > 0) {
        LargeBuffer<float> planes(static_cast<std::size_t>(2 * n));
        // Beyond this every edge already clips to black and white; it also
        // keeps the amount a finite float.
        constexpr double kMaxSharpen = 1000.0;
        Sharpen(image, static_cast<float>(std::min(options_.sharpen, kMaxSharpen)), planes.Data(),
                planes.Data() + n);
    }
    if (options_.autoLevels || options_.gamma != 1.0)
        LevelsAndGamma(image, options_.autoLevels, options_.gamma);
    report.outputMedian =
        finished ? Percentile(outputHist.data(), 256, 0.0, 1.0, 0.5) : MeasureLuma(image).median;
    tell(99);
    return report;
}

}  // namespace lumenade::retinex
