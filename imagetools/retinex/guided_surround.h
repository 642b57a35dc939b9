// An edge-aware surround of the log luminance for the fine Retinex scales: a
// guided filter of the log image by itself, with Gaussian windows. Where a
// window holds no strong edge the result is the window's mean, as a Gaussian
// surround; across a strong edge it follows the pixel, so the surround of a
// bright sky next to a dark branch stays the sky's and no band of light is
// drawn along the outline. The window statistics and the filter's
// coefficients are computed on box-averaged smaller planes and interpolated
// back, which costs two passes over the picture for all the scales together.
#pragma once

#include "retinex/large_buffer.h"
#include "retinex/retinex_options.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumenade::retinex {

class GuidedSurround {
public:
    /// For pictures of width x height pixels (both above 0). `edge` is the
    /// standard deviation of the log luminance within a window from which on
    /// the window counts as holding an edge.
    GuidedSurround(int width, int height, const std::vector<RetinexScale>& scales, float edge);

    /// The log luminance of a pixel is the mean over its channels of
    /// logValue[byte]. Writes sum_k w_k q_k of the scales' filtered log
    /// luminance into `out` (width * height floats), on all cores.
    void Compute(const std::uint8_t* pixels, std::ptrdiff_t stride, const float logValue[256], float* out) const;

    /// How much smaller than the picture the plane is on which a scale of
    /// this sigma is filtered (a power of two).
    static int DecimationOf(double sigma, int width, int height);

private:
    int width_, height_;
    float epsilon_;
    std::vector<RetinexScale> scales_;
};

}  // namespace lumenade::retinex
