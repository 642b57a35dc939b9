// What keeps the wide Retinex surrounds from reaching across strong edges.
//
// On the small plane of block means L of the log luminance, with V = exp(L)
// and Gaussian blurs G of each wide scale, for levels l_k of log luminance
// spaced by up to the range r:
//   w_k = exp(-(L - l_k)^2 / (2 r^2)),
//   C_k = log((G(w_k V) + d G(V)) / (G(w_k) + d)) - log G(V),
// the log of the bilateral surround at level l_k over the Gaussian's (as the
// wide surrounds, these are means of values, not of logs). A level with next
// to no samples within reach (G(w_k) well below d) falls back on the
// Gaussian: no correction. Each pixel takes C at its own log luminance,
// interpolated linearly between the two nearest levels (so across a strong
// edge the two sides take different levels and stay apart), and bilinearly
// between the plane's samples.
//
// Sides whose light differs by less than about twice r (a white cloud
// against a blue sky) are still a good part of each other's surround in
// C_k, and the sky comes out darker next to the cloud than away from it.
// The same for a narrower range s tells them apart, but taken in place of C
// it changes more than that band: where a level's samples lie within an
// edge's reach all over the picture (a small picture of two flat regions) it
// separates them fully and flattens the picture's light as a whole, and a
// pixel taking it at its own level would have its grain follow a different
// slope between the levels than that of C. So only the band is added:
//   B_k = (C_k(s) - M_k(s)) - (C_k - M_k),
// M_k the mean of the level's correction over the plane's samples, each
// sample counted for the two levels around its own with the weights a pixel
// takes them by (a level with few samples of its own takes its means from
// the nearest levels with enough: a mean over a few samples along edges
// would take the band out with it), and B taken at each sample's own level
// and added to every level's C there, so that a pixel takes it whatever its
// own level: it follows the neighbourhood's light, not the pixel's grain.
// But a sample that straddles a strong edge lies at a level neither side
// has, and its band, taken by every pixel around it, darkened the bright
// side's surround within a few pixels of the edge by up to a ninth of the
// step: a fog came out with a band of light along a dark post or a deck.
// Where asked (SetOwnLevelBand), a pixel takes each of its samples' B by how
// near its own log luminance lies to the sample's instead: all of it within
// a good part of the narrower range (grain, texture, either side of a
// moderate edge), falling off quickly beyond.
#include "retinex/wide_edges.h"

#include "retinex/fast_math.h"
#include "retinex/parallel.h"
#include "retinex/plane_interpolation.h"
#include "retinex/recursive_gaussian.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumenade::retinex {

namespace {

// Fewest samples per sigma on the small plane, the largest decimation and
// the fewest samples across the plane's smaller side.
constexpr double kMinSigma = 6.0;
constexpr int kMaxDecimation = 16;
constexpr int kMinSide = 16;
// Past a few image sizes a wider surround is the same flat mean.
constexpr double kWidestSurround = 4.0;
// The most levels, however wide the picture's range.
constexpr int kMaxLevels = 16;
// Share of a window's weight below which a level counts as absent.
constexpr float kPresence = 0.01f;
// The range of the band's bilateral surrounds, of the first's.
constexpr float kNarrower = 0.65f;
// A sample's band goes to the pixels whose log luminance lies within about
// this share of the range of its own, all of it to within four fifths of
// that, and fades out further: a quarter as far again, it is a tenth.
constexpr float kBandOwn = 0.8f;
// Share of the plane's samples that a level needs for a mean of its own.
constexpr double kFewSamples = 0.05;

#ifdef LUMENADE_FLOATS8
// A whole block of WideEdges::Row as operations on vectors V of floats, the
// same as its plain loops: the block's `factor` pixels from x on lie between
// the samples j and j + 1 and among the levels least .. most + 1. Always
// inlined, so that it is compiled for its caller's vectors.
template <typename V>
inline __attribute__((always_inline)) void BlockByVectors(const float* levelRows, std::size_t dw, int j, int least,
                                                          int most, int levels, int factor, const float* share,
                                                          const float* at, float* out)
{
    constexpr int kLanes = sizeof(V) / sizeof(float);
    if (least == most && least + 1 < levels) {
        const float* r = levelRows + static_cast<std::size_t>(least) * dw;
        const float* q = r + dw;
        const float r0 = r[j], dr = r[j + 1] - r[j], q0 = q[j], dq = q[j + 1] - q[j];
        const float level = static_cast<float>(least);
        for (int t = 0; t < factor; t += kLanes) {
            V sh, u;
            std::memcpy(&sh, share + t, sizeof sh);
            std::memcpy(&u, at + t, sizeof u);
            const V a = r0 + sh * dr, b = q0 + sh * dq;
            const V o = a + (u - level) * (b - a);
            std::memcpy(out + t, &o, sizeof o);
        }
        return;
    }
    const int first = least, after = std::min(levels, most + 2);
    for (int k = first; k < after; ++k) {
        const float* r = levelRows + static_cast<std::size_t>(k) * dw;
        const float r0 = r[j], dr = r[j + 1] - r[j], level = static_cast<float>(k);
        for (int t = 0; t < factor; t += kLanes) {
            V sh, u, o;
            std::memcpy(&sh, share + t, sizeof sh);
            std::memcpy(&u, at + t, sizeof u);
            std::memcpy(&o, out + t, sizeof o);
            const V d = u - level;
            const V a = d < 0.0f ? -d : d;
            const V tent = 1.0f - a > 0.0f ? 1.0f - a : 0.0f;
            o += tent * (r0 + sh * dr);
            std::memcpy(out + t, &o, sizeof o);
        }
    }
}
#endif

}  // namespace

WideEdges::WideEdges(int width, int height, const std::vector<RetinexScale>& scales, float range)
    : m_width(width), m_height(height), m_factor(1), m_range(range), m_scales(scales)
{
    double least = 0;
    for (RetinexScale& s : m_scales) {
        s.sigma = std::min(s.sigma, kWidestSurround * std::max(width, height));
        least = least > 0 ? std::min(least, s.sigma) : s.sigma;
    }
    while (2 * m_factor <= kMaxDecimation && least / (2 * m_factor) >= kMinSigma &&
           std::min(width, height) / (2 * m_factor) >= kMinSide)
        m_factor *= 2;
}

void WideEdges::Prepare(const std::uint8_t* pixels, std::ptrdiff_t stride, const float logValue[256],
                        const std::vector<float>* blockMeans, int blockFactor)
{
    m_pixels = pixels;
    m_stride = stride;
    m_logValue = logValue;
    m_levels = 0;
    if (m_scales.empty())
        return;
    const int w = m_width, h = m_height, s = m_factor;
    const int dw = (w + s - 1) / s, dh = (h + s - 1) / s;
    const std::size_t m = static_cast<std::size_t>(dw) * dh;
    m_planeWidth = dw;
    m_planeHeight = dh;
    // Block means of the log luminance; blocks at the right and bottom edges
    // average the pixels they have.
    std::vector<float> mean(m);
    const int fw = blockFactor > 0 ? (w + blockFactor - 1) / blockFactor : 0;
    const int fh = blockFactor > 0 ? (h + blockFactor - 1) / blockFactor : 0;
    if (blockMeans && blockFactor > 0 && s % blockFactor == 0 &&
        blockMeans->size() == static_cast<std::size_t>(fw) * fh) {
        // From the finer blocks, each weighted by the pixels it has.
        const int r = s / blockFactor;
        auto pixelsIn = [](int index, int size, int full) { return std::min(full, (index + 1) * size) - index * size; };
        ParallelFor(0, dh, 8, [&](int j0, int j1) {
            for (int j = j0; j < j1; ++j)
                for (int i = 0; i < dw; ++i) {
                    float sum = 0, count = 0;
                    for (int fj = j * r; fj < std::min(fh, (j + 1) * r); ++fj)
                        for (int fi = i * r; fi < std::min(fw, (i + 1) * r); ++fi) {
                            const float c =
                                static_cast<float>(pixelsIn(fj, blockFactor, h) * pixelsIn(fi, blockFactor, w));
                            sum += c * (*blockMeans)[static_cast<std::size_t>(fj) * fw + fi];
                            count += c;
                        }
                    mean[static_cast<std::size_t>(j) * dw + i] = sum / count;
                }
        });
    } else {
        ParallelFor(0, dh, 4, [&](int j0, int j1) {
            std::vector<float> sum(dw);
            for (int j = j0; j < j1; ++j) {
                std::fill(sum.begin(), sum.end(), 0.0f);
                const int yEnd = std::min(h, (j + 1) * s);
                for (int y = j * s; y < yEnd; ++y) {
                    const std::uint8_t* px = pixels + y * stride;
                    for (int x = 0; x < w; ++x)
                        sum[x / s] += logValue[px[3 * x]] + logValue[px[3 * x + 1]] + logValue[px[3 * x + 2]];
                }
                const int rows = yEnd - j * s;
                for (int i = 0; i < dw; ++i) {
                    const int columns = std::min(w, (i + 1) * s) - i * s;
                    mean[static_cast<std::size_t>(j) * dw + i] = sum[i] / (3.0f * static_cast<float>(rows * columns));
                }
            }
        });
    }
    const auto [lo, hi] = std::minmax_element(mean.begin(), mean.end());
    const float lowest = *lo, span = *hi - *lo;
    // A picture without two sides to any edge needs no correction.
    if (!(span > m_range))
        return;
    m_levels = std::min(kMaxLevels, static_cast<int>(std::ceil(span / m_range)) + 1);
    m_lowest = lowest;
    m_step = span / static_cast<float>(m_levels - 1);
    m_correction = Bilateral(mean, m_range);
    // The band along moderate edges that the narrower range takes away
    // beyond the full one, at each sample's own level, the same for every
    // level.
    const LargeBuffer<float> narrower = Bilateral(mean, kNarrower * m_range);
    const std::vector<float> fullMeans = LevelMeans(mean, m_correction), narrowerMeans = LevelMeans(mean, narrower);
    std::vector<float> band(m), place(m);
    for (std::size_t i = 0; i < m; ++i) {
        int k;
        float t;
        BetweenLevels(mean[i], k, t);
        auto at = [&](int q) {
            return (narrower.Data()[m * q + i] - narrowerMeans[q]) - (m_correction.Data()[m * q + i] - fullMeans[q]);
        };
        band[i] = (1.0f - t) * at(k) + t * at(k + 1);
        place[i] = static_cast<float>(k) + t;
    }
    m_band.clear();
    m_place.clear();
    if (m_ownLevelBand > 0) {
        m_band = std::move(band);
        m_place = std::move(place);
    } else {
        for (int k = 0; k < m_levels; ++k) {
            float* c = m_correction.Data() + m * k;
            for (std::size_t i = 0; i < m; ++i)
                c[i] += band[i];
        }
    }
    DecimatedInterpolation(w, dw, s, m_column, m_columnShare);
    DecimatedInterpolation(h, dh, s, m_row, m_rowShare);
}

LargeBuffer<float> WideEdges::Bilateral(const std::vector<float>& mean, float range) const
{
    const int s = m_factor, dw = m_planeWidth, dh = m_planeHeight;
    const std::size_t m = mean.size();
    LargeBuffer<float> planes(m * m_levels);
    std::fill(planes.Data(), planes.Data() + m * m_levels, 0.0f);
    std::vector<float> value(m), plain(m);
    for (std::size_t i = 0; i < m; ++i)
        value[i] = std::exp(mean[i]);
    const float spread = 1.0f / (2.0f * range * range);
    for (const RetinexScale& scale : m_scales) {
        // The box averaging has spread the plane already.
        const double sigma = scale.sigma;
        const double boxSpread = (static_cast<double>(s) * s - 1.0) / 12.0;
        const double onPlane = std::sqrt(std::max(sigma * sigma - boxSpread, 0.25 * s * s)) / s;
        const RecursiveGaussian blur(s > 1 ? onPlane : sigma);
        plain = value;
        blur.Blur(plain.data(), dw, dh, dw);
        const float share = static_cast<float>(scale.weight);
        // The levels side by side, each on one thread: the plane is small,
        // and blurred on all cores its rows and columns were too few to
        // keep them busy.
        ParallelFor(0, m_levels, 1, [&](int k0, int k1) {
            std::vector<float> weighted(m), weight(m);
            for (int k = k0; k < k1; ++k) {
                const float level = m_lowest + m_step * static_cast<float>(k);
                for (std::size_t i = 0; i < m; ++i) {
                    const float d = mean[i] - level;
                    weight[i] = std::exp(-d * d * spread);
                    weighted[i] = weight[i] * value[i];
                }
                blur.BlurHere(weighted.data(), dw, dh, dw);
                blur.BlurHere(weight.data(), dw, dh, dw);
                float* c = planes.Data() + m * k;
                for (std::size_t i = 0; i < m; ++i) {
                    const float g = std::max(plain[i], 1e-6f);
                    const float b =
                        (std::max(weighted[i], 0.0f) + kPresence * g) / (std::max(weight[i], 0.0f) + kPresence);
                    c[i] += share * std::log(b / g);
                }
            }
        });
    }
    return planes;
}

void WideEdges::BetweenLevels(float logLuma, int& k, float& t) const
{
    const float u = std::clamp((logLuma - m_lowest) / m_step, 0.0f, static_cast<float>(m_levels - 1));
    k = std::min(static_cast<int>(u), m_levels - 2);
    t = u - static_cast<float>(k);
}

std::vector<float> WideEdges::LevelMeans(const std::vector<float>& mean, const LargeBuffer<float>& planes) const
{
    const std::size_t m = mean.size();
    const int levels = m_levels;
    std::vector<double> sum(levels, 0.0), weight(levels, 0.0);
    for (std::size_t i = 0; i < m; ++i) {
        int k;
        float t;
        BetweenLevels(mean[i], k, t);
        sum[k] += (1.0f - t) * planes.Data()[m * k + i];
        weight[k] += 1.0f - t;
        sum[k + 1] += t * planes.Data()[m * (k + 1) + i];
        weight[k + 1] += t;
    }
    std::vector<float> means(levels, 0.0f);
    std::vector<int> enough;
    for (int k = 0; k < levels; ++k)
        if (weight[k] >= kFewSamples * static_cast<double>(m)) {
            means[k] = static_cast<float>(sum[k] / weight[k]);
            enough.push_back(k);
        }
    if (enough.empty())
        return means;
    // Levels with few samples: from the nearest levels with enough, between
    // them linearly.
    for (int k = 0, next = 0; k < levels; ++k) {
        while (next + 1 < static_cast<int>(enough.size()) && enough[next] < k)
            ++next;
        const int b = enough[next];
        if (b == k)
            continue;
        const int a = next > 0 ? enough[next - 1] : -1;
        if (b < k || a < 0)
            means[k] = means[b];
        else
            means[k] = means[a] + (means[b] - means[a]) * static_cast<float>(k - a) / static_cast<float>(b - a);
    }
    return means;
}

void WideEdges::AddBand(int y, float* out, const float* at) const
{
    if (m_band.empty())
        return;
    const int w = m_width, dw = m_planeWidth;
    const float f = m_rowShare[y];
    const std::size_t top = static_cast<std::size_t>(m_row[y]) * dw;
    const std::size_t bottom = f > 0 ? top + dw : top;
    const float* band = m_band.data();
    const float* place = m_place.data();
    const float perOwn = m_step / (kBandOwn * m_range), share = m_ownLevelBand;
    auto near = [&](float u, std::size_t s) {
        const float d = (u - place[s]) * perOwn, d2 = d * d, d4 = d2 * d2;
        return band[s] * (1.0f - share * d4 * d4 / (1.0f + d4 * d4));
    };
    for (int x = 0; x < w; ++x) {
        const std::size_t i = static_cast<std::size_t>(m_column[x]);
        const std::size_t next = std::min<std::size_t>(i + 1, dw - 1);
        const float g = m_columnShare[x], u = at[x];
        const float topLeft = near(u, top + i), bottomLeft = near(u, bottom + i);
        const float upper = topLeft + g * (near(u, top + next) - topLeft);
        const float lower = bottomLeft + g * (near(u, bottom + next) - bottomLeft);
        out[x] += upper + f * (lower - upper);
    }
}

LUMENADE_WIDE_VECTORS void WideEdges::Row(int y, float* out, RowScratch& scratch, const float* luma) const
{
    const int w = m_width;
    if (m_levels == 0) {
        std::fill(out, out + w, 0.0f);
        return;
    }
    const int dw = m_planeWidth, levels = m_levels, factor = m_factor;
    const std::size_t m = static_cast<std::size_t>(dw) * m_planeHeight;
    scratch.levels.resize(static_cast<std::size_t>(levels) * dw);
    scratch.at.resize(w);
    // The levels' rows, mixed between the two sample rows around y.
    const float f = m_rowShare[y];
    const std::size_t top = static_cast<std::size_t>(m_row[y]) * dw;
    const std::size_t bottom = f > 0 ? top + dw : top;
    for (int k = 0; k < levels; ++k) {
        const float* c = m_correction.Data() + m * k;
        float* r = scratch.levels.data() + static_cast<std::size_t>(k) * dw;
        for (int i = 0; i < dw; ++i)
            r[i] = c[top + i] + f * (c[bottom + i] - c[top + i]);
    }
    // Each pixel's place among the levels, 0 .. levels - 1.
    const float* logValue = m_logValue;
    const std::uint8_t* px = m_pixels + y * m_stride;
    const float perStep = 1.0f / m_step, last = static_cast<float>(levels - 1);
    float* at = scratch.at.data();
    scratch.below.resize(w);
    int* below = scratch.below.data();
    if (luma) {
        for (int x = 0; x < w; ++x) {
            const float u = (luma[x] - m_lowest) * perStep;
            at[x] = u < 0.0f ? 0.0f : (u > last ? last : u);
        }
    } else {
        for (int x = 0; x < w; ++x) {
            const float l = (logValue[px[3 * x]] + logValue[px[3 * x + 1]] + logValue[px[3 * x + 2]]) * (1.0f / 3.0f);
            const float u = (l - m_lowest) * perStep;
            at[x] = u < 0.0f ? 0.0f : (u > last ? last : u);
        }
    }
    for (int x = 0; x < w; ++x)
        below[x] = static_cast<int>(at[x]);
    std::fill(out, out + w, 0.0f);
    // Each level adds its value times a tent of width one around it. Between
    // two samples' centres the shares repeat with the factor; the ends go by
    // the tables.
    auto byTable = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            const int i = m_column[x];
            const int next = std::min(i + 1, dw - 1);
            const float g = m_columnShare[x];
            for (int k = 0; k < levels; ++k) {
                const float* r = scratch.levels.data() + static_cast<std::size_t>(k) * dw;
                const float d = at[x] - static_cast<float>(k);
                const float tent = std::max(0.0f, 1.0f - std::abs(d));
                out[x] += tent * (r[i] + g * (r[next] - r[i]));
            }
        }
    };
    if (factor < 2 || dw < 2) {
        byTable(0, w);
        AddBand(y, out, at);
        return;
    }
    const int begin = factor / 2, end = std::min(w, factor * (dw - 1) + factor / 2);
    byTable(0, begin);
    float share[kMaxDecimation];
    for (int t = 0; t < factor; ++t)
        share[t] = (t + 0.5f) / static_cast<float>(factor);
#ifdef LUMENADE_FLOATS8
    const bool wide = WideVectors(), wider = WiderVectors();
#endif
    for (int j = 0, x = begin; x < end; ++j, x += factor) {
        const int stop = std::min(factor, end - x);
        // Only the levels next to the block's pixels add anything: mostly
        // two, more only where the block holds an edge.
        int least = below[x], most = below[x];
        for (int t = 1; t < stop; ++t) {
            least = std::min(least, below[x + t]);
            most = std::max(most, below[x + t]);
        }
#ifdef LUMENADE_FLOATS8
        // Whole blocks of eight or sixteen pixels and more as vector
        // operations, the same as those below.
        if (stop == factor && ((wider && factor % 16 == 0) || (wide && factor % 8 == 0))) {
            if (wider && factor % 16 == 0)
                BlockByVectors<Floats16>(scratch.levels.data(), dw, j, least, most, levels, factor, share, at + x,
                                         out + x);
            else
                BlockByVectors<Floats8>(scratch.levels.data(), dw, j, least, most, levels, factor, share, at + x,
                                        out + x);
            continue;
        }
#endif
        if (least == most && least + 1 < levels) {
            // All between the same two levels: a blend of the two.
            const float* r = scratch.levels.data() + static_cast<std::size_t>(least) * dw;
            const float* q = r + dw;
            const float r0 = r[j], dr = r[j + 1] - r[j], q0 = q[j], dq = q[j + 1] - q[j];
            const float level = static_cast<float>(least);
            for (int t = 0; t < stop; ++t) {
                const float a = r0 + share[t] * dr, b = q0 + share[t] * dq;
                out[x + t] = a + (at[x + t] - level) * (b - a);
            }
            continue;
        }
        const int first = least, after = std::min(levels, most + 2);
        for (int k = first; k < after; ++k) {
            const float* r = scratch.levels.data() + static_cast<std::size_t>(k) * dw;
            const float r0 = r[j], dr = r[j + 1] - r[j], level = static_cast<float>(k);
            for (int t = 0; t < stop; ++t) {
                const float d = at[x + t] - level;
                const float a = d < 0.0f ? -d : d;
                const float tent = 1.0f - a > 0.0f ? 1.0f - a : 0.0f;
                out[x + t] += tent * (r0 + share[t] * dr);
            }
        }
    }
    byTable(end, w);
    AddBand(y, out, at);
}

}  // namespace lumenade::retinex
