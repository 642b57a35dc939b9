// The multi-scale log surround of one channel, sum_k w_k log(G_k * (I + c)),
// with recursive Gaussians. A wide surround is smooth, so it is computed on
// a box-averaged smaller copy of the channel and interpolated back: sigma 20
// on a quarter-size plane and sigma 240 on a sixteenth-size one cost next to
// nothing, and the result stays within a fraction of a per cent of the
// full-resolution filter.
#pragma once

#include "retinex/float_buffer.h"
#include "retinex/retinex_options.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumenade::retinex {

/// One channel of an 8-bit picture: `first` points at the channel's byte in
/// the first pixel, pixels are `step` bytes apart and rows `stride` bytes.
struct ChannelView {
    const std::uint8_t* first = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    int step = 3;
};

class LogSurround {
public:
    /// The largest decimation used for the widest surrounds.
    static constexpr int kDefaultDecimation = 16;

    /// For channels of width x height pixels (both above 0). `offset` is
    /// added to the pixel values before they are blurred and their log
    /// taken. A `maxDecimation` of 1 computes every surround at full
    /// resolution.
    LogSurround(int width, int height, const std::vector<RetinexScale>& scales, float offset,
                int maxDecimation = kDefaultDecimation);

    /// How much smaller than the picture the plane is on which the surround
    /// of this sigma is computed (a power of two).
    int DecimationOf(double sigma) const;

    /// Writes the log surround of the channel into `out` (width * height
    /// floats, rows width apart), on all cores.
    void Compute(const ChannelView& channel, float* out);

private:
    struct Scale {
        double sigma;  // on its level's plane
        float weight;
        int level;     // decimation 2^level
    };
    struct Level {
        int width = 0, height = 0;
        FloatBuffer plane;  // box-averaged channel plus offset
        FloatBuffer sum;    // weighted log surrounds of the level's scales
        FloatBuffer blur;
        bool used = false;
        // Where full-resolution columns and rows fall between the level's
        // samples: index of the sample on the left and share of the right one.
        std::vector<int> column, row;
        std::vector<float> columnShare, rowShare;
    };

    void FillFull(const ChannelView& channel, float* plane) const;
    void Upsample(float* out, bool logFirst, float firstWeight) const;

    int width_, height_;
    float offset_;
    int maxDecimation_;
    std::vector<Scale> scales_;
    std::vector<Level> levels_;  // levels_[l] has decimation 2^l; [0] unused
    FloatBuffer work_;           // second and later full-resolution scales
};

}  // namespace lumenade::retinex
