// The logarithmic scale of the histogram control.
#include "controls/histogram_scale.h"

#include <cmath>
#include <limits>

HistogramLogCounts MakeHistogramLogCounts(const int counts[kHistogramBins])
{
    HistogramLogCounts logs;
    for (int i = 0; i < kHistogramBins; ++i)
        logs[i] = counts[i] > 0 ? std::log(static_cast<double>(counts[i]))
                                : -std::numeric_limits<double>::infinity();
    return logs;
}

bool IsEmptyHistogramBin(double logCount)
{
    // Written as a negation so that NaN also counts as empty. Every real count of at least 1 has a
    // logarithm of at least 0.
    return !(logCount >= 0.0);
}

std::array<int, kHistogramBins> HistogramBarHeights(const HistogramLogCounts& logCounts,
                                                     int height)
{
    std::array<int, kHistogramBins> bars{};
    double largest = 0.0;
    for (double value : logCounts)
        if (!IsEmptyHistogramBin(value) && value > largest)
            largest = value;
    // largest stays 0 when no bin holds more than one pixel, and this return also keeps the next
    // line from dividing by zero.
    if (largest == 0.0 || height <= 0)
        return bars;
    const double scale = height / largest;
    for (int i = 0; i < kHistogramBins; ++i)
        if (!IsEmptyHistogramBin(logCounts[i]))
            bars[i] = static_cast<int>(scale * logCounts[i]);
    return bars;
}
