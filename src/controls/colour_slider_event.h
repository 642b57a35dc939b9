// The notify event of the colour slider: sent for every proposed marker
// position while a marker is dragged (a handler may veto it or correct the
// value) and once when the mouse button is released.
#pragma once

#include <wx/event.h>

struct ColourSliderMarker;
class ColourSliderEvent;

wxDECLARE_EVENT(wxEVT_COLOURSLIDER_CHANGING, ColourSliderEvent);
wxDECLARE_EVENT(wxEVT_COLOURSLIDER_CHANGED, ColourSliderEvent);

/// The command event's integer is the dragged marker's index in the slider,
/// its id the slider's id and its event object the slider.
class ColourSliderEvent : public wxNotifyEvent
{
public:
    ColourSliderEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}
    ColourSliderEvent(const ColourSliderEvent& other) = default;

    wxEvent* Clone() const override { return new ColourSliderEvent(*this); }

    virtual void SetMarker(ColourSliderMarker* marker) { m_marker = marker; }
    virtual ColourSliderMarker* GetMarker() { return m_marker; }
    virtual const ColourSliderMarker* GetMarker() const { return m_marker; }
    /// The proposed position (changing) or the final one (changed).
    virtual void SetValue(int value) { m_value = value; }
    virtual int GetValue() const { return m_value; }

private:
    ColourSliderMarker* m_marker = nullptr;
    int m_value = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(ColourSliderEvent);
};

typedef void (wxEvtHandler::*ColourSliderEventFunction)(ColourSliderEvent&);
#define ColourSliderEventHandler(func) wxEVENT_HANDLER_CAST(ColourSliderEventFunction, func)
#define EVT_COLOURSLIDER_CHANGING(id, func) \
    wx__DECLARE_EVT1(wxEVT_COLOURSLIDER_CHANGING, id, ColourSliderEventHandler(func))
#define EVT_COLOURSLIDER_CHANGED(id, func) \
    wx__DECLARE_EVT1(wxEVT_COLOURSLIDER_CHANGED, id, ColourSliderEventHandler(func))
