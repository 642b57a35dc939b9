// The input slider of a levels channel.
#include "adjust/input_slider.h"

#include <cstdint>

#include <wx/dcclient.h>

#include "adjust/levels_bands.h"
#include "adjust/levels_data.h"

wxBEGIN_EVENT_TABLE(InputSlider, ColourSliderCtrl)
    EVT_PAINT(InputSlider::OnPaint)
    EVT_ERASE_BACKGROUND(InputSlider::OnEraseBackground)
wxEND_EVENT_TABLE()

InputSlider::InputSlider(wxWindow* parent, wxWindowID id, LevelsData* levels,
                         const wxValidator& validator)
    : m_levels(levels)
{
    // The markers hold the addresses of this channel's level fields, so a moved marker changes
    // them directly; the marker tips sit below the two bands.
    Create(parent, id, levels->MakeInputMarkers(), kLevelsMarkerTop, wxDefaultPosition,
           wxDefaultSize, 0, validator, wxASCII_STR(wxControlNameStr));
}

void InputSlider::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    std::uint8_t table[256];
    // Rebuilt on every paint so the ramp follows the current levels.
    m_levels->BuildInputTable(table);
    const ChannelColours c = ColoursOfChannel(m_levels->GetChannel());
    LevelsBand upper, lower;
    for (int x = 0; x < 256; ++x) {
        const unsigned char t = table[x];
        const unsigned char v = static_cast<unsigned char>(x);
        // The channel's components take the mapped value and the others keep the ramp's: on the
        // Red channel, x = 100 mapped to 150 gives (150, 100, 100).
        upper[x] = c.Mix(t, v);
        lower[x] = wxColour(v, v, v);
    }
    DrawLevelsBands(dc, upper, lower);
    DrawMarkers(dc, kLevelsMarkerTop);
}

void InputSlider::OnEraseBackground(wxEraseEvent& event)
{
    event.Skip();
}
