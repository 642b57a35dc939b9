// The change event of the curves control and its event type.
#include "controls/wx_curves_event.h"

wxDEFINE_EVENT(wxEVT_CURVES_CHANGED, wxCurvesEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxCurvesEvent, wxEvent);
