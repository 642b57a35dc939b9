// The Retinex engine: multi-scale Retinex with colour restoration, rendered
// into a real photograph rather than the flat grey of the textbook formula.
//
// The pipeline, as RetinexEngine::Run (retinex_engine.cpp) runs it:
//  1. The negative: a negative is inverted first. Invert, engine_input.cpp.
//  2. Measuring the input: its luminance statistics, its noise level by
//     brightness and how much it looks edited already. MeasureInput,
//     EstimateNoise, EditedLikeness; engine_input.cpp.
//  3. How strongly the mode renders, gentler the more the picture looks
//     edited.
//     RenderingFor, engine_pixel_model.cpp.
//  4. The surrounds: the scales split into fine and wide ones; for the fine
//     ones an edge-aware surround of the log luminance, a guided filter of
//     the log image by itself [2] (GuidedSurround, guided_surround.cpp); for
//     the wide ones a multi-scale log surround of each channel by recursive
//     Gaussians [3] on decimated planes (LogSurround, log_surround.cpp,
//     recursive_gaussian.cpp) with a correction at strong edges (WideEdges,
//     wide_edges.cpp); smoothed planes of the light the colour adds
//     (ColourLight). SplitScales, SurroundPlanes, SurroundRows;
//     engine_surrounds.cpp.
//  5. The pixel model: log luminance and colour of each pixel from its
//     channels and surrounds, multi-scale Retinex with colour restoration [1]
//     that keeps part of the surround's light and holds detail within the
//     noise back. MakePixelModel, PixelModel::EvalRun; engine_pixel_model.h.
//  6. The statistics pass: the histogram of the model's log luminance and
//     the colour by luminance. GatherToneStats, engine_statistics.cpp.
//  7. Fitting the tone curve to those statistics. FitToneCurve,
//     engine_tone_curve.cpp.
//  8. The colour casts that white and black balance take out, the rendered
//     cast held to the input's. MeasureCasts, engine_colour_cast.cpp.
//  9. Rendering: tone, colour, near-white input, the shadow floor, colours
//     past white; a gentler mode keeps only part of the change from the
//     input. RenderImage, engine_render.cpp.
// 10. Finishing: the fine texture smoothed where the mode asks for it,
//     sharpening, automatic levels, gamma. SmoothTexture, Sharpen,
//     LevelsAndGamma; engine_finish.cpp.
// Every tunable is in engine_tunables.h, by stage; what the stages share
// (luma weights, the binomial taps, histograms) in engine_support.h.
//
// [1] D. J. Jobson, Z. Rahman, G. A. Woodell, "A multiscale retinex for
//     bridging the gap between color images and the human observation of
//     scenes", IEEE Trans. Image Processing 6(7), 965-976, 1997.
// [2] K. He, J. Sun, X. Tang, "Guided image filtering", ECCV 2010; IEEE
//     Trans. Pattern Analysis and Machine Intelligence 35(6), 1397-1409, 2013.
// [3] I. T. Young, L. J. van Vliet, "Recursive implementation of the Gaussian
//     filter", Signal Processing 44(2), 139-151, 1995; in the pole form of
//     L. J. van Vliet, I. T. Young, P. W. Verbeek, "Recursive Gaussian
//     derivative filters", ICPR 1998, scaled to each sigma by its variance as
//     in P. Getreuer, "A survey of Gaussian convolution algorithms", Image
//     Processing On Line 3, 286-310, 2013; with the boundary conditions of
//     B. Triggs, M. Sdika, "Boundary conditions for Young-van Vliet recursive
//     filtering", IEEE Trans. Signal Processing 54(6), 2365-2367, 2006.
#pragma once

#include "retinex/retinex_options.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace lumenade::retinex {

/// An 8-bit RGB picture in memory, three bytes a pixel (R, G, B), rows
/// `stride` bytes apart. The engine works on it in place.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::uint8_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
};

/// What one run found out, for the engine's report.
struct RetinexReport {
    bool priorEditingFound = false;  ///< the picture looked already enhanced
    double inputMedian = 0;          ///< median luminance before, 0-255
    double outputMedian = 0;         ///< median luminance after, 0-255
};

class RetinexEngine {
public:
    explicit RetinexEngine(RetinexOptions options);

    /// Enhances the image in place. `progress` (may be empty) is called with
    /// percentages from 0 to 99 as the work advances, from the calling
    /// thread. Needs about 10 bytes a pixel of working memory (the portrait
    /// mode's smoothing about 6 more); throws std::bad_alloc when that
    /// cannot be had.
    RetinexReport Run(RgbImage image, const std::function<void(int)>& progress = {}) const;

    const RetinexOptions& Options() const { return m_options; }

private:
    RetinexOptions m_options;
};

}  // namespace lumenade::retinex
