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
    /// the window counts as holding an edge. A window whose mean lies above
    /// `brightFrom` (in exp of the log luminance; 0 for none) takes an edge
    /// of edge * (brightFrom / exp(mean))^2 instead, since in the log a step
    /// of many levels between two bright levels is a small one.
    GuidedSurround(int width, int height, const std::vector<RetinexScale>& scales, float edge,
                   float brightFrom = 0);

    /// The picture's noise: its standard deviation in 8-bit steps at each
    /// luminance level (256 values). A window whose spread is no more than
    /// `times` that noise, taken in the log at the window's level, holds no
    /// edge: grain strong enough to pass for an edge would otherwise make
    /// the surround follow each pixel and keep all of its grain. Before
    /// Prepare.
    void SetNoise(const float noise[256], float times);

    /// The log luminance of a pixel is the mean over its channels of
    /// logValue[byte]. Writes sum_k w_k q_k of the scales' filtered log
    /// luminance into `out` (width * height floats), on all cores.
    void Compute(const std::uint8_t* pixels, std::ptrdiff_t stride, const float logValue[256], float* out);

    /// Compute in two steps, for passes that take the surround a row at a
    /// time instead of keeping a full-size plane of it: Prepare filters the
    /// small planes (on all cores); then Row writes row y of what Compute
    /// would (width floats), from the same pixels and table, which must stay
    /// as they are until the row is taken. Rows may be taken from several
    /// threads at once, each with a scratch of its own.
    struct RowScratch {
        std::vector<std::vector<float>> a, b;
        std::vector<float> sa, sb, luma;
    };
    void Prepare(const std::uint8_t* pixels, std::ptrdiff_t stride, const float logValue[256]);
    /// With `luma`, takes the pixels' log luminance from there (width
    /// floats, the mean of their channels' logValue as above) instead of
    /// looking it up.
    void Row(int y, float* out, RowScratch& scratch, const float* luma = nullptr) const;

    /// After Prepare: the block means of the log luminance on the coarsest
    /// plane (before any filtering), blocks of BlockFactor() pixels square,
    /// rows of ceil(width / BlockFactor()); those at the right and bottom
    /// edges average the pixels they have.
    const std::vector<float>& BlockMeans() const { return m_blockMeans; }
    int BlockFactor() const { return m_blockFactor; }

    /// How much smaller than the picture the plane is on which a scale of
    /// this sigma is filtered (a power of two).
    static int DecimationOf(double sigma, int width, int height);

private:
    // The planes of each scale: after the window statistics, the
    // coefficients (b in `mean`, a in `square`).
    struct Plane {
        int factor, width, height;
        LargeBuffer<float> mean, square;
    };
    // Where full-resolution columns and rows fall between a plane's samples.
    struct Lookup {
        std::vector<int> column, row;
        std::vector<float> columnShare, rowShare;
    };

    int m_width, m_height;
    float m_epsilon;
    float m_brightFrom;
    // The least epsilon of a window by its noise (SetNoise's times the
    // noise, in the log, squared), at kNoiseSteps even steps of the
    // window's mean log from m_noiseFrom; empty for none.
    std::vector<float> m_noiseVariance;
    float m_noiseFrom = 0, m_noisePerLog = 0;
    std::vector<float> m_noise;
    float m_noiseTimes = 0;
    std::vector<RetinexScale> m_scales;
    std::vector<Plane> m_planes;
    std::vector<Lookup> m_lookups;
    const std::uint8_t* m_pixels = nullptr;
    std::ptrdiff_t m_stride = 0;
    const float* m_logValue = nullptr;
    std::vector<float> m_blockMeans;
    int m_blockFactor = 0;
};

}  // namespace lumenade::retinex
