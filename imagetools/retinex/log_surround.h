// The multi-scale log surround of one channel, sum_k w_k log(G_k * (I + c)),
// with recursive Gaussians. A wide surround is smooth, so it is computed on
// a box-averaged smaller copy of the channel and interpolated back: sigma 20
// on a quarter-size plane and sigma 240 on a sixteenth-size one cost next to
// nothing, and the result stays within a fraction of a per cent of the
// full-resolution filter.
#pragma once

#include "retinex/large_buffer.h"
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
    /// codes, rows width apart; see DecodeLog), on all cores.
    void Compute(const ChannelView& channel, std::uint16_t* out);

    /// Compute in two steps, for passes that take the surround a row at a
    /// time instead of keeping a full-size plane of it; only where every
    /// scale is Decimated. Prepare filters the small planes (on all cores);
    /// then Row writes row y of what Compute would (width codes). Rows may be
    /// taken from several threads at once, each with a scratch of its own.
    struct RowScratch {
        std::vector<float> total;
        std::vector<std::vector<float>> rows;
    };
    bool Decimated() const;
    void Prepare(const ChannelView& channel);
    void Row(int y, std::uint16_t* out, RowScratch& scratch) const;

    /// The log surround a code of Compute's output stands for. The codes
    /// span the logs of offset .. offset + 255 in 65536 steps (a few
    /// hundred-thousandths of the log range each).
    float DecodeLog(std::uint16_t code) const { return m_logBase + m_logStep * static_cast<float>(code); }
    float LogBase() const { return m_logBase; }
    float LogStep() const { return m_logStep; }

private:
    struct Scale {
        double sigma;  // on its level's plane
        float weight;
        int level;     // decimation 2^level
    };
    struct Level {
        int width = 0, height = 0;
        LargeBuffer<float> plane;  // box-averaged channel plus offset
        // With several scales on the level: their weighted log surrounds
        // summed, and the blur of one. A single scale works in `plane`.
        LargeBuffer<float> sum, blur;
        int scales = 0;
        bool used = false;

        const float* Sum() const { return scales > 1 ? sum.Data() : plane.Data(); }
        // Where full-resolution columns and rows fall between the level's
        // samples: index of the sample on the left and share of the right one.
        std::vector<int> column, row;
        std::vector<float> columnShare, rowShare;
        // Whole steps of the factor's width in a row, from pixel factor / 2
        // on, whose columns and shares follow the step pattern.
        int steps = 0;
    };

    // What `out` holds before the last pass.
    enum class Pending { Nothing, LogOfValue, Log };
    struct LastPass {
        Pending pending;
        float firstWeight, lift;
    };

    void FillFull(const ChannelView& channel, float* plane) const;
    LastPass Levels(const ChannelView& channel, std::uint16_t* out);
    void Upsample(std::uint16_t* out, Pending pending, float firstWeight, float lift) const;
    void UpsampleRow(int y, std::uint16_t* out, Pending pending, float firstWeight, float lift,
                     RowScratch& scratch) const;
    std::uint16_t EncodeLog(float v) const
    {
        const float code = (v - m_logBase) * m_logScale + 0.5f;
        return static_cast<std::uint16_t>(code < 0.0f ? 0.0f : (code > 65535.0f ? 65535.0f : code));
    }

    int m_width, m_height;
    float m_offset;
    int m_maxDecimation;
    std::vector<Scale> m_scales;
    std::vector<Level> m_levels;  // m_levels[l] has decimation 2^l; [0] unused
    LargeBuffer<float> m_work;    // second and later full-resolution scales
    float m_valueScale = 1, m_valueStep = 1;
    float m_logBase = 0, m_logStep = 1, m_logScale = 1;
    float m_weights = 0, m_logOffset = 0;  // sum of the weights, log(offset)
};

}  // namespace lumenade::retinex
