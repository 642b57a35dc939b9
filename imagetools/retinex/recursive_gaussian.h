// Gaussian blur by a third-order recursive filter (Young and van Vliet), run
// forward and backward along each row and column. The cost per pixel does not
// depend on sigma. Edges behave as if the outermost pixels were repeated for
// ever (the backward pass starts from the exact state of that extension, after
// Triggs and Sdika), so sigmas larger than the image still give a sane result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumenade::retinex {

class RecursiveGaussian {
public:
    /// A filter for one sigma in pixels; sigmas below 0.5 leave the data alone.
    explicit RecursiveGaussian(double sigma);

    double Sigma() const { return m_sigma; }

    /// Blurs a plane of `height` rows of `width` floats (rows `stride` floats
    /// apart) in place, in both directions, on all cores.
    void Blur(float* plane, int width, int height, std::ptrdiff_t stride) const;

    /// Blur's second half, along the columns (on all cores): with
    /// FilterRows over all rows first, the same as Blur.
    void BlurColumns(float* plane, int width, int height, std::ptrdiff_t stride) const;

    /// Blur on the calling thread alone, for planes blurred side by side
    /// from several threads.
    void BlurHere(float* plane, int width, int height, std::ptrdiff_t stride) const;

    /// Filters rows [y0, y1) of the plane along x, in place.
    void FilterRows(float* plane, int width, std::ptrdiff_t stride, int y0, int y1) const;

    /// Filters columns [x0, x1) of the plane along y, in place.
    void FilterColumns(float* plane, int height, std::ptrdiff_t stride, int x0, int x1) const;

    /// Blurs one channel of an 8-bit picture (samples `step` bytes apart,
    /// rows `srcStride` bytes apart), with `add` added to every sample, into
    /// a plane of 16-bit codes: scale * value, rounded and held to 0..65535
    /// (rows `dstStride` codes apart). Half the memory of floats; the
    /// recursion itself runs in floating point. On all cores.
    void BlurInto(const std::uint8_t* src, int step, std::ptrdiff_t srcStride, float add, int width, int height,
                  std::uint16_t* dst, std::ptrdiff_t dstStride, float scale) const;

private:
    template <typename T, typename In, typename Out>
    void RowsImpl(const In* src, std::ptrdiff_t srcStride, int srcStep, float inScale, float inAdd, Out* dst,
                  std::ptrdiff_t dstStride, float outScale, int width, int y0, int y1) const;
    template <typename T, typename S>
    void ColumnsImpl(S* plane, int height, std::ptrdiff_t stride, float scale, int x0, int x1) const;
    template <typename In, typename Out>
    void Rows(const In* src, std::ptrdiff_t srcStride, int srcStep, float inScale, float inAdd, Out* dst,
              std::ptrdiff_t dstStride, float outScale, int width, int y0, int y1) const;
    template <typename S>
    void Columns(S* plane, int height, std::ptrdiff_t stride, float scale, int x0, int x1) const;

    double m_sigma;
    bool m_identity;
    // Large sigmas put the poles so close to 1 that single precision drifts:
    // those filters keep their state in double precision.
    bool m_wide;
    double m_b, m_a1, m_a2, m_a3;
    // Backward-pass start state from the last three forward outputs, each
    // taken relative to the last input sample.
    double m_tail[3][3];
};

}  // namespace lumenade::retinex
