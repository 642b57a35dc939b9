// The two colour bands that the levels sliders draw above their markers.
#pragma once

#include <array>

#include <wx/colour.h>

class wxDC;

/// Height of each band; the markers' tips sit under the second one.
constexpr int kLevelsBandHeight = 8;
constexpr int kLevelsMarkerTop = 2 * kLevelsBandHeight;

/// Which colours a channel (0 Value, 1 Red, 2 Green, 3 Blue) shows.
struct ChannelColours
{
    bool red;
    bool green;
    bool blue;

    /// The colour whose components shown by the channel are `on` and the
    /// others `off`.
    wxColour Mix(unsigned char on, unsigned char off) const
    {
        return wxColour(red ? on : off, green ? on : off, blue ? on : off);
    }
};
ChannelColours ColoursOfChannel(int channel);

using LevelsBand = std::array<wxColour, 256>;

/// Draws column x of the upper band in upper[x] and of the lower band in
/// lower[x], for x from 0 to 255.
void DrawLevelsBands(wxDC& dc, const LevelsBand& upper, const LevelsBand& lower);
