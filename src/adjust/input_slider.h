// The input slider of a levels channel: black, middle and white markers
// under a grey ramp passed through the channel's input mapping, above the
// unchanged ramp.
#pragma once

#include "controls/colour_slider_ctrl.h"

class LevelsData;

class InputSlider : public ColourSliderCtrl
{
public:
    InputSlider(wxWindow* parent, wxWindowID id, LevelsData* levels,
                const wxValidator& validator);

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

private:
    LevelsData* m_levels;

    wxDECLARE_EVENT_TABLE();
};
