// The range and the marker choice of the colour slider.
#include <gtest/gtest.h>

#include "controls/colour_slider_layout.h"

namespace {

TEST(ColourSliderLayout, RangeIsTheUnionOfTheMarkersRanges)
{
    struct Case
    {
        std::vector<SliderRange> ranges;
        int from, to;
    };
    const Case cases[] = {
        {{{0, 255}, {0, 255}}, 0, 255},
        {{{0, 0}, {5, 9}}, 5, 9},          // an empty first range is replaced
        {{{5, 9}, {3, 3}, {0, 7}}, 0, 9},  // later empty ranges are skipped
        {{{10, 20}, {15, 40}}, 10, 40},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        const SliderRange range = ColourSliderRange(c.ranges);
        EXPECT_EQ(range.from, c.from);
        EXPECT_EQ(range.to, c.to);
    }
}

TEST(ColourSliderLayout, NearestMarker)
{
    EXPECT_EQ(NearestSliderMarker({10, 20}, 15), 1);   // equally far on both sides: the later
    EXPECT_EQ(NearestSliderMarker({10, 20}, 14), 0);
    EXPECT_EQ(NearestSliderMarker({0, 0}, 0), 1);      // same place, pointer on it: the last
    EXPECT_EQ(NearestSliderMarker({255, 255}, 200), 0);  // pointer left of them: the first
    EXPECT_EQ(NearestSliderMarker({0, 128, 255}, 300), 2);
    EXPECT_EQ(NearestSliderMarker({}, 3), -1);
}

}  // namespace
