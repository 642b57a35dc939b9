// Stage 10 of the Retinex engine: what acts last on the 8-bit result.
#pragma once

#include "retinex/engine_support.h"
#include "retinex/retinex_engine.h"

namespace lumenade::retinex::engine {

// Unsharp masking of the luminance by `amount` (held to kMaxSharpen) against
// the 1-4-6-4-1 binomial blur, added to every channel. Needs two float planes
// of the picture's size.
void Sharpen(RgbImage& image, double amount);

// Takes `amount` (0..1) of the fine texture out of the picture's luminance
// where it is no edge (see kSmoothSigma), the same steps added to every
// channel, so that a neutral pixel stays neutral. Needs two float planes of
// the picture's size.
void SmoothTexture(RgbImage& image, float amount);

// Automatic levels per channel (clipping kLevelsClip at either end) and the
// output gamma, as one table per channel.
void LevelsAndGamma(RgbImage& image, bool autoLevels, double gamma);

}  // namespace lumenade::retinex::engine
