// Stage 10 of the Retinex engine: sharpening, levels and gamma.
#include "retinex/engine_finish.h"

#include "retinex/large_buffer.h"
#include "retinex/recursive_gaussian.h"

#include <cmath>
#include <vector>

namespace lumenade::retinex::engine {

// Unsharp masking in three passes that must run in this order: the luminance plane, a horizontal
// 5-tap blur of it into `blurred`, then a vertical 5-tap blur of `blurred` that is differenced
// against the luminance and written back. The vertical pass reads rows y-2..y+2 of `blurred`,
// which other workers wrote, so it cannot start until the horizontal pass is done.
void Sharpen(RgbImage& image, double amount)
{
    const int w = image.width, h = image.height;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(w) * h;
    const float gain = static_cast<float>(std::min(amount, kMaxSharpen));
    // One allocation of 2n floats: the first n are the luminance plane and the next n are the
    // horizontally blurred plane.
    LargeBuffer<float> planes(static_cast<std::size_t>(2 * n));
    float* luma = planes.Data();
    float* blurred = planes.Data() + n;
    ParallelFor(0, h, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* row = image.pixels + y * image.stride;
            float* l = luma + static_cast<std::ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x)
                l[x] = EyeSum(row + 3 * x);
        }
    });
    // Horizontal pass into `blurred`, then vertical pass on the fly.
    ParallelFor(0, h, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float* l = luma + static_cast<std::ptrdiff_t>(y) * w;
            float* b = blurred + static_cast<std::ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                float s = 0;
                // Indices past either edge are clamped, so the edge pixel is repeated instead of
                // reading outside the row.
                for (int k = -2; k <= 2; ++k)
                    s += kBinomial5[k + 2] * l[std::clamp(x + k, 0, w - 1)];
                b[x] = s;
            }
        }
    });
    ParallelFor(0, h, 32, [&](int y0, int y1) {
        // One column buffer per chunk of rows, cleared for each row before the five rows are
        // summed into it.
        std::vector<float> column(static_cast<std::size_t>(w));
        for (int y = y0; y < y1; ++y) {
            std::fill(column.begin(), column.end(), 0.0f);
            for (int k = -2; k <= 2; ++k) {
                const float* b = blurred + static_cast<std::ptrdiff_t>(std::clamp(y + k, 0, h - 1)) * w;
                for (int x = 0; x < w; ++x)
                    column[x] += kBinomial5[k + 2] * b[x];
            }
            // The luminance plane still holds the values from before this pass, so overwriting
            // `row` below does not change later pixels' differences.
            const float* l = luma + static_cast<std::ptrdiff_t>(y) * w;
            std::uint8_t* row = image.pixels + y * image.stride;
            for (int x = 0; x < w; ++x) {
                // One boost for all three channels, so a neutral pixel stays neutral. For example,
                // luminance 100 against a blur of 90 at gain 0.5 gives +5, so a channel of 200
                // becomes 205.
                const float boost = gain * (l[x] - column[x]);
                for (int c = 0; c < 3; ++c) {
                    float v = row[3 * x + c] + boost;
                    // Clamping and then adding 0.5 before truncating rounds to the nearest value:
                    // 254.6 becomes 255.1, which stores as 255.
                    row[3 * x + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
                }
            }
        }
    });
}

// Two planes are reused through the guided filter. First they hold L and L², and after blurring
// they hold the window means E[L] and E[L²]. Next they are overwritten with b and a, and blurred
// again into the windows' mean b and mean a.
void SmoothTexture(RgbImage& image, float amount)
{
    const int w = image.width, h = image.height;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(w) * h;
    LargeBuffer<float> planes(static_cast<std::size_t>(2 * n));
    float* mean = planes.Data();
    float* square = planes.Data() + n;
    ParallelFor(0, h, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* row = image.pixels + y * image.stride;
            float* m = mean + static_cast<std::ptrdiff_t>(y) * w;
            float* s = square + static_cast<std::ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                m[x] = EyeSum(row + 3 * x);
                s[x] = m[x] * m[x];
            }
        }
    });
    // The guided filter of the luminance L by itself: in each window
    // a = var / (var + levels^2) and b = mean (1 - a), and the result the
    // windows' mean a times L plus their mean b. Flat texture gives a near 0
    // (the window's mean), an edge a near 1 (the pixel itself).
    const RecursiveGaussian window(kSmoothSigma);
    // Each Blur works in place, with a row stride of w floats.
    window.Blur(mean, w, h, w);
    window.Blur(square, w, h, w);
    const float levels2 = kSmoothLevels * kSmoothLevels;
    ParallelFor(0, h, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            float* m = mean + static_cast<std::ptrdiff_t>(y) * w;
            float* s = square + static_cast<std::ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                // Float rounding can make E[L²] − E[L]² slightly negative, so it is held at 0.
                const float var = std::max(s[x] - m[x] * m[x], 0.0f);
                // Variance equal to levels² gives a = 0.5, and flat regions give a near 0.
                const float a = var / (var + levels2);
                // From here `square` holds a and `mean` holds b, which is why the final pass reads
                // them under those names.
                s[x] = a;
                m[x] *= 1.0f - a;
            }
        }
    });
    window.Blur(mean, w, h, w);
    window.Blur(square, w, h, w);
    ParallelFor(0, h, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* row = image.pixels + y * image.stride;
            const float* b = mean + static_cast<std::ptrdiff_t>(y) * w;
            const float* a = square + static_cast<std::ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const float l = EyeSum(row + 3 * x);
                // The step moves L toward the filtered value by `amount`. With L = 120, a = 0.2
                // and b = 80, the filtered value is 104, so amount 0.5 gives a step of −8.
                const float step = amount * (a[x] * l + b[x] - l);
                for (int c = 0; c < 3; ++c) {
                    const float v = row[3 * x + c] + step;
                    row[3 * x + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
                }
            }
        }
    });
}

void LevelsAndGamma(RgbImage& image, bool autoLevels, double gamma)
{
    using ChannelHistograms = std::array<Histogram256, 3>;
    std::array<std::array<std::uint8_t, 256>, 3> table;
    // Zero-initialised and filled only when autoLevels is set, since the fixed 0..255 range needs
    // no counts.
    ChannelHistograms hist{};
    if (autoLevels) {
        // Each worker counts into its own histograms, and the second callback adds them into
        // `hist`.
        ParallelGather<ChannelHistograms>(
            0, image.height, 64,
            [&](int y0, int y1, ChannelHistograms& local) {
                for (int y = y0; y < y1; ++y) {
                    const std::uint8_t* row = image.pixels + y * image.stride;
                    for (int x = 0; x < image.width; ++x)
                        for (int c = 0; c < 3; ++c)
                            ++local[c][row[3 * x + c]];
                }
            },
            [&](const ChannelHistograms& local) {
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < 256; ++i)
                        hist[c][i] += local[c][i];
            });
    }
    for (int c = 0; c < 3; ++c) {
        double lo = 0, hi = 255;
        if (autoLevels) {
            lo = std::floor(Percentile(hist[c], kLevelsClip));
            hi = std::ceil(Percentile(hist[c], 1.0 - kLevelsClip)) - 1;
            // A channel whose clipped range is narrower than kLevelsNarrowest keeps the full
            // 0..255 range instead of being stretched. This also keeps hi − lo away from zero in
            // the division below.
            if (hi - lo < kLevelsNarrowest) {
                lo = 0;
                hi = 255;
            }
        }
        for (int v = 0; v < 256; ++v) {
            // With lo = 10 and hi = 245, v = 10 maps to 0, v = 245 maps to 1, and v = 127.5 maps
            // to 0.5. Values outside the range are clamped.
            double t = std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
            // With gamma 2.2, t = 0.5 becomes about 0.73 and stores as 186. Gamma 1 leaves t
            // unchanged.
            t = std::pow(t, 1.0 / gamma);
            table[c][v] = static_cast<std::uint8_t>(std::lround(255.0 * t));
        }
    }
    // Each byte is replaced through its own channel's table, in a single pass over the picture.
    ParallelFor(0, image.height, 64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* row = image.pixels + y * image.stride;
            for (int x = 0; x < image.width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = table[c][row[3 * x + c]];
        }
    });
}

}  // namespace lumenade::retinex::engine
