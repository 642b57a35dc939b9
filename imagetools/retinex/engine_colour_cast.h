// Stage 8 of the Retinex engine: the colour casts the renderer takes out.
// The global cast is measured twice, on the mid-tones (grey world) and on the
// highlights (white patch); white balance removes part of it only where both
// agree, and no more than the smaller says, so a sunset or a blue hour keeps
// its light. Black balance takes the shadows' own cast out of them. With
// white balance, the cast the picture comes out with is then held to the one
// it went in with, less white balance's share of a warm one: rendered as the
// renderer would, the samples of the statistics pass tell how much more to
// take out (a cast lifted at the same chromaticity grows with the lightness)
// or how much less (a large blue area is its own neighbourhood), where they
// are enough of the picture to tell (see kCastHoldFrom). The renderer and the
// samples' rendering share the neutral hold (see kNeutralHoldFloor).
#pragma once

#include "retinex/engine_statistics.h"

#include <algorithm>
#include <cmath>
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

// The most CIELAB chroma a pixel of input chroma `chroma` comes out with
// (see kNeutralHoldFloor).
inline float HeldChroma(float chroma)
{
    const float u = chroma * (1.0f / kNeutralHoldSteep);
    const float most = chroma * (1.0f + u * u);
    return std::sqrt(kNeutralHoldFloor * kNeutralHoldFloor + most * most);
}

// The neutral hold of a rendered pixel: its channels v[c] = l exp(x[c]) (on
// the 0..255 scale, past white allowed) whose chroma, once scaled back to
// white, goes past HeldChroma of its input's chroma `chroma` have their log
// colour x drawn toward its mean so far as to come down to it, and then the
// level that keeps their eye-weighted sum. In two halves: over a run of up
// to kRun pixels whose channels are v[c][j], which of them it holds (held[j]
// true where it does), and the share of each one's log colour's spread
// about their mean it keeps, worked out without a branch and with the
// CIELAB's look-ups apart (see LabTables::BetweenRun) so that the loops
// vectorise; then the hold itself (HoldBy), on the pixels it holds.
__attribute__((always_inline)) inline void NeutralHeld(const LabTables& lab, const float* chroma,
                                                          const float* const v[3], int count, int* held,
                                                          float* share)
{
    float scaled[3][kRun], lin[3][kRun], la[kRun], lb[kRun];
    for (int j = 0; j < count; ++j) {
        const float top = std::max(v[0][j], std::max(v[1][j], v[2][j]));
        const float k = top > 255.0f ? 255.0f / top : 1.0f;
        for (int c = 0; c < 3; ++c)
            scaled[c][j] = k * v[c][j];
    }
    for (int c = 0; c < 3; ++c)
        lab.LinearRun(scaled[c], count, lin[c]);
    lab.AbOfLinearRun(lin[0], lin[1], lin[2], count, la, lb);
    for (int j = 0; j < count; ++j) {
        const float out = std::sqrt(la[j] * la[j] + lb[j] * lb[j]), most = HeldChroma(chroma[j]);
        share[j] = most / out;
        held[j] = chroma[j] < kNeutralHoldNone && out > most;
    }
}

inline void HoldBy(float share, float x[3], float v[3])
{
    const float mean = (x[0] + x[1] + x[2]) * (1.0f / 3.0f);
    float held[3], eye = 0, heldEye = 0;
    for (int c = 0; c < 3; ++c) {
        x[c] = mean + share * (x[c] - mean);
        held[c] = std::exp(x[c]);
        eye += kEyeShare[c] * v[c];
        heldEye += kEyeShare[c] * held[c];
    }
    const float level = eye / heldEye;
    for (int c = 0; c < 3; ++c)
        v[c] = level * held[c];
}

// The neutral hold over a run of up to kRun pixels whose channels are
// v[c][j] and whose input chroma is chroma[j] (NeutralHeld), then
// hold(j, share) on each pixel it holds, with the share of its log
// colour's spread that it keeps (for HoldBy).
template <class Hold>
__attribute__((always_inline)) inline void HoldNeutral(const LabTables& lab, const float* chroma,
                                                          const float* const v[3], int count, Hold&& hold)
{
    float share[kRun];
    int held[kRun], anyHeld = 0;
    NeutralHeld(lab, chroma, v, count, held, share);
    for (int j = 0; j < count; ++j)
        anyHeld |= held[j];
    if (!anyHeld)
        return;
    for (int j = 0; j < count; ++j)
        if (held[j])
            hold(j, share[j]);
}

// The casts for these statistics, with the tone curve's table (ToneTable)
// that renders them.
ColourCasts MeasureCasts(const ToneStats& stats, const std::vector<float>& toneTable, bool whiteBalance,
                         bool blackBalance);

}  // namespace lumenade::retinex::engine
