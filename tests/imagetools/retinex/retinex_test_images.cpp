// Small generated pictures and measures for the Retinex tests.
#include "retinex_test_images.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace retinex_test {

namespace {

// The scene's brightness at (x, y), 0..1 before scaling.
double SceneValue(int x, int y, int w, int h, std::mt19937& noise)
{
    // u and v are fractions of the width and height, so the layout keeps the same shape at any
    // size.
    const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
    // Later regions override earlier ones: the cupboard wins over the window and the lamp, the
    // lamp over the window.
    double value = 0.15 + 0.1 * v;                          // dim room
    if (u > 0.65 && v < 0.6)
        value = 0.85;                                       // window
    const double dx = u - 0.35, dy = v - 0.55;
    if (dx * dx + dy * dy < 0.02)
        value = 0.3;                                        // a lamp shade
    if (u > 0.1 && u < 0.2 && v > 0.2)
        value = 0.05;                                       // a dark cupboard
    // The texture scales the value by up to 25 percent either way before the jitter and the clamp
    // to 0..1.
    value *= 1.0 + 0.25 * std::sin(x * 0.9) * std::sin(y * 0.7);  // texture
    std::uniform_real_distribution<double> jitter(-0.01, 0.01);
    return std::clamp(value + jitter(noise), 0.0, 1.0);
}

double Luma(const std::uint8_t* px)
{
    return 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
}

}  // namespace

Picture MakeScene(int width, int height, double level, double floor, const double tint[3])
{
    Picture p{width, height, std::vector<std::uint8_t>(3 * static_cast<std::size_t>(width) * height)};
    // A fixed seed gives the same noise on every call, so equal arguments always yield identical
    // pixels.
    std::mt19937 noise(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double s = SceneValue(x, y, width, height, noise);
            std::uint8_t* px = &p.pixels[3 * (static_cast<std::size_t>(y) * width + x)];
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<std::uint8_t>(std::clamp(std::lround((floor + level * s) * tint[c]), 0L, 255L));
        }
    return p;
}

Picture MakeGreyScene(int width, int height, double level, double floor)
{
    const double neutral[3] = {1, 1, 1};
    return MakeScene(width, height, level, floor, neutral);
}

void LumaStats(const Picture& p, double& mean, double& deviation)
{
    double s = 0, s2 = 0;
    const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
    for (std::size_t i = 0; i < n; ++i) {
        const double l = Luma(&p.pixels[3 * i]);
        s += l;
        s2 += l * l;
    }
    mean = s / n;
    // The variance is the mean square minus the squared mean; the clamp at zero keeps rounding
    // from making it negative for flat pictures.
    deviation = std::sqrt(std::max(0.0, s2 / n - mean * mean));
}

double LocalContrast(const Picture& p)
{
    double s = 0, s2 = 0;
    std::size_t n = 0;
    // A border of two pixels is skipped so the 5 by 5 box around each pixel stays inside the
    // picture.
    for (int y = 2; y < p.height - 2; ++y)
        for (int x = 2; x < p.width - 2; ++x) {
            double box = 0;
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i)
                    box += Luma(p.At(x + i, y + j));
            const double d = Luma(p.At(x, y)) - box / 25;
            s += d;
            s2 += d * d;
            ++n;
        }
    const double mean = s / n;
    return std::sqrt(std::max(0.0, s2 / n - mean * mean));
}

double ClippedCastShare(const Picture& p)
{
    const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
    std::size_t clipped = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* px = &p.pixels[3 * i];
        // A pixel counts when some channel is at 0 or 255 and the channels are not all equal:
        // (255, 200, 10) counts, pure white or black does not.
        const bool anyEnd = std::any_of(px, px + 3, [](std::uint8_t v) { return v == 0 || v == 255; });
        const bool allSame = px[0] == px[1] && px[1] == px[2];
        if (anyEnd && !allSame)
            ++clipped;
    }
    return static_cast<double>(clipped) / n;
}

double ChannelMean(const Picture& p, int channel)
{
    double s = 0;
    const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
    for (std::size_t i = 0; i < n; ++i)
        s += p.pixels[3 * i + channel];
    return s / n;
}

double Lab::Chroma() const
{
    return std::hypot(a, b);
}

double Lab::Hue() const
{
    // atan2 gives radians in -pi..pi, and acos(-1) is pi, so the hue falls in -180..180 degrees.
    return std::atan2(b, a) * 180.0 / std::acos(-1.0);
}

Lab LabOf(double r, double g, double b)
{
    auto linear = [](double v) {
        const double c = v / 255.0;
        // Standard sRGB decoding: small values are linear, the rest follow the 2.4 power curve.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double lr = linear(r), lg = linear(g), lb = linear(b);
    // X and Z are divided by the D65 white point's values, so white gives 1 in all three and Lab
    // (100, 0, 0).
    const double x = (0.4124 * lr + 0.3576 * lg + 0.1805 * lb) / 0.95047;
    const double y = 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
    const double z = (0.0193 * lr + 0.1192 * lg + 0.9505 * lb) / 1.08883;
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double LightnessPercentile(const Picture& p, double share)
{
    std::vector<double> l;
    const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
    for (std::size_t i = 0; i < n; ++i)
        l.push_back(LabOf(p.pixels[3 * i], p.pixels[3 * i + 1], p.pixels[3 * i + 2]).l);
    // k is share times the count, truncated and capped at the last index: with 100 pixels, share
    // 0.25 picks the 26th smallest, and share 1 the largest.
    const std::size_t k = std::min(n - 1, static_cast<std::size_t>(share * n));
    // nth_element puts the k-th smallest value in place without sorting the rest.
    std::nth_element(l.begin(), l.begin() + k, l.end());
    return l[k];
}

double LumaAt(const Picture& p, int x, int y)
{
    return Luma(p.At(x, y));
}

}  // namespace retinex_test
