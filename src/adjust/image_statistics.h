// Per-band figures of an 8-bit RGB picture (largest, smallest, mean,
// standard deviation, zero pixels) and its black and white pixel counts,
// computed in one pass over the pixels.
#pragma once

#include <cstddef>

namespace lumenade {

struct ImageStatistics
{
    int pixelCount = 0;
    int max[3] = {0, 0, 0};        ///< per band (red, green, blue) the largest value
    int min[3] = {255, 255, 255};  ///< per band the smallest value
    double mean[3] = {0.0, 0.0, 0.0};
    double stdDev[3] = {0.0, 0.0, 0.0};  ///< population standard deviation
    int zeroCount[3] = {0, 0, 0};        ///< pixels whose value in the band is 0
    int blackCount = 0;                  ///< pixels with all three bands 0
    int whiteCount = 0;                  ///< pixels with all three bands 255

    /// Percentage of pixels that are 0 in a band; 0 for a picture without
    /// pixels.
    double ZeroPercent(int band) const
    {
        return pixelCount > 0 ? zeroCount[band] * 100.0 / pixelCount : 0.0;
    }
};

/// The figures of width x height pixels of three bytes each (red, green,
/// blue), rows one after another. Large pictures are split over a few
/// threads, each reading its own part once; parts > 0 asks for that many
/// parts whatever the size (at most one per pixel). Without pixels the mean
/// and standard deviation are 0, the largest values 0 and the smallest 255.
ImageStatistics ComputeImageStatistics(const unsigned char* rgb, int width, int height,
                                       unsigned parts = 0);

}  // namespace lumenade
