// The output slider of a levels channel.
#include "adjust/output_slider.h"

#include <cstdint>

#include <wx/dcclient.h>

#include "adjust/levels_bands.h"
#include "adjust/levels_data.h"

wxBEGIN_EVENT_TABLE(OutputSlider, ColourSliderCtrl)
    EVT_PAINT(OutputSlider::OnPaint)
wxEND_EVENT_TABLE()

OutputSlider::OutputSlider(wxWindow* parent, wxWindowID id, LevelsData* levels,
                           const wxValidator& validator)
    : m_levels(levels)
{
    // levels is used at once for the markers, so it must not be null.
    Create(parent, id, levels->MakeOutputMarkers(), kLevelsMarkerTop, wxDefaultPosition,
           wxDefaultSize, 0, validator, wxASCII_STR(wxControlNameStr));
}

void OutputSlider::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    std::uint8_t table[256];
    // The upper band is rebuilt from the current output points on every paint; the lower band is
    // the fixed ramp, level x at column x.
    m_levels->BuildOutputTable(table);
    const ChannelColours c = ColoursOfChannel(m_levels->GetChannel());
    LevelsBand upper, lower;
    for (int x = 0; x < 256; ++x) {
        const unsigned char t = table[x];
        const unsigned char v = static_cast<unsigned char>(x);
        upper[x] = c.Mix(t, 0);
        lower[x] = c.Mix(v, 0);
    }
    DrawLevelsBands(dc, upper, lower);
    DrawMarkers(dc, kLevelsMarkerTop);
}
