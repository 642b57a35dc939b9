// The multi-scale log surround of one channel.
//
// Every scale is assigned a level: the channel box-averaged by 2^level in
// each direction. The Gaussian runs on that plane at sigma / 2^level (less
// the spread the averaging already added), its log is summed per level, and
// one last pass at full resolution interpolates each level's sum bilinearly
// and adds the log of the full-resolution scale. The level of a scale is as
// coarse as keeps at least kMinSigma samples per sigma: that holds the
// interpolation error of a blurred hard edge, and what fine stripes fold
// into the averages, to about a thousandth of the surround.
#include "retinex/log_surround.h"

#include "retinex/fast_math.h"
#include "retinex/parallel.h"
#include "retinex/recursive_gaussian.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace lumenade::retinex {

namespace {

// Fewest samples per sigma on a decimated plane.
constexpr double kMinSigma = 6.0;
// Fewest samples across the smaller side of a decimated plane.
constexpr int kMinSide = 16;
// Past a few image sizes a wider surround is the same flat mean.
constexpr double kWidestSurround = 4.0;

// Where a decimated plane is averaged from: `origin` is the first sample,
// samples `step` apart in a row and rows `stride` apart, `width` x `height`
// of them with the last row and column repeated past the edge. The lines
// and corners are what lies beyond the plane's edges: along the top, bottom,
// left and right (also repeated past their ends), and at the four corners.
template <typename T>
struct Source {
    const T* origin;
    std::ptrdiff_t step, stride;
    int width, height;
    const T *top, *bottom, *left, *right;
    float corner[4];  // top left, top right, bottom left, bottom right
    float add;        // added to every mean
};

// Means of `factor` consecutive samples of a line of `count` samples `step`
// apart (the last repeated past the end), `n` of them into out, `outStep`
// apart, plus `add`.
template <typename T>
void LineDown(const T* line, std::ptrdiff_t step, int count, int factor, float add, float* out,
              std::ptrdiff_t outStep, int n)
{
    const float norm = 1.0f / static_cast<float>(factor);
    for (int j = 0; j < n; ++j) {
        float s = 0;
        for (int q = 0; q < factor; ++q)
            s += static_cast<float>(line[std::min(j * factor + q, count - 1) * step]);
        out[j * outStep] = s * norm + add;
    }
}

// Fills a padded plane (`dw` + 2) x (`dh` + 2) with the factor x factor block
// means of the source inside and the means of its edge lines in the one-sample
// margin, so that filtering the padded plane with repeated edges acts as if
// the full-resolution picture's edges were repeated.
template <typename T>
void BoxDown(const Source<T>& src, int factor, float* dst, int dw, int dh)
{
    const std::ptrdiff_t pw = dw + 2;
    // Bytes are summed as integers, which the float sums of so few of them
    // equal exactly, in any order; the sums vectorise then.
    using Sum = std::conditional_t<std::is_integral_v<T>, std::int32_t, float>;
    ParallelFor(0, dh, 8, [&](int y0, int y1) LUMENADE_WIDE_VECTORS {
        std::vector<Sum> sum(static_cast<std::size_t>(dw) * factor);
        const float norm = 1.0f / static_cast<float>(factor * factor);
        const int span = std::min(src.width, dw * factor);
        for (int y = y0; y < y1; ++y) {
            std::fill(sum.begin(), sum.end(), Sum(0));
            for (int r = 0; r < factor; ++r) {
                const T* row = src.origin + std::min(y * factor + r, src.height - 1) * src.stride;
                // The usual steps as constants, so that the loads vectorise.
                if (src.step == 3)
                    for (int x = 0; x < span; ++x)
                        sum[x] += static_cast<Sum>(row[3 * x]);
                else if (src.step == 1)
                    for (int x = 0; x < span; ++x)
                        sum[x] += static_cast<Sum>(row[x]);
                else
                    for (int x = 0; x < span; ++x)
                        sum[x] += static_cast<Sum>(row[x * src.step]);
                for (int x = span; x < dw * factor; ++x)
                    sum[x] += static_cast<Sum>(row[(src.width - 1) * src.step]);
            }
            float* out = dst + (y + 1) * pw + 1;
            for (int j = 0; j < dw; ++j) {
                Sum s = 0;
                for (int q = 0; q < factor; ++q)
                    s += sum[j * factor + q];
                out[j] = static_cast<float>(s) * norm + src.add;
            }
        }
    });
    LineDown(src.top, src.step, src.width, factor, src.add, dst + 1, 1, dw);
    LineDown(src.bottom, src.step, src.width, factor, src.add, dst + (dh + 1) * pw + 1, 1, dw);
    LineDown(src.left, src.stride, src.height, factor, src.add, dst + pw, pw, dh);
    LineDown(src.right, src.stride, src.height, factor, src.add, dst + pw + dw + 1, pw, dh);
    dst[0] = src.corner[0] + src.add;
    dst[dw + 1] = src.corner[1] + src.add;
    dst[(dh + 1) * pw] = src.corner[2] + src.add;
    dst[(dh + 1) * pw + dw + 1] = src.corner[3] + src.add;
}

// Where each of `full` positions falls between the samples of a padded plane
// decimated by `factor`: the sample at or before it and the share of the
// next one. Inner sample j (padded j + 1) stands for the block centred on
// factor * j + (factor - 1) / 2, and the margin for the block beyond.
void Interpolation(int full, int count, int factor, std::vector<int>& index, std::vector<float>& share)
{
    index.resize(full);
    share.resize(full);
    for (int x = 0; x < full; ++x) {
        const double u = (x + 0.5) / factor - 0.5 + 1.0;
        const int j = std::clamp(static_cast<int>(std::floor(u)), 0, count);
        index[x] = j;
        share[x] = static_cast<float>(std::clamp(u - j, 0.0, 1.0));
    }
}

// From pixel factor / 2 on, whole steps of `factor` pixels in which pixel t
// of step j lies (t + 0.5) / factor of the way from padded sample j + 1 to
// the next: how many of them the interpolation tables hold.
int RegularSteps(const std::vector<int>& index, const std::vector<float>& share, int factor)
{
    const int full = static_cast<int>(index.size());
    int steps = 0;
    for (int x = factor / 2; x + factor <= full; x += factor, ++steps)
        for (int t = 0; t < factor; ++t)
            if (index[x + t] != steps + 1 || share[x + t] != (t + 0.5f) / static_cast<float>(factor))
                return steps;
    return steps;
}

// Adds `steps` whole steps of a row of samples r, interpolated, to t, for a
// factor known when compiling, so that the loop over a step becomes vector
// operations; `share` holds the shares within a step. Always inlined, so that
// it is compiled for its callers' vectors.
template <int kFactor>
inline __attribute__((always_inline)) void AddSteps(const float* r, int steps, const float* share, float* t)
{
#ifdef LUMENADE_FLOATS8
    const bool wide = WideVectors();
#endif
    for (int j = 0; j < steps; ++j) {
        const float left = r[j + 1], right = r[j + 2];
        float* out = t + j * kFactor;
#ifdef LUMENADE_FLOATS8
        if constexpr (kFactor % 8 == 0) {
            if (wide) {
                const float d = right - left;
                for (int k = 0; k < kFactor; k += 8) {
                    Floats8 o, sh;
                    std::memcpy(&o, out + k, sizeof o);
                    std::memcpy(&sh, share + k, sizeof sh);
                    o += left + sh * d;
                    std::memcpy(out + k, &o, sizeof o);
                }
                continue;
            }
        }
#endif
        for (int k = 0; k < kFactor; ++k)
            out[k] += left + share[k] * (right - left);
    }
}

}  // namespace

LogSurround::LogSurround(int width, int height, const std::vector<RetinexScale>& scales, float offset,
                         int maxDecimation)
    : m_width(width), m_height(height), m_offset(offset), m_maxDecimation(std::max(1, maxDecimation))
{
    int top = 0;
    for (const auto& s : scales) {
        const double sigma = std::min(s.sigma, kWidestSurround * std::max(width, height));
        const int factor = DecimationOf(sigma);
        int level = 0;
        while ((1 << level) < factor)
            ++level;
        // The box averaging spreads the plane by (factor^2 - 1) / 12 squared
        // pixels, and the interpolation back by factor^2 / 6 on average.
        const double spread = (static_cast<double>(factor) * factor - 1.0) / 12.0 + factor * factor / 6.0;
        const double onLevel = std::sqrt(std::max(sigma * sigma - spread, 0.25 * factor * factor)) / factor;
        m_scales.push_back({level ? onLevel : sigma, static_cast<float>(s.weight), level});
        top = std::max(top, level);
    }
    m_levels.resize(top + 1);
    for (const auto& s : m_scales) {
        m_levels[s.level].used = true;
        ++m_levels[s.level].scales;
    }
    int w = width, h = height;
    for (int l = 1; l <= top; ++l) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        Level& level = m_levels[l];
        level.width = w;
        level.height = h;
        if (!level.used)
            continue;
        const std::size_t n = static_cast<std::size_t>(w + 2) * (h + 2);
        level.plane = LargeBuffer<float>(n);
        if (level.scales > 1) {
            level.sum = LargeBuffer<float>(n);
            level.blur = LargeBuffer<float>(n);
        }
        Interpolation(width, w, 1 << l, level.column, level.columnShare);
        Interpolation(height, h, 1 << l, level.row, level.rowShare);
        level.steps = RegularSteps(level.column, level.columnShare, 1 << l);
    }
    // The codes: blurred values over 0..65535 for offset .. offset + 255,
    // log surrounds over the range their weighted logs can take.
    m_valueScale = 65535.0f / (offset + 255.0f);
    m_valueStep = 1.0f / m_valueScale;
    double weights = 0;
    for (const auto& s : m_scales)
        weights += s.weight;
    m_weights = static_cast<float>(weights);
    m_logOffset = std::log(offset);
    m_logBase = static_cast<float>(weights * std::log(offset));
    const double span = weights * (std::log(offset + 255.0) - std::log(offset));
    m_logStep = span > 0 ? static_cast<float>(span / 65535.0) : 1.0f;
    m_logScale = 1.0f / m_logStep;
    int full = 0;
    for (const auto& s : m_scales)
        full += s.level == 0;
    if (full > 1)
        m_work = LargeBuffer<float>(static_cast<std::size_t>(width) * height);
}

int LogSurround::DecimationOf(double sigma) const
{
    int factor = 1;
    while (2 * factor <= m_maxDecimation && sigma / (2 * factor) >= kMinSigma &&
           std::min(m_width, m_height) / (2 * factor) >= kMinSide)
        factor *= 2;
    return factor;
}

void LogSurround::FillFull(const ChannelView& channel, float* plane) const
{
    ParallelFor(0, m_height, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* src = channel.first + y * channel.stride;
            float* dst = plane + static_cast<std::ptrdiff_t>(y) * m_width;
            for (int x = 0; x < m_width; ++x)
                dst[x] = static_cast<float>(src[x * channel.step]) + m_offset;
        }
    });
}

void LogSurround::Compute(const ChannelView& channel, std::uint16_t* out)
{
    const LastPass last = Levels(channel, out);
    Upsample(out, last.pending, last.firstWeight, last.lift);
}

// Everything before the last pass: the decimated planes and their scales'
// log surrounds, and the full-resolution scales into `out`.
LogSurround::LastPass LogSurround::Levels(const ChannelView& channel, std::uint16_t* out)
{
    // The decimated planes, each from the nearest finer one built.
    int from = 0;
    for (std::size_t l = 1; l < m_levels.size(); ++l) {
        Level& level = m_levels[l];
        if (!level.used)
            continue;
        const int factor = 1 << (l - from);
        if (from == 0) {
            // The picture's edge pixels are what lies beyond its edges.
            const std::uint8_t* o = channel.first;
            const std::ptrdiff_t right = static_cast<std::ptrdiff_t>(m_width - 1) * channel.step;
            const std::ptrdiff_t bottom = static_cast<std::ptrdiff_t>(m_height - 1) * channel.stride;
            const Source<std::uint8_t> src{
                o, channel.step, channel.stride, m_width, m_height, o, o + bottom, o, o + right,
                {float(o[0]), float(o[right]), float(o[bottom]), float(o[bottom + right])}, m_offset};
            BoxDown(src, factor, level.plane.Data(), level.width, level.height);
        } else {
            // The finer plane's margin is what lies beyond its edges.
            const Level& fine = m_levels[from];
            const std::ptrdiff_t pw = fine.width + 2;
            const float* p = fine.plane.Data();
            const float* inner = p + pw + 1;
            const Source<float> src{inner, 1, pw, fine.width + 1, fine.height + 1,
                                    p + 1, p + (fine.height + 1) * pw + 1, p + pw, p + pw + fine.width + 1,
                                    {p[0], p[fine.width + 1], p[(fine.height + 1) * pw],
                                     p[(fine.height + 1) * pw + fine.width + 1]}, 0.0f};
            BoxDown(src, factor, level.plane.Data(), level.width, level.height);
        }
        from = static_cast<int>(l);
    }

    // Each scale's log surround into its level's sum. The first
    // full-resolution scale is blurred into `out` as 16-bit codes of the
    // values; its log is taken in the last pass.
    std::vector<bool> started(m_levels.size(), false);
    Pending pending = Pending::Nothing;
    float firstWeight = 0, done = 0;
    const float floor = m_offset;
    for (const Scale& s : m_scales) {
        if (s.level == 0) {
            if (pending == Pending::Nothing) {
                RecursiveGaussian(s.sigma).BlurInto(channel.first, channel.step, channel.stride, m_offset, m_width,
                                                    m_height, out, m_width, m_valueScale);
                pending = Pending::LogOfValue;
                firstWeight = s.weight;
                continue;
            }
            // More full-resolution scales (only from custom scale lists):
            // each in floats, its log added to the codes. A partial sum of
            // weight `done` is coded with the least the other scales can
            // add, (total - done) log(offset), so it stays in the codes'
            // range.
            if (pending == Pending::LogOfValue) {
                const float lift = (m_weights - firstWeight) * m_logOffset;
                ParallelFor(0, m_height, 32, [&](int y0, int y1) LUMENADE_WIDE_VECTORS {
                    for (std::ptrdiff_t i = std::ptrdiff_t(y0) * m_width; i < std::ptrdiff_t(y1) * m_width; ++i)
                        out[i] = EncodeLog(firstWeight * FastLog(std::max(out[i] * m_valueStep, floor)) + lift);
                });
                pending = Pending::Log;
                done = firstWeight;
            }
            float* work = m_work.Data();
            FillFull(channel, work);
            RecursiveGaussian(s.sigma).Blur(work, m_width, m_height, m_width);
            const float weight = s.weight;
            // The log is added and the lift lowered by its weight.
            ParallelFor(0, m_height, 32, [&](int y0, int y1) LUMENADE_WIDE_VECTORS {
                for (std::ptrdiff_t i = std::ptrdiff_t(y0) * m_width; i < std::ptrdiff_t(y1) * m_width; ++i)
                    out[i] = EncodeLog(DecodeLog(out[i]) + weight * (FastLog(std::max(work[i], floor)) - m_logOffset));
            });
            done += weight;
            continue;
        }
        Level& level = m_levels[s.level];
        const int pw = level.width + 2, ph = level.height + 2;
        const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(pw) * ph;
        // All the level's planes were built above, so a level with one
        // scale can blur its plane in place.
        const bool alone = level.scales == 1;
        float* blur = alone ? level.plane.Data() : level.blur.Data();
        float* sum = alone ? level.plane.Data() : level.sum.Data();
        if (!alone)
            std::copy(level.plane.Data(), level.plane.Data() + m, blur);
        RecursiveGaussian(s.sigma).Blur(blur, pw, ph, pw);
        const bool first = !started[s.level];
        started[s.level] = true;
        const float weight = s.weight;
        ParallelFor(0, ph, 32, [&](int y0, int y1) LUMENADE_WIDE_VECTORS {
            const std::ptrdiff_t begin = std::ptrdiff_t(y0) * pw, end = std::ptrdiff_t(y1) * pw;
            if (first) {
                for (std::ptrdiff_t i = begin; i < end; ++i)
                    sum[i] = weight * FastLog(std::max(blur[i], floor));
            } else {
                for (std::ptrdiff_t i = begin; i < end; ++i)
                    sum[i] += weight * FastLog(std::max(blur[i], floor));
            }
        });
    }
    return {pending, firstWeight, (m_weights - done) * m_logOffset};
}

bool LogSurround::Decimated() const
{
    for (const Scale& s : m_scales)
        if (s.level == 0)
            return false;
    return true;
}

void LogSurround::Prepare(const ChannelView& channel)
{
    Levels(channel, nullptr);
}

void LogSurround::Row(int y, std::uint16_t* out, RowScratch& scratch) const
{
    UpsampleRow(y, out, Pending::Nothing, 0.0f, 0.0f, scratch);
}

// The last pass at full resolution: what `out` holds (the blurred values of
// the full-resolution scale, whose log is still to be taken, or logs
// already, lifted by `lift`, or nothing yet) plus every level's sum,
// interpolated, as codes.
void LogSurround::Upsample(std::uint16_t* out, Pending pending, float firstWeight, float lift) const
{
    ParallelFor(0, m_height, 16, [&](int y0, int y1) {
        RowScratch scratch;
        for (int y = y0; y < y1; ++y)
            UpsampleRow(y, out + static_cast<std::ptrdiff_t>(y) * m_width, pending, firstWeight, lift, scratch);
    });
}

LUMENADE_WIDE_VECTORS void LogSurround::UpsampleRow(int y, std::uint16_t* o, Pending pending, float firstWeight,
                                                    float lift, RowScratch& scratch) const
{
    const float floor = m_offset;
    std::vector<float>& total = scratch.total;
    std::vector<std::vector<float>>& rows = scratch.rows;
    // Sized on first use; a scratch used with another surround is sized anew.
    total.resize(m_width);
    std::size_t used = 0;
    for (std::size_t l = 1; l < m_levels.size(); ++l)
        if (m_levels[l].used) {
            if (rows.size() <= used)
                rows.emplace_back();
            rows[used++].resize(m_levels[l].width + 2);
        }
    float* t = total.data();
    switch (pending) {
    case Pending::LogOfValue:
        for (int x = 0; x < m_width; ++x)
            t[x] = firstWeight * FastLog(std::max(o[x] * m_valueStep, floor));
        break;
    case Pending::Log:
        for (int x = 0; x < m_width; ++x)
            t[x] = DecodeLog(o[x]) - lift;
        break;
    case Pending::Nothing:
        std::fill(total.begin(), total.end(), 0.0f);
        break;
    }
    std::size_t a = 0;
    for (std::size_t l = 1; l < m_levels.size(); ++l) {
        if (!m_levels[l].used)
            continue;
        const Level& level = m_levels[l];
        const int pw = level.width + 2;
        // The two sample rows around y, mixed.
        const float f = level.rowShare[y];
        const float* top = level.Sum() + static_cast<std::ptrdiff_t>(level.row[y]) * pw;
        const float* bottom = f > 0 ? top + pw : top;
        float* r = rows[a++].data();
        for (int i = 0; i < pw; ++i)
            r[i] = top[i] + f * (bottom[i] - top[i]);
        const int* column = level.column.data();
        const float* share = level.columnShare.data();
        auto byTable = [&](int x0, int x1) {
            for (int x = x0; x < x1; ++x) {
                const float left = r[column[x]];
                t[x] += left + share[x] * (r[column[x] + 1] - left);
            }
        };
        // Whole steps by the compiled factors, the rest by the tables.
        const int factor = 1 << l, begin = factor / 2;
        int steps = level.steps;
        switch (factor) {
        case 2: AddSteps<2>(r, steps, share + begin, t + begin); break;
        case 4: AddSteps<4>(r, steps, share + begin, t + begin); break;
        case 8: AddSteps<8>(r, steps, share + begin, t + begin); break;
        case 16: AddSteps<16>(r, steps, share + begin, t + begin); break;
        case 32: AddSteps<32>(r, steps, share + begin, t + begin); break;
        default: steps = 0; break;
        }
        byTable(0, std::min(begin, m_width));
        byTable(std::min(begin + steps * factor, m_width), m_width);
    }
    for (int x = 0; x < m_width; ++x)
        o[x] = EncodeLog(t[x]);
}

}  // namespace lumenade::retinex
