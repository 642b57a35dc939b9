// Small generated pictures and measures for the Retinex tests.
#pragma once

#include "retinex/retinex_engine.h"

#include <cstdint>
#include <vector>

namespace retinex_test {

/// An owned 8-bit RGB picture.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    lumenade::retinex::RgbImage View()
    {
        return {width, height, pixels.data(), static_cast<std::ptrdiff_t>(3) * width};
    }
    const std::uint8_t* At(int x, int y) const { return &pixels[3 * (static_cast<std::size_t>(y) * width + x)]; }
};

/// A dim scene: a dark room (left) with a brighter window (right), shapes,
/// fine texture and mild noise. Channel values are `level` times the base
/// scene plus `floor`, times the per-channel tint.
Picture MakeScene(int width, int height, double level, double floor, const double tint[3]);

/// The same scene in plain grey (R = G = B).
Picture MakeGreyScene(int width, int height, double level, double floor);

/// Mean and standard deviation of luminance (0.299 R + 0.587 G + 0.114 B).
void LumaStats(const Picture& p, double& mean, double& deviation);

/// Standard deviation of luminance minus its 5x5 box mean: fine contrast.
double LocalContrast(const Picture& p);

/// Share of pixels with at least one channel at 0 or 255 while another is not.
double ClippedCastShare(const Picture& p);

/// Mean of a channel.
double ChannelMean(const Picture& p, int channel);

/// CIELAB of an sRGB colour given as 8-bit channel values (fractions
/// allowed, for means).
struct Lab {
    double l, a, b;
    double Chroma() const;
    double Hue() const;  ///< degrees
};
Lab LabOf(double r, double g, double b);

/// The lightness L* below which `share` of the pixels lie.
double LightnessPercentile(const Picture& p, double share);

/// Luminance (0.299 R + 0.587 G + 0.114 B) of a pixel.
double LumaAt(const Picture& p, int x, int y);

}  // namespace retinex_test
