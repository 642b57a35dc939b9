// The geometry of the colour slider.
#include "controls/colour_slider_layout.h"

#include <cstdlib>

SliderRange ColourSliderRange(const std::vector<SliderRange>& ranges)
{
    SliderRange range;
    for (const SliderRange& marker : ranges) {
        // While the union is still empty, the next marker's range replaces it outright; after
        // that, empty marker ranges are skipped.
        if (range.from == range.to) {
            range = marker;
            continue;
        }
        if (marker.from == marker.to)
            continue;
        if (marker.from < range.from)
            range.from = marker.from;
        if (marker.to > range.to)
            range.to = marker.to;
    }
    return range;
}

int NearestSliderMarker(const std::vector<int>& positions, int d)
{
    if (positions.empty())
        return -1;
    int choice = 0;
    for (size_t i = 1; i < positions.size(); ++i) {
        const int distance = std::abs(d - positions[i]);
        const int best = std::abs(d - positions[choice]);
        // Ties go to the later marker when positions differ, so positions 10 and 20 with d 15 pick
        // index 1; for stacked markers, d at or right of them picks the later one.
        if (distance < best ||
            (distance == best && (positions[i] != positions[choice] || d >= positions[i])))
            choice = static_cast<int>(i);
    }
    return choice;
}
