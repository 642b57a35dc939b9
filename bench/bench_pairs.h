// Two ways of doing the same work timed in alternating pairs (A B, B A,
// A B, ...), so that a machine growing busier or quieter during the run, or
// a cache warmed by the run before, moves both alike; the figure is the
// median of the pairs' ratios A / B.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct PairedFigures
{
    double medianA = 0;      // seconds (or whatever unit the runs return)
    double medianB = 0;
    double medianRatio = 0;  // median of A / B over the pairs
};

/// Runs a and b once each per pair, pairs times, the first of each pair
/// taking turns; each returns the time it took.
inline PairedFigures MeasurePairs(int pairs, const std::function<double()>& a,
                                  const std::function<double()>& b)
{
    std::vector<double> as, bs, ratios;
    for (int i = 0; i < pairs; ++i) {
        double ta, tb;
        if (i % 2 == 0) {
            ta = a();
            tb = b();
        } else {
            tb = b();
            ta = a();
        }
        as.push_back(ta);
        bs.push_back(tb);
        ratios.push_back(tb > 0 ? ta / tb : 0);
    }
    return {Median(as), Median(bs), Median(ratios)};
}

}  // namespace bench
