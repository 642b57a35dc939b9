// The logarithmic scale of the histogram control: natural logarithms of the
// bin counts and the bar heights they give in a client area of some height.
// Display-free.
#pragma once

#include <array>

constexpr int kHistogramBins = 256;

using HistogramLogCounts = std::array<double, kHistogramBins>;

/// The natural logarithm of each count; an empty bin (no pixels) has no
/// logarithm and holds minus infinity, which IsEmptyHistogramBin tells.
HistogramLogCounts MakeHistogramLogCounts(const int counts[kHistogramBins]);

bool IsEmptyHistogramBin(double logCount);

/// The bar of every bin, in pixels, for a client area of the given height:
/// the tallest bin fills the height and the others are scaled by the ratio
/// of the logarithms, truncated. A bin of one pixel and an empty bin have no
/// bar, and no bin has one when none holds more than one pixel.
std::array<int, kHistogramBins> HistogramBarHeights(const HistogramLogCounts& logCounts,
                                                     int height);
