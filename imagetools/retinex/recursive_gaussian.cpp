// Gaussian blur by a third-order recursive filter.
#include "retinex/recursive_gaussian.h"

#include "retinex/fast_math.h"
#include "retinex/parallel.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <type_traits>
#include <vector>

namespace lumenade::retinex {

namespace {

// Above this sigma the recursion runs in double precision.
constexpr double kWideSigma = 24.0;
// Rows filtered together, as the lanes of one vector, or of two: each step
// of the recursion waits on the one before, so two vectors of rows go twice
// as fast as one. Rows per task of the horizontal pass.
constexpr int kLanes = 16;
constexpr int kRowChunk = 32;
// Columns per task of the vertical pass.
constexpr int kColumnChunk = 128;

}  // namespace

RecursiveGaussian::RecursiveGaussian(double sigma)
    : m_sigma(sigma), m_identity(!(sigma >= 0.5)), m_wide(sigma > kWideSigma),
      m_b(1), m_a1(0), m_a2(0), m_a3(0), m_tail{}
{
    if (m_identity)
        return;
    // The poles of Young and van Vliet's third-order filter for sigma 2,
    // taken to the power 1/k with k chosen so that the forward-backward
    // filter has exactly the variance sigma^2 (as Getreuer does; the
    // published closed form for k drifts by several per cent).
    const std::complex<double> base1(1.41650, 1.00829);
    const double base3 = 1.86543;
    auto poles = [&](double k, std::complex<double>& d1, double& d3) {
        d1 = std::polar(std::pow(std::abs(base1), 1.0 / k), std::arg(base1) / k);
        d3 = std::pow(base3, 1.0 / k);
    };
    auto variance = [&](double k) {
        std::complex<double> d1;
        double d3;
        poles(k, d1, d3);
        // Each causal pole d adds d / (d - 1)^2; the backward pass doubles it.
        double v = 2.0 * (d1 / ((d1 - 1.0) * (d1 - 1.0))).real() + d3 / ((d3 - 1.0) * (d3 - 1.0));
        return 2.0 * v;
    };
    double lo = 0.05, hi = 4.0 * sigma + 4.0;
    for (int i = 0; i < 200; ++i) {
        double mid = 0.5 * (lo + hi);
        (variance(mid) < sigma * sigma ? lo : hi) = mid;
    }
    std::complex<double> d1;
    double d3;
    poles(0.5 * (lo + hi), d1, d3);
    // 1 / ((1 - z/d1)(1 - z/conj(d1))(1 - z/d3)) as the normalised recursion
    //   w[n] = b x[n] + a1 w[n-1] + a2 w[n-2] + a3 w[n-3].
    const std::complex<double> p1 = 1.0 / d1;
    const double p3 = 1.0 / d3, pp = std::norm(p1), ps = 2.0 * p1.real();
    m_a1 = ps + p3;
    m_a2 = -(pp + ps * p3);
    m_a3 = pp * p3;
    m_b = 1.0 - (m_a1 + m_a2 + m_a3);

    // The start of the backward pass. Past the last sample the input stays at
    // its last value u, so the forward output relaxes towards u from its last
    // three values, and the backward output past the end is a linear function
    // of those three deviations. Find that function by running the two
    // recursions over the decaying tail once for each unit deviation.
    const int length = static_cast<int>(std::max(256.0, 40.0 * sigma)) + 3;
    std::vector<double> fwd(length), bwd(length + 3);
    for (int j = 0; j < 3; ++j) {
        // fwd[0..2] hold w[N-3], w[N-2], w[N-1] minus u.
        fwd.assign(length, 0.0);
        fwd[2 - j] = 1.0;
        for (int n = 3; n < length; ++n)
            fwd[n] = m_a1 * fwd[n - 1] + m_a2 * fwd[n - 2] + m_a3 * fwd[n - 3];
        bwd.assign(length + 3, 0.0);
        for (int n = length - 1; n >= 3; --n)
            bwd[n] = m_b * fwd[n] + m_a1 * bwd[n + 1] + m_a2 * bwd[n + 2] + m_a3 * bwd[n + 3];
        // bwd[3], bwd[4], bwd[5] are y[N], y[N+1], y[N+2] minus u.
        for (int m = 0; m < 3; ++m)
            m_tail[m][j] = bwd[3 + m];
    }
}

void RecursiveGaussian::Blur(float* plane, int width, int height, std::ptrdiff_t stride) const
{
    if (m_identity || width <= 0 || height <= 0)
        return;
    ParallelFor(0, height, kRowChunk, [&](int y0, int y1) { FilterRows(plane, width, stride, y0, y1); });
    BlurColumns(plane, width, height, stride);
}

void RecursiveGaussian::BlurColumns(float* plane, int width, int height, std::ptrdiff_t stride) const
{
    if (m_identity || width <= 0 || height <= 0)
        return;
    ParallelFor(0, width, kColumnChunk, [&](int x0, int x1) { FilterColumns(plane, height, stride, x0, x1); });
}

void RecursiveGaussian::BlurHere(float* plane, int width, int height, std::ptrdiff_t stride) const
{
    if (m_identity || width <= 0 || height <= 0)
        return;
    // In Blur's chunks, so that the result is Blur's to the bit.
    for (int y0 = 0; y0 < height; y0 += kRowChunk)
        FilterRows(plane, width, stride, y0, std::min(height, y0 + kRowChunk));
    for (int x0 = 0; x0 < width; x0 += kColumnChunk)
        FilterColumns(plane, height, stride, x0, std::min(width, x0 + kColumnChunk));
}

// The filters proper are inlined into these, compiled for wide vectors too.
LUMENADE_WIDE_VECTORS __attribute__((flatten)) void RecursiveGaussian::FilterRows(float* plane, int width, std::ptrdiff_t stride, int y0, int y1) const
{
    if (m_identity || width <= 0)
        return;
    Rows(plane, stride, 1, 1.0f, 0.0f, plane, stride, 1.0f, width, y0, y1);
}

LUMENADE_WIDE_VECTORS __attribute__((flatten)) void RecursiveGaussian::FilterColumns(float* plane, int height, std::ptrdiff_t stride, int x0, int x1) const
{
    if (m_identity || height <= 0)
        return;
    Columns(plane, height, stride, 1.0f, x0, x1);
}

void RecursiveGaussian::BlurInto(const std::uint8_t* src, int step, std::ptrdiff_t srcStride, float add, int width,
                                 int height, std::uint16_t* dst, std::ptrdiff_t dstStride, float scale) const
{
    if (width <= 0 || height <= 0)
        return;
    if (m_identity) {
        ParallelFor(0, height, kRowChunk, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < width; ++x) {
                    const float v = (src[y * srcStride + x * step] + add) * scale + 0.5f;
                    dst[y * dstStride + x] = static_cast<std::uint16_t>(std::clamp(v, 0.0f, 65535.0f));
                }
        });
        return;
    }
    ParallelFor(0, height, kRowChunk, [&](int y0, int y1) LUMENADE_WIDE_VECTORS __attribute__((flatten)) {
        Rows(src, srcStride, step, 1.0f, add, dst, dstStride, scale, width, y0, y1);
    });
    ParallelFor(0, width, kColumnChunk, [&](int x0, int x1) LUMENADE_WIDE_VECTORS __attribute__((flatten)) {
        Columns(dst, height, dstStride, scale, x0, x1); });
}

template <typename In, typename Out>
void RecursiveGaussian::Rows(const In* src, std::ptrdiff_t srcStride, int srcStep, float inScale, float inAdd,
                             Out* dst, std::ptrdiff_t dstStride, float outScale, int width, int y0, int y1) const
{
    if (m_wide)
        RowsImpl<double>(src, srcStride, srcStep, inScale, inAdd, dst, dstStride, outScale, width, y0, y1);
    else
        RowsImpl<float>(src, srcStride, srcStep, inScale, inAdd, dst, dstStride, outScale, width, y0, y1);
}

template <typename S>
void RecursiveGaussian::Columns(S* plane, int height, std::ptrdiff_t stride, float scale, int x0, int x1) const
{
    if (m_wide)
        ColumnsImpl<double>(plane, height, stride, scale, x0, x1);
    else
        ColumnsImpl<float>(plane, height, stride, scale, x0, x1);
}

namespace {

// Storing a filtered value: floats as they are, 16-bit codes scaled, rounded
// and held to their range.
template <typename T>
inline void Put(float* p, T v, T)
{
    *p = static_cast<float>(v);
}
template <typename T>
inline void Put(std::uint16_t* p, T v, T scale)
{
    const T s = v * scale + T(0.5);
    *p = static_cast<std::uint16_t>(s < T(0) ? T(0) : (s > T(65535) ? T(65535) : s));
}
// Reading a value back: floats as they are, 16-bit codes over their scale.
template <typename T>
inline T Get(const float* p, T)
{
    return static_cast<T>(*p);
}
template <typename T>
inline T Get(const std::uint16_t* p, T inverse)
{
    return static_cast<T>(*p) * inverse;
}

}  // namespace

// Turns the last three forward outputs w[N-1], w[N-2], w[N-3] (in n1, n2,
// n3) into the backward state y[N], y[N+1], y[N+2] past the last sample u.
template <typename T>
inline void StartBackward(const double (&tail)[3][3], T u, T& n1, T& n2, T& n3)
{
    const T e0 = n1 - u, e1 = n2 - u, e2 = n3 - u;
    n1 = u + static_cast<T>(tail[0][0]) * e0 + static_cast<T>(tail[0][1]) * e1 + static_cast<T>(tail[0][2]) * e2;
    n2 = u + static_cast<T>(tail[1][0]) * e0 + static_cast<T>(tail[1][1]) * e1 + static_cast<T>(tail[1][2]) * e2;
    n3 = u + static_cast<T>(tail[2][0]) * e0 + static_cast<T>(tail[2][1]) * e1 + static_cast<T>(tail[2][2]) * e2;
}

#ifdef LUMENADE_FLOATS8
namespace {

// One pass of the recursion over a buffer of kLanes floats per sample, from
// sample `from` in steps of `step`, as operations on vectors V of floats,
// the same as the plain loop in RowsImpl; the state p1 (nearest) to p3 is
// read first and written back after. Always inlined, so that it is compiled
// for its caller's vectors.
template <typename V>
inline __attribute__((always_inline)) void SweepByVectors(float* buf, int width, int from, int step, float b,
                                                          float a1, float a2, float a3, float* p1, float* p2,
                                                          float* p3)
{
    constexpr int kPerVector = sizeof(V) / sizeof(float), kVectors = kLanes / kPerVector;
    static_assert(kVectors * kPerVector == kLanes);
    V q1[kVectors], q2[kVectors], q3[kVectors];
    std::memcpy(q1, p1, sizeof q1);
    std::memcpy(q2, p2, sizeof q2);
    std::memcpy(q3, p3, sizeof q3);
    for (int k = 0, x = from; k < width; ++k, x += step) {
        float* v = buf + static_cast<std::size_t>(x) * kLanes;
        V in[kVectors];
        std::memcpy(in, v, sizeof in);
        for (int n = 0; n < kVectors; ++n) {
            const V w = b * in[n] + a1 * q1[n] + a2 * q2[n] + a3 * q3[n];
            q3[n] = q2[n];
            q2[n] = q1[n];
            q1[n] = w;
            std::memcpy(v + n * kPerVector, &w, sizeof w);
        }
    }
    std::memcpy(p1, q1, sizeof q1);
    std::memcpy(p2, q2, sizeof q2);
    std::memcpy(p3, q3, sizeof q3);
}

}  // namespace
#endif

// Rows go kLanes at a time through a transposed buffer, so that the recursion
// along x works on contiguous vectors of one sample from each row.
template <typename T, typename In, typename Out>
void RecursiveGaussian::RowsImpl(const In* src, std::ptrdiff_t srcStride, int srcStep, float inScale, float inAdd,
                                 Out* dst, std::ptrdiff_t dstStride, float outScale, int width, int y0,
                                 int y1) const
{
    const T b = static_cast<T>(m_b), a1 = static_cast<T>(m_a1), a2 = static_cast<T>(m_a2),
            a3 = static_cast<T>(m_a3);
    std::vector<T> buf(static_cast<std::size_t>(width) * kLanes);
    T p1[kLanes], p2[kLanes], p3[kLanes], u[kLanes];
    // One pass over the buffer from x = from in steps of step, with the
    // recursion state in p1 (nearest) to p3.
    auto sweep = [&](int from, int step) {
#ifdef LUMENADE_FLOATS8
        // Float lanes as one vector value of sixteen, or two of eight,
        // whose state stays in registers.
        if constexpr (std::is_same_v<T, float> && kLanes == 16) {
            if (WiderVectors()) {
                SweepByVectors<Floats16>(buf.data(), width, from, step, b, a1, a2, a3, p1, p2, p3);
                return;
            }
            if (WideVectors()) {
                SweepByVectors<Floats8>(buf.data(), width, from, step, b, a1, a2, a3, p1, p2, p3);
                return;
            }
        }
#endif
        for (int k = 0, x = from; k < width; ++k, x += step) {
            T* v = &buf[static_cast<std::size_t>(x) * kLanes];
            for (int r = 0; r < kLanes; ++r) {
                T w = b * v[r] + a1 * p1[r] + a2 * p2[r] + a3 * p3[r];
                p3[r] = p2[r];
                p2[r] = p1[r];
                p1[r] = w;
                v[r] = w;
            }
        }
    };
    for (int y = y0; y < y1; y += kLanes) {
        const int rows = std::min(kLanes, y1 - y);
        // Into the buffer a column of the rows at a time, so that the buffer
        // is written in order and each row read in order.
        const In* lines[kLanes];
        for (int r = 0; r < kLanes; ++r)
            lines[r] = src + (y + std::min(r, rows - 1)) * srcStride;
        for (int x = 0; x < width; ++x) {
            T* v = &buf[static_cast<std::size_t>(x) * kLanes];
            for (int r = 0; r < kLanes; ++r)
                v[r] = static_cast<T>(static_cast<float>(lines[r][x * srcStep]) * inScale + inAdd);
        }
        const T* last = &buf[static_cast<std::size_t>(width - 1) * kLanes];
        for (int r = 0; r < kLanes; ++r) {
            p1[r] = p2[r] = p3[r] = buf[r];
            u[r] = last[r];
        }
        sweep(0, 1);
        for (int r = 0; r < kLanes; ++r)
            StartBackward(m_tail, u[r], p1[r], p2[r], p3[r]);
        sweep(width - 1, -1);
        const T scale = static_cast<T>(outScale);
        if (rows == kLanes) {
            Out* out[kLanes];
            for (int r = 0; r < kLanes; ++r)
                out[r] = dst + (y + r) * dstStride;
            for (int x = 0; x < width; ++x) {
                const T* v = &buf[static_cast<std::size_t>(x) * kLanes];
                for (int r = 0; r < kLanes; ++r)
                    Put(out[r] + x, v[r], scale);
            }
        } else {
            for (int r = 0; r < rows; ++r) {
                Out* line = dst + (y + r) * dstStride;
                for (int x = 0; x < width; ++x)
                    Put(line + x, buf[static_cast<std::size_t>(x) * kLanes + r], scale);
            }
        }
    }
}

// Columns advance a whole row segment per step, so the inner loops run along
// contiguous memory. The three previous outputs live in a ring of row buffers.
template <typename T, typename S>
void RecursiveGaussian::ColumnsImpl(S* plane, int height, std::ptrdiff_t stride, float scale, int x0, int x1) const
{
    const T b = static_cast<T>(m_b), a1 = static_cast<T>(m_a1), a2 = static_cast<T>(m_a2),
            a3 = static_cast<T>(m_a3);
    const T put = static_cast<T>(scale), get = static_cast<T>(1.0 / scale);
    for (int xs = x0; xs < x1; xs += kColumnChunk) {
        const int n = std::min(kColumnChunk, x1 - xs);
        T ring[3][kColumnChunk], u[kColumnChunk];
        T* p1 = ring[0];
        T* p2 = ring[1];
        T* p3 = ring[2];
        auto sweep = [&](int from, int step) {
            for (int k = 0, y = from; k < height; ++k, y += step) {
                S* row = plane + y * stride + xs;
                for (int i = 0; i < n; ++i) {
                    T w = b * Get(row + i, get) + a1 * p1[i] + a2 * p2[i] + a3 * p3[i];
                    p3[i] = w;
                    Put(row + i, w, put);
                }
                T* oldest = p3;
                p3 = p2;
                p2 = p1;
                p1 = oldest;
            }
        };
        const S* first = plane + xs;
        const S* last = plane + (height - 1) * stride + xs;
        for (int i = 0; i < n; ++i) {
            p1[i] = p2[i] = p3[i] = Get(first + i, get);
            u[i] = Get(last + i, get);
        }
        sweep(0, 1);
        for (int i = 0; i < n; ++i)
            StartBackward(m_tail, u[i], p1[i], p2[i], p3[i]);
        sweep(height - 1, -1);
    }
}

}  // namespace lumenade::retinex
