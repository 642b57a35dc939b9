// The event the curves control hands to its parent window at the end of
// every curve edit and after every reset. A plain event, not a command
// event: it goes no further up than the parent.
#pragma once

#include <wx/event.h>

class wxCurvesEvent;

wxDECLARE_EVENT(wxEVT_CURVES_CHANGED, wxCurvesEvent);

class wxCurvesEvent : public wxEvent
{
public:
    wxCurvesEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxEvent(id, type) {}
    wxCurvesEvent(const wxCurvesEvent& other) = default;

    wxEvent* Clone() const override { return new wxCurvesEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxCurvesEvent);
};

typedef void (wxEvtHandler::*wxCurvesEventFunction)(wxCurvesEvent&);
#define wxCurvesEventHandler(func) wxEVENT_HANDLER_CAST(wxCurvesEventFunction, func)
#define EVT_CURVES_CHANGED(id, func) \
    wx__DECLARE_EVT1(wxEVT_CURVES_CHANGED, id, wxCurvesEventHandler(func))
