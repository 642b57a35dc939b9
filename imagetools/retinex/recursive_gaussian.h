// Gaussian blur by a third-order recursive filter (Young and van Vliet), run
// forward and backward along each row and column. The cost per pixel does not
// depend on sigma. Edges behave as if the outermost pixels were repeated for
// ever (the backward pass starts from the exact state of that extension, after
// Triggs and Sdika), so sigmas larger than the image still give a sane result.
#pragma once

#include <cstddef>

namespace lumenade::retinex {

class RecursiveGaussian {
public:
    /// A filter for one sigma in pixels; sigmas below 0.5 leave the data alone.
    explicit RecursiveGaussian(double sigma);

    double Sigma() const { return sigma_; }

    /// Blurs a plane of `height` rows of `width` floats (rows `stride` floats
    /// apart) in place, in both directions, on all cores.
    void Blur(float* plane, int width, int height, std::ptrdiff_t stride) const;

    /// Filters rows [y0, y1) of the plane along x, in place.
    void FilterRows(float* plane, int width, std::ptrdiff_t stride, int y0, int y1) const;

    /// Filters columns [x0, x1) of the plane along y, in place.
    void FilterColumns(float* plane, int height, std::ptrdiff_t stride, int x0, int x1) const;

private:
    template <typename T>
    void RowsImpl(float* plane, int width, std::ptrdiff_t stride, int y0, int y1) const;
    template <typename T>
    void ColumnsImpl(float* plane, int height, std::ptrdiff_t stride, int x0, int x1) const;

    double sigma_;
    bool identity_;
    // Large sigmas put the poles so close to 1 that single precision drifts:
    // those filters keep their state in double precision.
    bool wide_;
    double b_, a1_, a2_, a3_;
    // Backward-pass start state from the last three forward outputs, each
    // taken relative to the last input sample.
    double tail_[3][3];
};

}  // namespace lumenade::retinex
