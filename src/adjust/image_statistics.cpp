// Per-band figures of an 8-bit RGB picture in one pass over its pixels.
#include "adjust/image_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "adjust/pixel_parts.h"

namespace lumenade {

namespace {

/// What one pass over a run of pixels collects: a histogram per band, from
/// which every per-band figure follows, and the black and white counts,
/// which need the three bands of a pixel together.
struct PartCounts
{
    std::uint64_t histogram[3][256] = {};
    std::uint64_t black = 0;
    std::uint64_t white = 0;
};

void CountPixels(const unsigned char* p, std::size_t pixels, PartCounts& counts)
{
    std::uint64_t black = 0;
    std::uint64_t white = 0;
    for (std::size_t i = 0; i < pixels; ++i, p += 3) {
        const unsigned r = p[0], g = p[1], b = p[2];
        ++counts.histogram[0][r];
        ++counts.histogram[1][g];
        ++counts.histogram[2][b];
        black += (r | g | b) == 0;
        white += (r & g & b) == 255;
    }
    counts.black += black;
    counts.white += white;
}

}  // namespace

ImageStatistics ComputeImageStatistics(const unsigned char* rgb, int width, int height,
                                       unsigned parts)
{
    ImageStatistics stats;
    if (!rgb || width <= 0 || height <= 0)
        return stats;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    stats.pixelCount = static_cast<int>(pixels);

    parts = PixelParts(pixels, parts);
    std::vector<PartCounts> counts(parts);
    RunParts(parts, [&](unsigned i) {
        const std::size_t first = PartBegin(pixels, i, parts);
        const std::size_t last = PartBegin(pixels, i + 1, parts);
        CountPixels(rgb + first * 3, last - first, counts[i]);
    });

    PartCounts total;
    for (const PartCounts& part : counts) {
        for (int band = 0; band < 3; ++band)
            for (int v = 0; v < 256; ++v)
                total.histogram[band][v] += part.histogram[band][v];
        total.black += part.black;
        total.white += part.white;
    }

    const double n = static_cast<double>(pixels);
    for (int band = 0; band < 3; ++band) {
        const std::uint64_t* h = total.histogram[band];
        // Integer sums are exact (at most 2^31 pixels of 255^2).
        std::uint64_t sum = 0;
        std::uint64_t sumOfSquares = 0;
        for (int v = 0; v < 256; ++v) {
            if (h[v] == 0)
                continue;
            stats.min[band] = std::min(stats.min[band], v);
            stats.max[band] = std::max(stats.max[band], v);
            sum += h[v] * static_cast<std::uint64_t>(v);
            sumOfSquares += h[v] * static_cast<std::uint64_t>(v * v);
        }
        stats.zeroCount[band] = static_cast<int>(h[0]);
        const double mean = static_cast<double>(sum) / n;
        const double variance = static_cast<double>(sumOfSquares) / n - mean * mean;
        stats.mean[band] = mean;
        stats.stdDev[band] = std::sqrt(std::max(variance, 0.0));
    }
    stats.blackCount = static_cast<int>(total.black);
    stats.whiteCount = static_cast<int>(total.white);
    return stats;
}

}  // namespace lumenade
