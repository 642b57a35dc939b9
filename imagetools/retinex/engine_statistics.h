// Stage 6 of the Retinex engine: one pass of the pixel model over the picture
// (every other row of a large one) that gathers the histogram of the result's
// log luminance, the colour of its pixels by luminance and the mid-tones'
// cast, for the tone curve and the colour corrections.
#pragma once

#include "retinex/engine_pixel_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lumenade::retinex::engine {

// CIELAB of sRGB by tables: the channels' linear light at each 8-bit level,
// and CIELAB's cube root of 0..1 (with its linear part near black) at
// kCubeSteps even steps, both read between their steps.
struct LabTables {
    static constexpr int kCubeSteps = 4096;
    float linear[257];
    // For reading between the steps: at each step its value and the step
    // to the next side by side, both taken by one read of 8 bytes (one
    // element of a gather). Read apart, they were two look-ups, and the
    // neutral hold's CIELAB was a third of the renderer's time. The step is
    // the same float as the difference taken at each read before, so the
    // values are the same to the bit.
    float linearSteps[2 * 256];
    float cubeSteps[2 * (kCubeSteps + 1)];

    static const LabTables& Get();

    // The value at step i of table `steps` and the step to the next.
    static void StepAt(const float* steps, int i, float& value, float& step)
    {
        std::uint64_t both;
        std::memcpy(&both, steps + 2 * i, sizeof both);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        const auto first = static_cast<std::uint32_t>(both >> 32), second = static_cast<std::uint32_t>(both);
#else
        const auto first = static_cast<std::uint32_t>(both), second = static_cast<std::uint32_t>(both >> 32);
#endif
        std::memcpy(&value, &first, sizeof value);
        std::memcpy(&step, &second, sizeof step);
    }
    // The value of table `steps` between its steps at u >= 0.
    static float Between(const float* steps, float u)
    {
        const int i = static_cast<int>(u);
        float value, step;
        StepAt(steps, i, value, step);
        return value + (u - static_cast<float>(i)) * step;
    }
    float Cube(float t) const { return Between(cubeSteps, std::min(std::max(t, 0.0f), 1.0f) * kCubeSteps); }
    // X, Y and Z of linear light r, g, b, each over the white's.
    __attribute__((always_inline)) static void XyzOfLinear(float r, float g, float b, float& x, float& y, float& z)
    {
        x = (0.4124f * r + 0.3576f * g + 0.1805f * b) * (1.0f / 0.95047f);
        y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        z = (0.0193f * r + 0.1192f * g + 0.9505f * b) * (1.0f / 1.08883f);
    }
    // L*, a* and b* of linear light r, g, b.
    void OfLinear(float r, float g, float b, float& l, float& la, float& lb) const
    {
        float x, y, z;
        XyzOfLinear(r, g, b, x, y, z);
        const float fx = Cube(x), fy = Cube(y), fz = Cube(z);
        l = 116.0f * fy - 16.0f;
        la = 500.0f * (fx - fy);
        lb = 200.0f * (fy - fz);
    }
    // The same of a pixel's bytes, and of channel values 0..255.
    void Of(const std::uint8_t* px, float& l, float& a, float& b) const
    {
        OfLinear(linear[px[0]], linear[px[1]], linear[px[2]], l, a, b);
    }
    float Linear(float v) const { return Between(linearSteps, std::min(std::max(v, 0.0f), 255.0f)); }

    // The same over a run of up to kRun values, the look-ups in loops of
    // their own: in one loop with the arithmetic, the vectorised loop made
    // each look-up one element at a time between its other steps, and the
    // input's chroma and the neutral hold's CIELAB were a sixth of the
    // renderer's time, twice what they are apart. The same operations in
    // the same order, so the values are the same to the bit.
    //
    // The value of table `steps` between its steps at u[j] >= 0.
    __attribute__((always_inline)) static void BetweenRun(const float* steps, const float* u, int count,
                                                          float* out)
    {
        int at[kRun];
        float value[kRun], step[kRun];
        for (int j = 0; j < count; ++j)
            at[j] = static_cast<int>(u[j]);
        for (int j = 0; j < count; ++j)
            StepAt(steps, at[j], value[j], step[j]);
        for (int j = 0; j < count; ++j)
            out[j] = value[j] + (u[j] - static_cast<float>(at[j])) * step[j];
    }
    __attribute__((always_inline)) void CubeRun(const float* t, int count, float* f) const
    {
        float u[kRun];
        for (int j = 0; j < count; ++j)
            u[j] = std::min(std::max(t[j], 0.0f), 1.0f) * kCubeSteps;
        BetweenRun(cubeSteps, u, count, f);
    }
    __attribute__((always_inline)) void LinearRun(const float* v, int count, float* out) const
    {
        float u[kRun];
        for (int j = 0; j < count; ++j)
            u[j] = std::min(std::max(v[j], 0.0f), 255.0f);
        BetweenRun(linearSteps, u, count, out);
    }
    // a* and b* of linear light r[j], g[j], b[j].
    __attribute__((always_inline)) void AbOfLinearRun(const float* r, const float* g, const float* b, int count,
                                                      float* la, float* lb) const
    {
        float t[3][kRun], f[3][kRun];
        for (int j = 0; j < count; ++j)
            XyzOfLinear(r[j], g[j], b[j], t[0][j], t[1][j], t[2][j]);
        for (int c = 0; c < 3; ++c)
            CubeRun(t[c], count, f[c]);
        for (int j = 0; j < count; ++j) {
            la[j] = 500.0f * (f[0][j] - f[1][j]);
            lb[j] = 200.0f * (f[1][j] - f[2][j]);
        }
    }
    // The chroma of a run of pixels' bytes: the length of (a*, b*).
    __attribute__((always_inline)) void ChromaRun(const std::uint8_t* px, int count, float* chroma) const
    {
        float lin[3][kRun], la[kRun], lb[kRun];
        for (int j = 0; j < count; ++j)
            for (int c = 0; c < 3; ++c)
                lin[c][j] = linear[px[3 * j + c]];
        AbOfLinearRun(lin[0], lin[1], lin[2], count, la, lb);
        for (int j = 0; j < count; ++j)
            chroma[j] = std::sqrt(la[j] * la[j] + lb[j] * lb[j]);
    }
};

// What the statistics pass gathers.
struct ToneStats {
    // The result's log luminance in kBins bins from kYMin.
    std::vector<std::uint64_t> hist = std::vector<std::uint64_t>(kBins, 0);
    // The sums of the colour d of the pixels the cast is judged on (see
    // kCastLumaAbove) and their number.
    double castSum[3] = {0, 0, 0};
    double castWeight = 0;
    // The cast as the picture shows it: the pixels that are neither dark nor
    // near white nor saturated objects (see kCastLightFrom).
    // About kCastSamples of them, evenly spread, each with what the renderer
    // makes of its colour: the cast they come out with follows from these
    // once the tone curve gives each its level.
    struct CastSample {
        float y;          // the result's log luminance
        float own[3];     // the colour d less the neighbourhood's (Seen::around)
        float around[3];  // the neighbourhood's
        float input[3];   // the input's log colour over its mean, kept near white
        float keep;       // how much of it (see kOwnColourFrom)
        float lab[2];     // the input's CIELAB a* and b*
        float knee;       // how far it is scaled back to the saturated knee
    };
    std::vector<CastSample> castSamples;
    // Colour sums and counts per coarse luminance bin, for the colour of the
    // highlights and of the shadows.
    std::vector<std::array<double, 4>> byLevel = std::vector<std::array<double, 4>>(kCoarseBins, {0, 0, 0, 0});
    // The pixels gathered.
    double sampled = 0;
    // The result's log luminance likewise of the input's darkest fifth: its
    // pixels of luminance darkLuma (8-bit) and below; none where darkLuma is
    // below 0.
    std::vector<std::uint64_t> darkHist = std::vector<std::uint64_t>(kBins, 0);
    int darkLuma = -1;
    // The sum over the same pixels of the input's level as the tone curve
    // takes it (8-bit): the mean of the channels' logs, less the log floor.
    // A saturated colour's may lie well off its luminance.
    double darkLevel = 0;

    // Adds a run of up to kRun pixels, the first of them pixel i of the row
    // whose surrounds are `at`: the model, the bins and the input's
    // luminance first, in loops the compiler vectorises, then the sums.
    // The cast's samples are taken on every castStride-th pixel of the row,
    // darkHist on those of luminance darkLuma and below.
    void AddRun(const PixelModel& model, const Surrounds& at, const std::uint8_t* px, int i, int count,
                int castStride, int darkLuma);

    // Adds what another gathered, the second set of bins included.
    void Add(const ToneStats& o);

private:
    // The second set of the bins' sums, used only while pixels are added and
    // folded into the first by Add.
    struct Bins {
        std::vector<std::uint64_t> hist = std::vector<std::uint64_t>(kBins, 0);
        std::vector<std::array<double, 4>> byLevel = std::vector<std::array<double, 4>>(kCoarseBins, {0, 0, 0, 0});
    };
    Bins m_other;
};

// The statistics of the model's result over the picture; darkLuma is the
// brightest luminance (8-bit) of the input's darkest fifth.
ToneStats GatherToneStats(const RgbImage& image, const SurroundRows& rows, const PixelModel& model, int darkLuma);

// The value below which `share` of the result's log luminances lie.
double LumaPercentile(const ToneStats& stats, double share);

// The mean colour d of the pixels whose log luminance lies between the shares
// `from` and `to` of the histogram, by the coarse bins that hold them.
void MeanColourBetween(const ToneStats& stats, double from, double to, double colour[3]);

// The mean colour d of the coarse bins from the top (or the bottom) down (or
// up) until they hold `share` of the pixels gathered, or 0 where they hold
// none.
void MeanColourAtEnd(const ToneStats& stats, bool fromTop, double share, float colour[3]);

}  // namespace lumenade::retinex::engine
