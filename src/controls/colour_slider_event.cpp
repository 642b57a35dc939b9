// The notify event of the colour slider and its two event types.
#include "controls/colour_slider_event.h"

wxDEFINE_EVENT(wxEVT_COLOURSLIDER_CHANGING, ColourSliderEvent);
wxDEFINE_EVENT(wxEVT_COLOURSLIDER_CHANGED, ColourSliderEvent);

wxIMPLEMENT_DYNAMIC_CLASS(ColourSliderEvent, wxNotifyEvent);
