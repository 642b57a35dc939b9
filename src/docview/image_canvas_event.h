// The command event with which a canvas reports to its view: a zoom change,
// a selection made, and the pointer's pixel with its colour.
#pragma once

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class ImageCanvasEvent;

wxDECLARE_EVENT(wxEVT_CANVAS_ZOOM, ImageCanvasEvent);       ///< zoom changed
wxDECLARE_EVENT(wxEVT_CANVAS_SELECTION, ImageCanvasEvent);  ///< selection made
wxDECLARE_EVENT(wxEVT_CANVAS_STATUS, ImageCanvasEvent);     ///< pointer and selection status

class ImageCanvasEvent : public wxCommandEvent
{
public:
    explicit ImageCanvasEvent(wxEventType type = wxEVT_NULL, int id = 0)
        : wxCommandEvent(type, id)
    {
    }

    wxEvent* Clone() const override { return new ImageCanvasEvent(*this); }

    double m_xScale = 1.0;     ///< the canvas's horizontal zoom factor
    double m_yScale = 1.0;     ///< the canvas's vertical zoom factor
    bool m_autoZoom = false;   ///< the canvas is in auto-zoom
    /// The canvas's selection in image pixels, or null. It belongs to the
    /// canvas and is valid only while the event is processed: keep a copy.
    const wxRect* m_selection = nullptr;
    int m_pixelX = 0;          ///< status events: the image pixel under the pointer
    int m_pixelY = 0;
    wxColour m_colour;         ///< status events: that pixel's colour; not valid without an image
};

typedef void (wxEvtHandler::*ImageCanvasEventFunction)(ImageCanvasEvent&);
#define ImageCanvasEventHandler(func) wxEVENT_HANDLER_CAST(ImageCanvasEventFunction, func)

#define EVT_CANVAS_ZOOM(func) wx__DECLARE_EVT0(wxEVT_CANVAS_ZOOM, ImageCanvasEventHandler(func))
#define EVT_CANVAS_SELECTION(func) \
    wx__DECLARE_EVT0(wxEVT_CANVAS_SELECTION, ImageCanvasEventHandler(func))
#define EVT_CANVAS_STATUS(func) wx__DECLARE_EVT0(wxEVT_CANVAS_STATUS, ImageCanvasEventHandler(func))

/// Whether the point lies inside the rectangle (edges included).
bool PointInRect(const wxRect& rect, const wxPoint& point);
/// "(x,y)".
wxString PointToString(const wxPoint& point);
/// "(x,y),(WxH)".
wxString RectToString(const wxRect& rect);
