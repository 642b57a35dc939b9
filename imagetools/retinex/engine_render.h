// Stage 9 of the Retinex engine: rendering the result into the picture.
#pragma once

#include "retinex/engine_colour_cast.h"
#include "retinex/engine_input.h"
#include "retinex/engine_tone_curve.h"

#include <vector>

namespace lumenade::retinex::engine {

// What the renderer reads the tone from: the tone curve's table and the
// vivid colours' (see VividTable), and the log level, as the eye sees it,
// from which vivid colours start to take their own curve.
struct ToneTables {
    std::vector<float> tone, vivid;
    float darkEye = 0;
};

ToneTables MakeToneTables(const ToneCurve& curve, const LumaStats& input);

// Renders every row of the picture in place, each row's surrounds taken
// before it is written over: the model's luminance through the tone curves
// (vivid colours more and more on their own), near-white input kept near its
// own luminance and colour, the shadow floor, the colour of the model less
// the casts, near-neutral input held near neutral (NeutralHeld), and colours
// past white scaled back; each pixel keeps `hold` of
// its change from the input (0..1). With `countOutput`, returns the histogram
// of the output's luminance, counted as each row is written.
Histogram256 RenderImage(const RgbImage& image, const SurroundRows& rows, const PixelModel& model,
                         const ToneTables& tables, const ColourCasts& casts, float hold, bool countOutput);

}  // namespace lumenade::retinex::engine
