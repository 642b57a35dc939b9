// The logarithmic bar heights of the histogram control.
#include <gtest/gtest.h>

#include "controls/histogram_scale.h"

namespace {

// Bar height is the count's logarithm divided by the largest logarithm, times the height,
// truncated. For example, ln 2 / ln 100 ≈ 0.1505, and × 150 ≈ 22.6 gives 22; ln 7 / ln 100 ≈
// 0.4225, and × 150 ≈ 63.4 gives 63.
TEST(HistogramScale, BarsScaleByTheRatioOfLogarithms)
{
    int counts[kHistogramBins] = {};
    counts[0] = 1;
    counts[10] = 2;
    counts[20] = 7;
    counts[255] = 100;
    const auto bars = HistogramBarHeights(MakeHistogramLogCounts(counts), 150);
    EXPECT_EQ(bars[0], 0);     // one pixel: logarithm 0
    EXPECT_EQ(bars[10], 22);
    EXPECT_EQ(bars[20], 63);
    EXPECT_EQ(bars[255], 150);  // the tallest fills the height
    EXPECT_EQ(bars[5], 0);      // empty
}

// With all counts at 1, every logarithm is 0, so the largest is 0 too. The bins are not empty, but
// every bar is still 0.
TEST(HistogramScale, EmptyBinsAndSinglePixelsDrawNothing)
{
    int counts[kHistogramBins] = {};
    const HistogramLogCounts none = MakeHistogramLogCounts(counts);
    EXPECT_TRUE(IsEmptyHistogramBin(none[0]));
    for (int bar : HistogramBarHeights(none, 150))
        ASSERT_EQ(bar, 0);

    for (int& count : counts)
        count = 1;
    const HistogramLogCounts ones = MakeHistogramLogCounts(counts);
    EXPECT_FALSE(IsEmptyHistogramBin(ones[7]));
    for (int bar : HistogramBarHeights(ones, 150))
        ASSERT_EQ(bar, 0);
}

}  // namespace
