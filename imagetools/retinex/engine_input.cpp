// Stages 1 and 2 of the Retinex engine: the negative, and what is measured of
// the input before rendering.
#include "retinex/engine_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    struct Mad {
        float mad;
        int band;
    };
    struct Gathered {
        std::vector<Mad> mads;
        LumaCounts counts;
    };
    Gathered all{};
    const int blockRows = (image.height - 2) / kBlock;
    const int w = image.width;
    ParallelGather<Gathered>(
        0, blockRows, 4,
        [&](int b0, int b1, Gathered& local) {
            std::array<int, kMaxResidual + 1> hist;
            // The luminance of the rows a row of blocks reads, from the one
            // above to the one below.
            std::vector<std::uint8_t> luma(static_cast<std::size_t>(kBlock + 2) * w);
            for (int b = b0; b < b1; ++b) {
                const int top = 1 + b * kBlock;
                for (int r = 0; r < kBlock + 2; ++r)
                    LumaRow(image.pixels + (top - 1 + r) * image.stride, w,
                            luma.data() + static_cast<std::size_t>(r) * w);
                // Rows kBlock b .. kBlock b + kBlock - 1 are this row of
                // blocks' to count.
                if (lumaHist)
                    for (int r = 0; r < kBlock; ++r)
                        local.counts.Count(luma.data() + static_cast<std::size_t>(r) * w, w);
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
                            if (v < kNoiseClipLow || v > kNoiseClipHigh) {
                                clipped = true;
                                break;
                            }
                            const int around = row[x - 1] + row[x + 1] + row[x - w] + row[x + w];
                            ++hist[std::min(std::abs(4 * v - around), kMaxResidual)];
                        }
                    }
                    if (clipped)
                        continue;
                    int below = 0, i = 0;
                    while (i < kMaxResidual && below + hist[i] < kHalf)
                        below += hist[i++];
                    // Within the values of its step, as if spread evenly over
                    // it: the steps are a large share of a low noise level.
                    const float within = hist[i] > 0 ? (kHalf - below) / static_cast<float>(hist[i]) : 0.5f;
                    local.mads.push_back({0.25f * (i - 0.5f + within), sum / (kBlock * kBlock * kNoiseBand)});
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
    auto quietest = [&](std::vector<float>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / kNoiseQuietPart, v.end());
        return std::max(v[v.size() / kNoiseQuietPart] / (kMadOfDeviation * kResidualDeviation), kLeastNoise);
    };
    std::vector<float> mads, byBand[kNoiseBands];
    for (const Mad& m : all.mads) {
        mads.push_back(m.mad);
        byBand[std::min(m.band, kNoiseBands - 1)].push_back(m.mad);
    }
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

}  // namespace lumenade::retinex::engine
