// The colour bands of the levels sliders.
#include "adjust/levels_bands.h"

#include <wx/dc.h>
#include <wx/pen.h>

#include "adjust/levels_math.h"

ChannelColours ColoursOfChannel(int channel)
{
    // Value lights all three components, so its Mix gives a grey; an unknown channel lights none.
    return ChannelColours{channel == kLevelsChannelValue || channel == kLevelsChannelRed,
                          channel == kLevelsChannelValue || channel == kLevelsChannelGreen,
                          channel == kLevelsChannelValue || channel == kLevelsChannelBlue};
}

void DrawLevelsBands(wxDC& dc, const LevelsBand& upper, const LevelsBand& lower)
{
    for (int x = 0; x < 256; ++x) {
        // Each x is a one-pixel column: the upper band spans y 0 to the band height, and the lower
        // band the next band height below it.
        dc.SetPen(wxPen(upper[x], 1, wxPENSTYLE_SOLID));
        dc.DrawLine(x, 0, x, kLevelsBandHeight);
        dc.SetPen(wxNullPen);
        dc.SetPen(wxPen(lower[x], 1, wxPENSTYLE_SOLID));
        dc.DrawLine(x, kLevelsBandHeight, x, 2 * kLevelsBandHeight);
        dc.SetPen(wxNullPen);
    }
}
