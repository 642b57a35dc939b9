// Stages 1 and 2 of the Retinex engine: turning a negative into a positive,
// and measuring the input: its luminance statistics, its noise level by
// brightness and how much it looks edited already.
#pragma once

#include "retinex/engine_support.h"
#include "retinex/retinex_engine.h"

#include <array>

namespace lumenade::retinex::engine {

// Luminance statistics of an 8-bit picture (all 8-bit values).
struct LumaStats {
    double median = 0;
    double low = 0;            // 1st percentile
    double darkTwentieth = 0;  // 5th percentile
    double top = 0;            // 99th percentile
    double darkFifthMean = 0;  // mean of the darkest fifth
    double brightest = 0;      // 99th percentile of the brightest channel, where taken
    Histogram256 hist{};
};

// What the engine learns of its input before it renders.
struct InputMeasure {
    LumaStats luma;
    // The noise level, in 8-bit steps of luminance, for each luminance 0..255.
    std::array<float, 256> noise{};
    // How much the picture looks edited already, 0 (not at all) to 1 (see
    // EditedLikeness); 0 without the already-edited check.
    double editedLikeness = 0;
};

// Every byte v of the picture turned into 255 - v.
void Invert(RgbImage& image);

// The statistics, the noise and, with `checkEdited`, the already-edited check,
// from one reading of the picture's luminance.
InputMeasure MeasureInput(const RgbImage& image, bool checkEdited);

// The noise level of the picture for each luminance 0..255, in 8-bit steps.
// In blocks of kNoiseBlock pixels square, one in four, the median absolute
// deviation of each pixel from the mean of its four neighbours; the quietest
// of the blocks, whose residual is only noise, set the level, for the picture
// and for each band of brightness that has blocks enough (a band quieter than
// the picture takes the picture's level: shadows lifted before bring their
// noise up with them). Blocks with clipped pixels are left out. The level for
// each luminance is interpolated between the bands' middles. With
// `lumaHist`, every pixel's luminance is also counted into it.
std::array<float, 256> EstimateNoise(const RgbImage& image, Histogram256* lumaHist = nullptr);

// The statistics of a picture of `total` pixels from the histogram of their
// luminance (without `brightest`).
LumaStats StatsOfLuma(const Histogram256& hist, double total);

// The statistics of a picture, read anew (without `brightest`).
LumaStats MeasureLuma(const RgbImage& image);

// The value below which `share` of the pixels' brightest channels lie, from
// every eighth row: a percentile of millions of pixels hardly moves.
double BrightestChannelPercentile(const RgbImage& image, double share);

// A picture that has been through levels or a Retinex already: it uses the
// whole range, with the top of the range that of the brightest channel (a
// Retinex result keeps the colour of its brightest parts, whose luminance
// stays below white), and has open shadows; blown whites with deep shadows
// below are a photograph's own.
bool LooksEdited(const LumaStats& s);

// How much a picture looks like the engine's own result, 0 to 1: 1 where
// LooksEdited holds, else by degrees as its brightest channel reaches white
// and its median the tone curve's target for it; 0 for blown whites over
// deep shadows, a photograph's own.
double EditedLikeness(const LumaStats& s);

// How much the input looks like a flat bright mass with darker objects in
// it (a fog, a haze; 0..1): its median above the median's target, its top
// within a narrow range above its median (see kOwnBandNear).
double FlatBrightMass(const LumaStats& s);

}  // namespace lumenade::retinex::engine
