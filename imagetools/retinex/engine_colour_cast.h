// Stage 8 of the Retinex engine: the colour casts the renderer takes out.
// The global cast is measured twice, on the mid-tones (grey world) and on the
// highlights (white patch); white balance removes part of it only where both
// agree, and no more than the smaller says, so a sunset or a blue hour keeps
// its light. Black balance takes the shadows' own cast out of them. With
// white balance, the cast the picture comes out with is then held to the one
// it went in with, less white balance's share of a warm one: rendered as the
// renderer would, the samples of the statistics pass tell how much more to
// take out (a cast lifted at the same chromaticity grows with the lightness)
// or how much less (a large blue area is its own neighbourhood).
#pragma once

#include "retinex/engine_statistics.h"

#include <vector>

namespace lumenade::retinex::engine {

// Log colour shifts, per channel: `shift` taken out of every pixel, `shadow`
// out of the dark ones more and more toward black (see kBlackBalanceReach);
// and the share of the neighbourhood's colour (PixelModel::Seen::around)
// taken out with them.
struct ColourCasts {
    float shift[3] = {0, 0, 0};
    float shadow[3] = {0, 0, 0};
    float around = 1;
};

// The casts for these statistics, with the tone curve's table (ToneTable)
// that renders them.
ColourCasts MeasureCasts(const ToneStats& stats, const std::vector<float>& toneTable, bool whiteBalance,
                         bool blackBalance);

}  // namespace lumenade::retinex::engine
