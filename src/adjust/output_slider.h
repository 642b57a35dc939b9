// The output slider of a levels channel: black and white markers under the
// output range in the channel's colour, above the full ramp in that colour.
#pragma once

#include "controls/colour_slider_ctrl.h"

class LevelsData;

class OutputSlider : public ColourSliderCtrl
{
public:
    OutputSlider(wxWindow* parent, wxWindowID id, LevelsData* levels,
                 const wxValidator& validator);

    void OnPaint(wxPaintEvent& event);

private:
    LevelsData* m_levels;

    wxDECLARE_EVENT_TABLE();
};
