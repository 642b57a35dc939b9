// Stage 5 of the Retinex engine: the per-pixel model, the log luminance y and
// colour d of each pixel from its 8-bit channels and its surrounds.
//
// For every channel c the textbook multi-scale Retinex with colour
// restoration is R_c = log(I_c) - sum_k w_k log(G_k * I_c), which throws the
// surround away completely and leaves every region at the same middle grey.
// The model keeps part of it: with M the multi-scale log surround,
//   z_c = detail * (log(I_c + floor) - M_c) + (1 - compression) * M_c,
// so large-scale light is compressed while detail is kept or amplified. M is
// split at the fine surround f of the log luminance: with D = y0 - f, y0 the
// mean of the channels' logs,
//   y = G(D) + fromFine * f + fromWide * (mean(M_wide) + wideShare * e),
// where G amplifies detail by `detail` but gives detail within kNoiseCore
// times the noise level the slope `flatGain` of the picture's light as a
// whole (1 - compression; a mode that compresses its light further keeps
// scenic's, see Rendering's noiseCompression), so that grain comes out as
// the picture does (in scenic the knee between the two rises no steeper
// than a little past the detail's slope, see kGateFade; a mode asking for
// far stronger texture takes a steeper knee, see kGateSteepDetail), and e
// keeps the wide surrounds' light on the pixel's own side of a strong edge.
// The colour is each channel's log over the mean,
// d_c = colourFromLog (log I_c - mean) + colourFromSurround (M_c - mean(M)).
//
// Grain is judged as the eye sees it: the mean of the channels' logs has
// mostly the grain of the darkest channel, while the colour leaves each
// channel's grain at full strength in the brightness the eye sees. So the
// pixel's grain in the luminance is taken partly from the eye-weighted mean
// (kEyeGrain), and its colour brightens it by no more than its
// neighbourhood's colour does (ColourLight); both only where the pixel
// differs from those planes by no more than about the noise, so colour edges
// stay as they are.
//
// EvalRun is defined here, always inlined, because the statistics pass
// (engine_statistics.cpp) and the renderer (engine_render.cpp) are compiled
// for each vector width (LUMENADE_WIDE_VECTORS, target_clones) and need the
// model inside their own loops: each of their translation units must see its
// whole body.
#pragma once

#include "retinex/engine_surrounds.h"

#include <algorithm>
#include <array>

namespace lumenade::retinex::engine {

// How strongly this mode renders, gentler the more a picture looks edited
// already (`editedLikeness` 0..1, see EditedLikeness).
Rendering RenderingFor(RetinexMode mode, double editedLikeness);

struct PixelModel {
    float detail, flatGain;                   // G's slope beyond and within the noise
    float steepKnee[256];                     // share of the steep knee in G, by level (kGateSteepNoise)
    float noiseScale[256];                    // 1 / (kNoiseCore * noise level in steps), by level
    float fromFine, fromWide;
    float wideShare = 0;                      // weight of the wide scales
    float colourFromLog, colourFromSurround;  // d = a * (log I - mean) + b * (M - mean)
    bool fine = false, wide = false;          // which surrounds there are
    float logPixel[256];                      // log(v + kLogFloor)
    float logColour[256];                     // log(v + kChromaFloor)
    float logBase = 0, logStep = 0;           // wide surround = logBase + logStep * code

    // What a run's model works out on the way, besides its result, for the
    // rendering of colours past white: the level of the pixels' surrounds
    // times the noise scale there (one over the reach of the noise in logs);
    // and for the shadows, the pixels' own log luminance with its grain,
    // within the reach of the noise, taken the eye's way; the colour
    // the surrounds give each channel (colourFromSurround (M - mean(M))),
    // which the renderer takes as a cast of the neighbourhood's; and a
    // speck's depth as it stands out of its neighbours, in logs, with the
    // part of the luminance it was given (see kLoneSteps).
    struct Seen {
        float perNoise[kRun], own[kRun];
        float around[3][kRun];
        float speck[kRun], speckLight[kRun];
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
        const float* alone = at.lone + i;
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
        float steeps[kRun];
        for (int j = 0; j < count; ++j) {
            scales[j] = noiseScale[bands[j]];
            steeps[j] = steepKnee[bands[j]];
        }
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
            // A pixel (or a pair) that alone stands a few steps out of its
            // eight neighbours as the eye sees them (see kLoneSteps) is a
            // speck, whatever the noise level says: it takes the slope of
            // the picture's light, not the detail's; the less so the more
            // of those steps the noise gate reaches already (grain).
            const float ls = alone[j] * level * (1.0f / kLoneSteps);
            const float beyond = kLoneSteps * scale;
            const float ls2 = ls * ls;
            // The lone dip's depth, and the share of it the gate leaves.
            const float speck = alone[j] / (1.0f + ls2 * ls2);
            const float loneGrain = speck * (beyond * beyond / (1.0f + beyond * beyond));
            const float detailD = mean + unseen + kEyeGrain * grainShare * dq - fs[j] - loneGrain;
            // The knee hands detail over from the flat slope to the
            // detail's within about the noise core, and never steeper than
            // a little past the detail's own slope: a knee that rose to 1.4
            // in scenic there took the one-step corners of a clean
            // gradient's rounding, through a tone curve that stretches the
            // shadows, into dark specks (see kGateFade). A mode whose
            // detail gain stands well above scenic's takes a share of the
            // steep knee, which holds back less of its texture just past
            // the core (see kGateSteepDetail), and so does a brightness
            // whose noise lies well above the rounding's (kGateSteepNoise).
            const float u = detailD * level * scale;
            const float u2 = u * u;
            const float u3 = u2 * Abs(u);
            const float hold = 1.0f + kGateHold * u2;
            const float gentle = hold / ((hold + u3) * (1.0f + kGateFade * u2));
            const float steep = 1.0f / (1.0f + u3);
            const float held = gentle + steeps[j] * (steep - gentle);
            const float g = detail * detailD - (detail - flatGain) * detailD * held + flatGain * loneGrain;
            // The renderer holds the speck to its whole depth, the part the
            // gate took as well (a grainy picture hands most of a speck
            // over to it): at the gate's slope, through a tone curve that
            // stretches the shadows, a lone dip of grain came out twice as
            // deep as a plain lift of its neighbourhood.
            const float gated = speck - loneGrain;
            const float gatedShare = Min(Max(gated / (Abs(detailD) > 1e-6f ? detailD : 1e-6f), 0.0f), 1.0f);
            seen.speck[j] = speck;
            seen.speckLight[j] = flatGain * loneGrain + gatedShare * (g - flatGain * loneGrain);
            y[j] = g + fromFine * fs[j] + fromWide * mm;
            const float cm = (lc[0][j] + lc[1][j] + lc[2][j]) * (1.0f / 3.0f);
            // The colour brightens the pixel as much as its neighbourhood's
            // colour does, not by its own grain, nor by a lone dip's.
            const float ownColour = colourFromLog * colourLight[j];
            const float loneColour =
                colourFromLog * (colourLight[j] - Median3(colourLight[j - 1], colourLight[j], colourLight[j + 1]));
            const float unseenColour = unseen / Max(lone, 1e-6f) * loneColour;
            const float grain = unseenColour + grainShare * (ownColour - ofColour[j] - unseenColour);
            seen.around[0][j] = colourFromSurround * (m[0][j] - mm);
            seen.around[1][j] = colourFromSurround * (m[1][j] - mm);
            seen.around[2][j] = colourFromSurround * (m[2][j] - mm);
            d[0][j] = colourFromLog * (lc[0][j] - cm) + seen.around[0][j] - grain;
            d[1][j] = colourFromLog * (lc[1][j] - cm) + seen.around[1][j] - grain;
            d[2][j] = colourFromLog * (lc[2][j] - cm) + seen.around[2][j] - grain;
        }
        if (at.wideEdge) {
            const float* e = at.wideEdge + i;
            const float fromEdge = fromWide * wideShare;
            for (int j = 0; j < count; ++j)
                y[j] += fromEdge * e[j];
        }
    }
};

// The model for this rendering, these scales and this noise curve (the wide
// surrounds' decoding, logBase and logStep, is set once they are made).
PixelModel MakePixelModel(const Rendering& render, const ScaleSplit& scales, const std::array<float, 256>& noise,
                          bool colourRestoration);

}  // namespace lumenade::retinex::engine
