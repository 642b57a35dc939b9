// An edge-aware surround of the log luminance.
//
// For each scale, on a plane box-averaged by a power of two: the Gaussian
// means of the log luminance I and of I^2, in each window the coefficients
// a = var / (var + epsilon) and b = mean (1 - a), and the Gaussian means of
// those; at full resolution the surround is a I + b with a and b interpolated
// bilinearly. The coefficients vary smoothly, so the small planes lose next
// to nothing, while I itself keeps the picture's edges sharp.
#include "retinex/guided_surround.h"

#include "retinex/fast_math.h"
#include "retinex/parallel.h"
#include "retinex/plane_interpolation.h"
#include "retinex/recursive_gaussian.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumenade::retinex {

namespace {

// Fewest samples per sigma on a decimated plane, and the largest decimation.
constexpr double kMinSigma = 2.5;
constexpr int kMaxDecimation = 16;
// Fewest samples across the smaller side of a decimated plane.
constexpr int kMinSide = 8;
// Steps of the table of the noise's variance by a window's mean log.
constexpr int kNoiseSteps = 1024;

// The whole steps of AddInterpolated's middle part for a factor known when
// compiling, so that the loop over a step becomes vector operations; always
// inlined, so that it is compiled for its callers' vectors.
template <int kFactor>
inline __attribute__((always_inline)) void AddSteps(const float* a, const float* b, int steps, const float* share,
                                                    float* sa, float* sb)
{
#ifdef LUMENADE_FLOATS8
    const bool wide = WideVectors();
#endif
    for (int j = 0; j < steps; ++j) {
        const float a0 = a[j], da = a[j + 1] - a[j], b0 = b[j], db = b[j + 1] - b[j];
        float* pa = sa + j * kFactor;
        float* pb = sb + j * kFactor;
#ifdef LUMENADE_FLOATS8
        if constexpr (kFactor % 8 == 0) {
            if (wide) {
                for (int t = 0; t < kFactor; t += 8) {
                    Floats8 va, vb, sh;
                    std::memcpy(&va, pa + t, sizeof va);
                    std::memcpy(&vb, pb + t, sizeof vb);
                    std::memcpy(&sh, share + t, sizeof sh);
                    va += a0 + sh * da;
                    vb += b0 + sh * db;
                    std::memcpy(pa + t, &va, sizeof va);
                    std::memcpy(pb + t, &vb, sizeof vb);
                }
                continue;
            }
        }
#endif
        for (int t = 0; t < kFactor; ++t) {
            pa[t] += a0 + share[t] * da;
            pb[t] += b0 + share[t] * db;
        }
    }
}

// The log luminance of a row of pixels, the mean of their channels'
// logValue, by table: the bytes apart first, then the look-ups in a loop
// that vectorises (with the bytes' three-apart loads in the same loop the
// look-ups were taken one at a time).
LUMENADE_WIDE_VECTORS void LogLumaRow(const std::uint8_t* __restrict px, int count,
                                      const float* __restrict logValue, float* __restrict out)
{
    int v[3][kSplitStretch];
    for (int x0 = 0; x0 < count; x0 += kSplitStretch) {
        const int n = std::min(kSplitStretch, count - x0);
        SplitChannels(px + 3 * x0, n, v);
        for (int x = 0; x < n; ++x)
            out[x0 + x] = (logValue[v[0][x]] + logValue[v[1][x]] + logValue[v[2][x]]) * (1.0f / 3.0f);
    }
}

// The edge each window's coefficient is measured against: epsilon, shrunk
// above brightFrom (when `bright`) and held to the noise's variance at the
// window's mean (when `noiseVariance` is given).
struct Edges {
    float epsilon, logBrightFrom;
    bool bright;
    const float* noiseVariance;
    float noiseFrom, noisePerLog;
};

// The windows' coefficients over `count` samples, from the means of I (in
// bm) and I^2 (in aq): a into aq, b into bm. The choices made once for the
// loops, and the noise table's look-ups in a loop of their own, so that the
// loops vectorise (with either inside they did not).
template <bool kBright, bool kNoisy>
inline __attribute__((always_inline)) void CoefficientsOf(float* __restrict bm, float* __restrict aq,
                                                          std::size_t count, const Edges& edges)
{
    const float epsilon = edges.epsilon, logBrightFrom = edges.logBrightFrom;
    const float* __restrict noiseVariance = edges.noiseVariance;
    const float noiseFrom = edges.noiseFrom, noisePerLog = edges.noisePerLog;
    constexpr std::size_t kStretch = 256;
    float windowEpsilon[kStretch], noise[kStretch];
    int step[kStretch];
    for (std::size_t i0 = 0; i0 < count; i0 += kStretch) {
        const std::size_t n = std::min(kStretch, count - i0);
        float* __restrict m = bm + i0;
        float* __restrict q = aq + i0;
        // Above brightFrom the edge shrinks as the square of brightFrom over
        // the window's level (epsilon, its square, as the fourth power),
        // worked out in the log: a call of std::exp here cost a twentieth of
        // the whole run.
        for (std::size_t i = 0; i < n; ++i) {
            float e = epsilon;
            if (kBright)
                e *= FastExp(std::min(0.0f, 4.0f * (logBrightFrom - m[i])));
            windowEpsilon[i] = e;
        }
        if (kNoisy) {
            for (std::size_t i = 0; i < n; ++i)
                step[i] = std::clamp(static_cast<int>((m[i] - noiseFrom) * noisePerLog + 0.5f), 0, kNoiseSteps - 1);
            for (std::size_t i = 0; i < n; ++i)
                noise[i] = noiseVariance[step[i]];
            for (std::size_t i = 0; i < n; ++i)
                windowEpsilon[i] = std::max(windowEpsilon[i], noise[i]);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const float variance = std::max(q[i] - m[i] * m[i], 0.0f);
            const float a = variance / (variance + windowEpsilon[i]);
            q[i] = a;
            m[i] = m[i] * (1.0f - a);
        }
    }
}

LUMENADE_WIDE_VECTORS void Coefficients(float* bm, float* aq, std::size_t count, const Edges& edges)
{
    const bool noisy = edges.noiseVariance != nullptr;
    if (edges.bright && noisy)
        CoefficientsOf<true, true>(bm, aq, count, edges);
    else if (edges.bright)
        CoefficientsOf<true, false>(bm, aq, count, edges);
    else if (noisy)
        CoefficientsOf<false, true>(bm, aq, count, edges);
    else
        CoefficientsOf<false, false>(bm, aq, count, edges);
}

// Adds the samples a and b of a plane decimated by `factor`, interpolated
// along a full row of `full` pixels, to sa and sb. Between the first and
// the last sample's centre the shares repeat with the factor, so that part
// needs no look-ups; the ends go by `at`.
template <typename Lookup>
void AddInterpolated(const float* a, const float* b, int count, int factor, const Lookup& at, int full, float* sa,
                     float* sb)
{
    auto byTable = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            const int i = at.column[x];
            const int next = std::min(i + 1, count - 1);
            const float g = at.columnShare[x];
            sa[x] += a[i] + g * (a[next] - a[i]);
            sb[x] += b[i] + g * (b[next] - b[i]);
        }
    };
    if (factor < 2 || count < 2) {
        byTable(0, full);
        return;
    }
    // Pixel factor * j + factor / 2 + t lies (t + 0.5) / factor of the way
    // from sample j to sample j + 1.
    const int begin = factor / 2, end = std::min(full, factor * (count - 1) + factor / 2);
    byTable(0, begin);
    float share[kMaxDecimation];
    for (int t = 0; t < factor; ++t)
        share[t] = (t + 0.5f) / static_cast<float>(factor);
    // Whole steps by the compiled factors, the rest sample by sample.
    int steps = (end - begin) / factor;
    switch (factor) {
    case 2: AddSteps<2>(a, b, steps, share, sa + begin, sb + begin); break;
    case 4: AddSteps<4>(a, b, steps, share, sa + begin, sb + begin); break;
    case 8: AddSteps<8>(a, b, steps, share, sa + begin, sb + begin); break;
    case 16: AddSteps<16>(a, b, steps, share, sa + begin, sb + begin); break;
    default: steps = 0; break;
    }
    for (int j = steps, x = begin + steps * factor; x < end; ++j) {
        const float a0 = a[j], da = a[j + 1] - a[j], b0 = b[j], db = b[j + 1] - b[j];
        const int stop = std::min(factor, end - x);
        for (int t = 0; t < stop; ++t, ++x) {
            sa[x] += a0 + share[t] * da;
            sb[x] += b0 + share[t] * db;
        }
    }
    byTable(end, full);
}

}  // namespace

GuidedSurround::GuidedSurround(int width, int height, const std::vector<RetinexScale>& scales, float edge,
                               float brightFrom)
    : m_width(width), m_height(height), m_epsilon(edge * edge), m_brightFrom(brightFrom), m_scales(scales)
{
}

void GuidedSurround::SetNoise(const float noise[256], float times)
{
    m_noise.assign(noise, noise + 256);
    m_noiseTimes = times;
}

int GuidedSurround::DecimationOf(double sigma, int width, int height)
{
    int factor = 1;
    while (2 * factor <= kMaxDecimation && sigma / (2 * factor) >= kMinSigma &&
           std::min(width, height) / (2 * factor) >= kMinSide)
        factor *= 2;
    return factor;
}

void GuidedSurround::Compute(const std::uint8_t* pixels, std::ptrdiff_t stride, const float logValue[256],
                             float* out)
{
    Prepare(pixels, stride, logValue);
    ParallelFor(0, m_height, 16, [&](int y0, int y1) {
        RowScratch scratch;
        for (int y = y0; y < y1; ++y)
            Row(y, out + static_cast<std::ptrdiff_t>(y) * m_width, scratch);
    });
}

void GuidedSurround::Prepare(const std::uint8_t* pixels, std::ptrdiff_t stride, const float logValue[256])
{
    const int w = m_width, h = m_height;
    m_pixels = pixels;
    m_stride = stride;
    m_logValue = logValue;
    m_planes.clear();
    m_lookups.clear();
    m_blockMeans.clear();
    m_blockFactor = 0;
    // The noise in the log at each level is the noise in steps times the
    // log's slope there; tabled by the log itself, which is what a window's
    // mean is, read at the nearest step.
    m_noiseVariance.clear();
    if (!m_noise.empty() && m_noiseTimes > 0 && logValue[255] > logValue[0]) {
        m_noiseFrom = logValue[0];
        m_noisePerLog = static_cast<float>(kNoiseSteps - 1) / (logValue[255] - logValue[0]);
        m_noiseVariance.resize(kNoiseSteps);
        int v = 0;
        for (int t = 0; t < kNoiseSteps; ++t) {
            const float at = m_noiseFrom + static_cast<float>(t) / m_noisePerLog;
            while (v < 254 && logValue[v + 1] < at)
                ++v;
            const float slope = logValue[v + 1] - logValue[v];
            const float share = slope > 0 ? std::clamp((at - logValue[v]) / slope, 0.0f, 1.0f) : 0.0f;
            const float steps = m_noise[v] + share * (m_noise[v + 1] - m_noise[v]);
            const float inLog = m_noiseTimes * steps * slope;
            m_noiseVariance[t] = inLog * inLog;
        }
    }
    if (m_scales.empty())
        return;
    std::vector<Plane>& planes = m_planes;
    int finest = kMaxDecimation;
    for (const RetinexScale& scale : m_scales) {
        const int s = DecimationOf(scale.sigma, w, h);
        const int dw = (w + s - 1) / s, dh = (h + s - 1) / s;
        const std::size_t m = static_cast<std::size_t>(dw) * dh;
        planes.push_back({s, dw, dh, LargeBuffer<float>(m), LargeBuffer<float>(m)});
        finest = std::min(finest, s);
    }
    // Block means of I and I^2 on the finest plane, in one pass over the
    // picture; blocks at the right and bottom edges average the pixels they
    // have. The coarser planes, whose factors are multiples of it, are
    // averaged from it.
    const int fw = (w + finest - 1) / finest, fh = (h + finest - 1) / finest;
    int shift = 0;
    while ((1 << shift) < finest)
        ++shift;
    Plane* same = nullptr;
    for (Plane& plane : planes)
        if (plane.factor == finest)
            same = &plane;
    float* pm = same->mean.Data();
    float* pq = same->square.Data();
    auto blockRows = [&](int j) { return std::min(h, (j + 1) * finest) - j * finest; };
    auto blockColumns = [&](int i) { return std::min(w, (i + 1) * finest) - i * finest; };
    ParallelFor(0, fh, 8, [&](int j0, int j1) LUMENADE_WIDE_VECTORS {
        std::vector<float> si(fw), sq(fw), v(w);
        for (int j = j0; j < j1; ++j) {
            std::fill(si.begin(), si.end(), 0.0f);
            std::fill(sq.begin(), sq.end(), 0.0f);
            const int yEnd = std::min(h, (j + 1) * finest);
            for (int y = j * finest; y < yEnd; ++y) {
                LogLumaRow(pixels + y * stride, w, logValue, v.data());
                // Each block's pixels are added from left to right, the
                // q-th of every block in one vectorised loop.
                for (int q = 0; q < finest; ++q) {
                    const int blocks = (w - q + finest - 1) / finest;
                    for (int i = 0; i < blocks; ++i) {
                        const float value = v[(i << shift) + q];
                        si[i] += value;
                        sq[i] += value * value;
                    }
                }
            }
            const int rows = yEnd - j * finest;
            for (int i = 0; i < fw; ++i) {
                const float norm = 1.0f / static_cast<float>(rows * blockColumns(i));
                pm[static_cast<std::size_t>(j) * fw + i] = si[i] * norm;
                pq[static_cast<std::size_t>(j) * fw + i] = sq[i] * norm;
            }
        }
    });
    for (Plane& plane : planes) {
        if (&plane == same || plane.factor == finest) {
            if (&plane != same) {
                std::copy(pm, pm + plane.mean.Size(), plane.mean.Data());
                std::copy(pq, pq + plane.square.Size(), plane.square.Data());
            }
            continue;
        }
        const int r = plane.factor / finest, dw = plane.width;
        float* cm = plane.mean.Data();
        float* cq = plane.square.Data();
        ParallelFor(0, plane.height, 8, [&](int j0, int j1) {
            for (int j = j0; j < j1; ++j)
                for (int i = 0; i < dw; ++i) {
                    float sm = 0, sq = 0, count = 0;
                    for (int fj = j * r; fj < std::min(fh, (j + 1) * r); ++fj)
                        for (int fi = i * r; fi < std::min(fw, (i + 1) * r); ++fi) {
                            const float c = static_cast<float>(blockRows(fj) * blockColumns(fi));
                            sm += c * pm[static_cast<std::size_t>(fj) * fw + fi];
                            sq += c * pq[static_cast<std::size_t>(fj) * fw + fi];
                            count += c;
                        }
                    cm[static_cast<std::size_t>(j) * dw + i] = sm / count;
                    cq[static_cast<std::size_t>(j) * dw + i] = sq / count;
                }
        });
    }
    // The block means of the coarsest plane, for others to build on.
    const Plane* coarsest = &planes.front();
    for (const Plane& plane : planes)
        if (plane.factor > coarsest->factor)
            coarsest = &plane;
    m_blockMeans.assign(coarsest->mean.Data(), coarsest->mean.Data() + coarsest->mean.Size());
    m_blockFactor = coarsest->factor;
    // On each plane: the window means, the coefficients, their means.
    const float epsilon = m_epsilon;
    const float brightFrom = m_brightFrom;
    const float logBrightFrom = brightFrom > 0 ? std::log(brightFrom) : 0.0f;
    const bool noisy = !m_noiseVariance.empty();
    const float* noiseVariance = m_noiseVariance.data();
    const float noiseFrom = m_noiseFrom, noisePerLog = m_noisePerLog;
    for (std::size_t k = 0; k < planes.size(); ++k) {
        Plane& plane = planes[k];
        const int s = plane.factor, dw = plane.width, dh = plane.height;
        const double sigma = m_scales[k].sigma;
        float* bm = plane.mean.Data();
        float* aq = plane.square.Data();
        // The box averaging has spread the plane already.
        const double spread = (static_cast<double>(s) * s - 1.0) / 12.0;
        const double onPlane = std::sqrt(std::max(sigma * sigma - spread, 0.25 * s * s)) / s;
        const RecursiveGaussian blur(s > 1 ? onPlane : sigma);
        blur.Blur(bm, dw, dh, dw);
        blur.Blur(aq, dw, dh, dw);
        // The coefficients a row at a time, each row blurred along at once
        // while it is at hand, then the columns: one pass over the planes
        // fewer than the coefficients first and a blur after.
        const Edges edges{epsilon, logBrightFrom, brightFrom > 0,
                          noisy ? noiseVariance : nullptr, noiseFrom, noisePerLog};
        ParallelFor(0, dh, 32, [&](int j0, int j1) {
            const std::size_t first = static_cast<std::size_t>(j0) * dw;
            Coefficients(bm + first, aq + first, static_cast<std::size_t>(j1 - j0) * dw, edges);
            blur.FilterRows(bm, dw, dw, j0, j1);
            blur.FilterRows(aq, dw, dw, j0, j1);
        });
        blur.BlurColumns(bm, dw, dh, dw);
        blur.BlurColumns(aq, dw, dh, dw);
    }

    // Where the full-resolution pixels fall between each plane's samples.
    m_lookups.resize(planes.size());
    for (std::size_t k = 0; k < planes.size(); ++k) {
        DecimatedInterpolation(w, planes[k].width, planes[k].factor, m_lookups[k].column, m_lookups[k].columnShare);
        DecimatedInterpolation(h, planes[k].height, planes[k].factor, m_lookups[k].row, m_lookups[k].rowShare);
    }
}

// At full resolution: the weighted sums of the scales' interpolated
// coefficients, applied to the pixel.
LUMENADE_WIDE_VECTORS __attribute__((flatten)) void GuidedSurround::Row(int y, float* out, RowScratch& scratch,
                                                                          const float* luma) const
{
    const int w = m_width;
    const std::vector<Plane>& planes = m_planes;
    if (planes.empty()) {
        std::fill(out, out + w, 0.0f);
        return;
    }
    std::vector<std::vector<float>>& ra = scratch.a;
    std::vector<std::vector<float>>& rb = scratch.b;
    std::vector<float>& sa = scratch.sa;
    std::vector<float>& sb = scratch.sb;
    // Sized on first use; a scratch used with another surround is sized anew.
    ra.resize(planes.size());
    rb.resize(planes.size());
    for (std::size_t k = 0; k < planes.size(); ++k) {
        ra[k].resize(planes[k].width);
        rb[k].resize(planes[k].width);
    }
    sa.resize(w);
    sb.resize(w);
    for (std::size_t k = 0; k < planes.size(); ++k) {
        const Plane& plane = planes[k];
        const Lookup& at = m_lookups[k];
        const int dw = plane.width;
        const float* pa = plane.square.Data();
        const float* pb = plane.mean.Data();
        const float f = at.rowShare[y];
        const std::size_t top = static_cast<std::size_t>(at.row[y]) * dw;
        const std::size_t bottom = f > 0 ? top + dw : top;
        const float weight = static_cast<float>(m_scales[k].weight);
        float* a = ra[k].data();
        float* b = rb[k].data();
        for (int i = 0; i < dw; ++i) {
            a[i] = weight * (pa[top + i] + f * (pa[bottom + i] - pa[top + i]));
            b[i] = weight * (pb[top + i] + f * (pb[bottom + i] - pb[top + i]));
        }
        if (k == 0) {
            std::fill(sa.begin(), sa.end(), 0.0f);
            std::fill(sb.begin(), sb.end(), 0.0f);
        }
        AddInterpolated(a, b, dw, plane.factor, at, w, sa.data(), sb.data());
    }
    // The pixels' log luminance by table first, unless given, then the rest
    // in a loop that vectorises.
    if (!luma) {
        const float* logValue = m_logValue;
        const std::uint8_t* px = m_pixels + y * m_stride;
        scratch.luma.resize(w);
        float* own = scratch.luma.data();
        for (int x = 0; x < w; ++x)
            own[x] = (logValue[px[3 * x]] + logValue[px[3 * x + 1]] + logValue[px[3 * x + 2]]) * (1.0f / 3.0f);
        luma = own;
    }
    for (int x = 0; x < w; ++x)
        out[x] = sa[x] * luma[x] + sb[x];
}

}  // namespace lumenade::retinex
