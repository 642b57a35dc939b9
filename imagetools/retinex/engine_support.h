// What the Retinex engine's stages share: float helpers written for vector
// selects, the luma weights, the 1-4-6-4-1 taps, the 256-level luminance
// histogram, percentiles of a histogram and histograms gathered over all
// cores.
#pragma once

#include "retinex/engine_tunables.h"
#include "retinex/fast_math.h"
#include "retinex/parallel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

namespace lumenade::retinex::engine {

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
// The median the tone curve puts a picture's median at, on the 0..255
// scale, for an input median of `median` (see kTargetFromMedian).
inline double MedianTarget(double median)
{
    return std::clamp(kTargetFromMedian * median + kTargetBase, kTargetLeast, kTargetMost);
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

// The shares of red, green and blue in the brightness the eye sees (ITU-R
// BT.601), and the same in 256ths, for the 8-bit luminance.
constexpr float kEyeShare[3] = {0.299f, 0.587f, 0.114f};
constexpr int kLumaWeight[3] = {static_cast<int>(256 * kEyeShare[0] + 0.5f),
                                static_cast<int>(256 * kEyeShare[1] + 0.5f),
                                static_cast<int>(256 * kEyeShare[2] + 0.5f)};
static_assert(kLumaWeight[0] + kLumaWeight[1] + kLumaWeight[2] == 256, "white keeps luminance 255");

// The brightness the eye sees of a pixel's bytes, as a float.
inline float EyeSum(const std::uint8_t* px)
{
    return kEyeShare[0] * px[0] + kEyeShare[1] * px[1] + kEyeShare[2] * px[2];
}

// The 8-bit luminance of channel values r, g, b, rounded.
inline int LumaOf(int r, int g, int b)
{
    return (kLumaWeight[0] * r + kLumaWeight[1] * g + kLumaWeight[2] * b + 128) >> 8;
}
inline int LumaOf(const std::uint8_t* px)
{
    return LumaOf(px[0], px[1], px[2]);
}

// The 8-bit luminance of `count` pixels, in a loop that vectorises.
void LumaRow(const std::uint8_t* px, int count, std::uint8_t* out);

// The five taps of the binomial blur (1 4 6 4 1) / 16.
constexpr float kBinomial5[5] = {1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f, 1 / 16.0f};

// The bin of the result's log luminance y in the histogram of kBins bins.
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

// A histogram of 8-bit values, and the same percentile of it.
using Histogram256 = std::array<std::uint64_t, 256>;

inline double Percentile(const Histogram256& hist, double share)
{
    return Percentile(hist.data(), 256, 0.0, 1.0, share);
}

// A row of luminances counted into four histograms, the pixels in turn, so
// that neighbours of the same value do not wait on one another's counts.
struct LumaCounts {
    std::array<Histogram256, 4> counts{};

    void Count(const std::uint8_t* luma, int count);
    void AddTo(Histogram256& hist) const;
};

// Runs body(first, last, local) over chunks of [begin, end) on all cores, as
// ParallelFor does, each chunk with a value-initialised Local of its own, and
// then, one chunk at a time under a lock, fold(local): the way every stage
// gathers histograms and sums.
template <typename Local, typename Body, typename Fold>
void ParallelGather(int begin, int end, int grain, Body&& body, Fold&& fold)
{
    std::mutex lock;
    ParallelFor(begin, end, grain, [&](int first, int last) {
        Local local{};
        body(first, last, local);
        std::lock_guard<std::mutex> hold(lock);
        fold(local);
    });
}

}  // namespace lumenade::retinex::engine
