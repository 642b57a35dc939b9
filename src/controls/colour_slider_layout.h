// The geometry of the colour slider: the range its markers span and the
// marker a pointer position picks. Display-free.
#pragma once

#include <vector>

/// The range of one marker, both ends inclusive.
struct SliderRange
{
    int from = 0;
    int to = 0;
};

/// The union of the markers' ranges, taken in order: while the range found
/// so far is empty (its ends equal) a marker's range replaces it; after that
/// markers whose ends are equal are skipped. (0, 0) for no markers.
SliderRange ColourSliderRange(const std::vector<SliderRange>& ranges);

/// The marker nearest to position d among the marker positions, -1 for none.
/// Of markers at equal distance on either side the later one wins; of markers
/// at the same position the first when d lies left of them, else the last.
int NearestSliderMarker(const std::vector<int>& positions, int d);
