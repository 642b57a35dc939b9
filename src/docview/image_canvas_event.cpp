// Canvas events and the canvas's diagnostic texts.
#include "docview/image_canvas_event.h"

// All three event types use the ImageCanvasEvent class, and the EVT_CANVAS_ macros bind handlers
// to them.
wxDEFINE_EVENT(wxEVT_CANVAS_ZOOM, ImageCanvasEvent);
wxDEFINE_EVENT(wxEVT_CANVAS_SELECTION, ImageCanvasEvent);
wxDEFINE_EVENT(wxEVT_CANVAS_STATUS, ImageCanvasEvent);

bool PointInRect(const wxRect& rect, const wxPoint& point)
{
    // The right and bottom edges are x + width - 1 and y + height - 1, so a 10x10 rectangle at
    // (0,0) holds (9,9) but not (10,0).
    return rect.x <= point.x && point.x <= rect.x + rect.width - 1 && rect.y <= point.y &&
           point.y <= rect.y + rect.height - 1;
}

wxString PointToString(const wxPoint& point)
{
    return wxString::Format("(%d,%d)", point.x, point.y);
}

wxString RectToString(const wxRect& rect)
{
    return wxString::Format("(%d,%d),(%dx%d)", rect.x, rect.y, rect.width, rect.height);
}
