// Stages 1 and 2 of the Retinex engine: the negative, and what is measured of
// the input before rendering.
#include "retinex/engine_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace lumenade::retinex::engine {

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

InputMeasure MeasureInput(const RgbImage& image, bool checkEdited)
{
    InputMeasure input;
    Histogram256 hist{};
    input.noise = EstimateNoise(image, &hist);
    input.luma = StatsOfLuma(hist, static_cast<double>(image.width) * image.height);
    if (checkEdited) {
        input.luma.brightest = BrightestChannelPercentile(image, kBrightestShare);
        input.editedLikeness = EditedLikeness(input.luma);
    }
    return input;
}

std::array<float, 256> EstimateNoise(const RgbImage& image, Histogram256* lumaHist)
{
    constexpr int kBlock = kNoiseBlock;
    constexpr int kHalf = kBlock * kBlock / 2;
    // The residual, in quarter steps, is counted up to this.
    constexpr int kMaxResidual = 1023;
    // Each block's residual against its four nearest neighbours (`mad`) and
    // against the four two pixels away (`far`), both in steps.
    struct Mad {
        float mad, far;
        int band;
    };
    struct Gathered {
        std::vector<Mad> mads;
        LumaCounts counts;
    };
    // The median of a block's residuals counted in `hist`, `half` of them.
    auto medianOf = [](const std::array<int, kMaxResidual + 1>& hist, int half) {
        int below = 0, i = 0;
        while (i < kMaxResidual && below + hist[i] < half)
            below += hist[i++];
        // Within the values of its step, as if spread evenly over it: the
        // steps are a large share of a low noise level.
        const float within = hist[i] > 0 ? (half - below) / static_cast<float>(hist[i]) : 0.5f;
        return 0.25f * (i - 0.5f + within);
    };
    Gathered all{};
    const int blockRows = (image.height - 2) / kBlock;
    const int w = image.width;
    ParallelGather<Gathered>(
        0, blockRows, 4,
        [&](int b0, int b1, Gathered& local) {
            std::array<int, kMaxResidual + 1> hist, farHist;
            // The luminance of the rows a row of blocks reads, from two above
            // to two below (the picture's edge rows repeated past it).
            constexpr int kReach = 2;
            std::vector<std::uint8_t> luma(static_cast<std::size_t>(kBlock + 2 * kReach) * w);
            for (int b = b0; b < b1; ++b) {
                const int top = 1 + b * kBlock;
                for (int r = 0; r < kBlock + 2 * kReach; ++r)
                    LumaRow(image.pixels + std::clamp(top - kReach + r, 0, image.height - 1) * image.stride, w,
                            luma.data() + static_cast<std::size_t>(r) * w);
                // Rows kBlock b .. kBlock b + kBlock - 1 are this row of
                // blocks' to count.
                if (lumaHist)
                    for (int r = 0; r < kBlock; ++r)
                        local.counts.Count(luma.data() + static_cast<std::size_t>(r + kReach - 1) * w, w);
                for (int left = 1 + (b % 2) * kBlock; left + kBlock < image.width; left += 2 * kBlock) {
                    if (b % 2 == 1 && ((left / kBlock) % 2) == 0)
                        continue;
                    hist.fill(0);
                    farHist.fill(0);
                    bool clipped = false;
                    int sum = 0, farCount = 0;
                    for (int y = top; y < top + kBlock && !clipped; ++y) {
                        const std::uint8_t* row = luma.data() + static_cast<std::size_t>(y - top + kReach) * w;
                        for (int x = left; x < left + kBlock; ++x) {
                            const int v = row[x];
                            sum += v;
                            if (v < kNoiseClipLow || v > kNoiseClipHigh) {
                                clipped = true;
                                break;
                            }
                            const int around = row[x - 1] + row[x + 1] + row[x - w] + row[x + w];
                            ++hist[std::min(std::abs(4 * v - around), kMaxResidual)];
                            if (x >= 2 && x + 2 < w) {
                                const int far = row[x - 2] + row[x + 2] + row[x - 2 * w] + row[x + 2 * w];
                                ++farHist[std::min(std::abs(4 * v - far), kMaxResidual)];
                                ++farCount;
                            }
                        }
                    }
                    if (clipped)
                        continue;
                    const float mad = medianOf(hist, kHalf);
                    const float far = farCount > 0 ? medianOf(farHist, farCount / 2) : mad;
                    local.mads.push_back({mad, far, sum / (kBlock * kBlock * kNoiseBand)});
                }
            }
        },
        [&](const Gathered& local) {
            all.mads.insert(all.mads.end(), local.mads.begin(), local.mads.end());
            if (lumaHist)
                local.counts.AddTo(*lumaHist);
        });
    if (lumaHist) {
        // The rows below the last row of blocks.
        LumaCounts counts{};
        std::vector<std::uint8_t> luma(image.width);
        for (int y = std::max(0, blockRows * kBlock); y < image.height; ++y) {
            LumaRow(image.pixels + y * image.stride, image.width, luma.data());
            counts.Count(luma.data(), image.width);
        }
        counts.AddTo(*lumaHist);
    }
    std::array<float, 256> curve;
    curve.fill(static_cast<float>(kLeastNoise));
    if (all.mads.empty())
        return curve;
    // The residual of Gaussian noise has sqrt(5/4) its deviation, and the
    // median absolute deviation of Gaussian noise is 0.6745 of that.
    const double kResidualDeviation = std::sqrt(1.25);
    constexpr double kMadOfDeviation = 0.6745;
    // The level of the quietest blocks, less the share of their residual
    // that is texture: grain is about the same against the pixels two away
    // as against the nearest, while a photograph's fine texture (the more so
    // after a JPEG's quantising) grows with the distance. Where even the
    // quietest blocks hold texture, as in a forest's foliage or a mountain's
    // rock, their residual read as grain and the noise gate flattened it.
    auto ratioOf = [](const Mad* from, const Mad* to) {
        double near = 0, far = 0;
        for (const Mad* m = from; m != to; ++m) {
            near += m->mad;
            far += m->far;
        }
        return far / std::max(near, 1e-6);
    };
    auto byMad = [](const Mad& a, const Mad& b) { return a.mad < b.mad; };
    // The blocks come in the order the cores finished them: put in one
    // order, so that the quietest share's sum, and which of the blocks that
    // tie on their residual it takes, are the same from run to run.
    std::sort(all.mads.begin(), all.mads.end(), [](const Mad& a, const Mad& b) {
        return std::tie(a.mad, a.far, a.band) < std::tie(b.mad, b.far, b.band);
    });
    std::vector<Mad> mads = all.mads;
    const double t2 = kNoiseTextureRatio * kNoiseTextureRatio, g2 = kNoiseGrainRatio * kNoiseGrainRatio;
    auto quietest = [&](std::vector<Mad>& v) {
        const std::size_t n = v.size() / kNoiseQuietPart;
        std::nth_element(v.begin(), v.begin() + n, v.end(), byMad);
        const double ratio = ratioOf(v.data(), v.data() + n + 1);
        const double grainShare = std::clamp((t2 - ratio * ratio) / (t2 - g2), 0.0, 1.0);
        return std::max(v[n].mad * std::sqrt(grainShare) / (kMadOfDeviation * kResidualDeviation), kLeastNoise);
    };
    std::vector<Mad> byBand[kNoiseBands];
    for (const Mad& m : all.mads)
        byBand[std::min(m.band, kNoiseBands - 1)].push_back(m);
    const double sigma = quietest(mads);
    double band[kNoiseBands];
    bool own[kNoiseBands];
    for (int k = 0; k < kNoiseBands; ++k) {
        own[k] = byBand[k].size() >= static_cast<std::size_t>(kNoiseFewestBlocks);
        band[k] = own[k] ? std::max(sigma, quietest(byBand[k])) : sigma;
    }
    // No band's level lies further above another's, of those with levels of
    // their own, than kNoiseBandRise for each band between them.
    double found[kNoiseBands];
    std::copy(band, band + kNoiseBands, found);
    for (int k = 0; k < kNoiseBands; ++k)
        for (int j = 0; j < kNoiseBands; ++j)
            if (own[j] && j != k)
                band[k] = std::min(band[k], found[j] * std::pow(kNoiseBandRise, std::abs(k - j)));
    for (int v = 0; v < 256; ++v) {
        const double at = std::clamp((v + 0.5) / kNoiseBand - 0.5, 0.0, kNoiseBands - 1.0);
        const int k = std::min(static_cast<int>(at), kNoiseBands - 2);
        curve[v] = static_cast<float>(band[k] + (at - k) * (band[k + 1] - band[k]));
    }
    return curve;
}

LumaStats StatsOfLuma(const Histogram256& hist, double total)
{
    LumaStats stats;
    stats.hist = hist;
    stats.median = Percentile(hist, 0.5);
    stats.low = Percentile(hist, 0.01);
    stats.darkTwentieth = Percentile(hist, 0.05);
    stats.top = Percentile(hist, 0.99);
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
    Histogram256 hist{};
    ParallelGather<LumaCounts>(
        0, image.height, 64,
        [&](int y0, int y1, LumaCounts& local) {
            std::vector<std::uint8_t> luma(image.width);
            for (int y = y0; y < y1; ++y) {
                LumaRow(image.pixels + y * image.stride, image.width, luma.data());
                local.Count(luma.data(), image.width);
            }
        },
        [&](const LumaCounts& local) { local.AddTo(hist); });
    return StatsOfLuma(hist, static_cast<double>(image.width) * image.height);
}

double BrightestChannelPercentile(const RgbImage& image, double share)
{
    constexpr int kRowStep = 8;
    Histogram256 hist{};
    ParallelGather<Histogram256>(
        0, (image.height + kRowStep - 1) / kRowStep, 16,
        [&](int r0, int r1, Histogram256& local) {
            for (int r = r0; r < r1; ++r) {
                const std::uint8_t* row = image.pixels + static_cast<std::ptrdiff_t>(r) * kRowStep * image.stride;
                for (int x = 0; x < image.width; ++x)
                    ++local[std::max({row[3 * x], row[3 * x + 1], row[3 * x + 2]})];
            }
        },
        [&](const Histogram256& local) {
            for (int i = 0; i < 256; ++i)
                hist[i] += local[i];
        });
    return Percentile(hist, share);
}

namespace {

// Blown whites in luminance too over deep shadows: a photograph as it came.
bool AsShot(const LumaStats& s)
{
    return s.top >= kEditedLumaTop && s.darkTwentieth < kEditedDarkTwentieth * s.median;
}

// 0 at or below `from`, 1 at or above `to`, in proportion between.
double Ramp(double v, double from, double to)
{
    return std::clamp((v - from) / (to - from), 0.0, 1.0);
}

}  // namespace

bool LooksEdited(const LumaStats& s)
{
    return !AsShot(s) && s.low <= kEditedLowest && s.brightest >= kEditedBrightest && s.median >= kEditedMedian &&
           s.darkFifthMean >= kEditedDarkFifth * s.median;
}

double EditedLikeness(const LumaStats& s)
{
    if (AsShot(s))
        return 0;
    if (LooksEdited(s))
        return 1;
    const double target = MedianTarget(s.median);
    return Ramp(s.brightest, kEditedWhiteFrom, kEditedWhiteTo) *
           Ramp(s.median, target - kEditedMedianShort, target);
}

double FlatBrightMass(const LumaStats& s)
{
    if (!(s.median > 0))
        return 0;
    const double spread = std::log(std::max(s.top, s.median) / s.median);
    return Ramp(s.median - MedianTarget(s.median), 0.0, kMassAboveTarget) *
           (1.0 - Ramp(spread, kOwnBandNear, kOwnBandFar));
}

}  // namespace lumenade::retinex::engine
