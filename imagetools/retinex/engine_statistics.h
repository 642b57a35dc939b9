// Stage 6 of the Retinex engine: one pass of the pixel model over the picture
// (every other row of a large one) that gathers the histogram of the result's
// log luminance, the colour of its pixels by luminance and the mid-tones'
// cast, for the tone curve and the colour corrections.
#pragma once

#include "retinex/engine_pixel_model.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lumenade::retinex::engine {

// What the statistics pass gathers.
struct ToneStats {
    // The result's log luminance in kBins bins from kYMin.
    std::vector<std::uint64_t> hist = std::vector<std::uint64_t>(kBins, 0);
    // The sums of the colour d of the pixels the cast is judged on (see
    // kCastLumaAbove) and their number.
    double castSum[3] = {0, 0, 0};
    double castWeight = 0;
    // Colour sums and counts per coarse luminance bin, for the colour of the
    // highlights and of the shadows.
    std::vector<std::array<double, 4>> byLevel = std::vector<std::array<double, 4>>(kCoarseBins, {0, 0, 0, 0});
    // The pixels gathered.
    double sampled = 0;

    // Adds a run of up to kRun pixels, the first of them pixel i of the row
    // whose surrounds are `at`: the model, the bins and the input's
    // luminance first, in loops the compiler vectorises, then the sums.
    void AddRun(const PixelModel& model, const Surrounds& at, const std::uint8_t* px, int i, int count);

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

// The statistics of the model's result over the picture.
ToneStats GatherToneStats(const RgbImage& image, const SurroundRows& rows, const PixelModel& model);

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
