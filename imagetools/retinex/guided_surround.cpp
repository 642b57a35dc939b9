// An edge-aware surround of the log luminance.
//
// For each scale, on a plane box-averaged by a power of two: the Gaussian
// means of the log luminance I and of I^2, in each window the coefficients
// a = var / (var + epsilon) and b = mean (1 - a), and the Gaussian means of
// those; at full resolution the surround is a I + b with a and b interpolated
// bilinearly. The coefficients vary smoothly, so the small planes lose next
// to nothing, while I itself keeps the picture's edges sharp.
#include "retinex/guided_surround.h"

#include "retinex/parallel.h"
#include "retinex/recursive_gaussian.h"

#include <algorithm>
#include <cmath>

namespace lumenade::retinex {

namespace {

// Fewest samples per sigma on a decimated plane, and the largest decimation.
constexpr double kMinSigma = 2.5;
constexpr int kMaxDecimation = 16;
// Fewest samples across the smaller side of a decimated plane.
constexpr int kMinSide = 8;

// Where each of `full` positions falls between the `count` samples of a
// plane decimated by `factor`: the sample at or before it and the share of
// the next one (sample j stands for the block centred on factor * j +
// (factor - 1) / 2).
void Interpolation(int full, int count, int factor, std::vector<int>& index, std::vector<float>& share)
{
    index.resize(full);
    share.resize(full);
    for (int x = 0; x < full; ++x) {
        const double u = (x + 0.5) / factor - 0.5;
        const int j = std::clamp(static_cast<int>(std::floor(u)), 0, count - 1);
        index[x] = j;
        share[x] = j + 1 < count ? static_cast<float>(std::clamp(u - j, 0.0, 1.0)) : 0.0f;
    }
}

}  // namespace

GuidedSurround::GuidedSurround(int width, int height, const std::vector<RetinexScale>& scales, float edge)
    : width_(width), height_(height), epsilon_(edge * edge), scales_(scales)
{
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
                             float* out) const
{
    const int w = width_, h = height_;
    auto logLuma = [&](const std::uint8_t* px) {
        return (logValue[px[0]] + logValue[px[1]] + logValue[px[2]]) * (1.0f / 3.0f);
    };
    bool first = true;
    for (const RetinexScale& scale : scales_) {
        const int s = DecimationOf(scale.sigma, w, h);
        const int dw = (w + s - 1) / s, dh = (h + s - 1) / s;
        const std::size_t m = static_cast<std::size_t>(dw) * dh;
        LargeBuffer<float> mean(m), square(m);
        float* pm = mean.Data();
        float* pq = square.Data();
        // Block means of I and I^2; blocks at the right and bottom edges
        // average the pixels they have.
        ParallelFor(0, dh, 8, [&](int j0, int j1) {
            std::vector<float> si(dw), sq(dw);
            for (int j = j0; j < j1; ++j) {
                std::fill(si.begin(), si.end(), 0.0f);
                std::fill(sq.begin(), sq.end(), 0.0f);
                const int yEnd = std::min(h, (j + 1) * s);
                for (int y = j * s; y < yEnd; ++y) {
                    const std::uint8_t* row = pixels + y * stride;
                    for (int x = 0; x < w; ++x) {
                        const float v = logLuma(row + 3 * x);
                        si[x / s] += v;
                        sq[x / s] += v * v;
                    }
                }
                const int rows = yEnd - j * s;
                for (int i = 0; i < dw; ++i) {
                    const int columns = std::min(w, (i + 1) * s) - i * s;
                    const float norm = 1.0f / static_cast<float>(rows * columns);
                    pm[static_cast<std::size_t>(j) * dw + i] = si[i] * norm;
                    pq[static_cast<std::size_t>(j) * dw + i] = sq[i] * norm;
                }
            }
        });
        // The box averaging has spread the plane already.
        const double spread = (static_cast<double>(s) * s - 1.0) / 12.0;
        const double onPlane = std::sqrt(std::max(scale.sigma * scale.sigma - spread, 0.25 * s * s)) / s;
        const RecursiveGaussian blur(s > 1 ? onPlane : scale.sigma);
        blur.Blur(pm, dw, dh, dw);
        blur.Blur(pq, dw, dh, dw);
        // The coefficients: a into `square`, b into `mean`.
        const float epsilon = epsilon_;
        ParallelFor(0, dh, 32, [&](int j0, int j1) {
            for (std::size_t i = static_cast<std::size_t>(j0) * dw; i < static_cast<std::size_t>(j1) * dw; ++i) {
                const float variance = std::max(pq[i] - pm[i] * pm[i], 0.0f);
                const float a = variance / (variance + epsilon);
                pq[i] = a;
                pm[i] = pm[i] * (1.0f - a);
            }
        });
        blur.Blur(pm, dw, dh, dw);
        blur.Blur(pq, dw, dh, dw);

        std::vector<int> column, row;
        std::vector<float> columnShare, rowShare;
        Interpolation(w, dw, s, column, columnShare);
        Interpolation(h, dh, s, row, rowShare);
        const float weight = static_cast<float>(scale.weight);
        const bool assign = first;
        first = false;
        ParallelFor(0, h, 16, [&](int y0, int y1) {
            std::vector<float> ra(dw), rb(dw);
            for (int y = y0; y < y1; ++y) {
                const float f = rowShare[y];
                const std::size_t top = static_cast<std::size_t>(row[y]) * dw;
                const std::size_t bottom = f > 0 ? top + dw : top;
                for (int i = 0; i < dw; ++i) {
                    ra[i] = pq[top + i] + f * (pq[bottom + i] - pq[top + i]);
                    rb[i] = pm[top + i] + f * (pm[bottom + i] - pm[top + i]);
                }
                const std::uint8_t* px = pixels + y * stride;
                float* o = out + static_cast<std::ptrdiff_t>(y) * w;
                for (int x = 0; x < w; ++x) {
                    const int i = column[x];
                    const float g = columnShare[x];
                    const int next = g > 0 ? i + 1 : i;
                    const float a = ra[i] + g * (ra[next] - ra[i]);
                    const float b = rb[i] + g * (rb[next] - rb[i]);
                    const float q = weight * (a * logLuma(px + 3 * x) + b);
                    o[x] = assign ? q : o[x] + q;
                }
            }
        });
    }
    if (first)
        std::fill(out, out + static_cast<std::ptrdiff_t>(w) * h, 0.0f);
}

}  // namespace lumenade::retinex
