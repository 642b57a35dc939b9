// A horizontal scale on which the user drags coloured triangular markers.
// Each marker is bound to an integer of the client, which the control writes
// while the marker is dragged; the client may correct or refuse each proposed
// position through the changing event. Subclasses draw above the markers.
#pragma once

#include <vector>

#include <wx/colour.h>
#include <wx/control.h>

#include "controls/colour_slider_event.h"

class wxDC;
class wxMouseCaptureLostEvent;

/// One marker: its range, the client's integer that holds its position (not
/// owned; it must outlive the control) and the triangle's colour.
struct ColourSliderMarker
{
    int from = 0;
    int to = 0;
    int* value = nullptr;
    wxColour colour;
};

/// Copies of the markers; copying the array copies every marker, and the
/// copies still point at the same client integers.
using ColourSliderMarkerArray = std::vector<ColourSliderMarker>;

class ColourSliderCtrl : public wxControl
{
public:
    /// Worked with the mouse only and drawn without a focus mark: no stop
    /// for Tab, which would seem to lose the focus there.
    bool AcceptsFocusFromKeyboard() const override { return false; }

    ColourSliderCtrl() = default;
    /// Gives the mouse back when it goes in the middle of a drag.
    ~ColourSliderCtrl() override;

    /// Takes copies of the markers (replacing earlier ones) and creates the
    /// window with a simple border; its client area is one pixel per value of
    /// the markers' range wide and markerTop + 10 high.
    bool Create(wxWindow* parent, wxWindowID id, const ColourSliderMarkerArray& markers,
                int markerTop, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "ColourSliderCtrl");

    /// Draws every marker with its tip at height y, later markers on top.
    void DrawMarkers(wxDC& dc, int y);

    const ColourSliderMarkerArray& GetMarkers() const { return m_markers; }
    int GetRangeMin() const { return m_rangeMin; }
    int GetRangeMax() const { return m_rangeMax; }
    bool IsDragging() const { return m_dragging; }
    int GetDragIndex() const { return m_dragIndex; }

    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

protected:
    wxSize DoGetBestClientSize() const override;

    int m_markerTop = 0;
    ColourSliderMarkerArray m_markers;
    int m_rangeMin = 0;
    int m_rangeMax = 0;
    bool m_dragging = false;
    int m_dragIndex = -1;
    ColourSliderMarker* m_dragMarker = nullptr;

private:
    /// Sends the event of the given type for the dragged marker with value;
    /// returns whether it was allowed and the value after the handlers.
    bool SendMarkerEvent(wxEventType type, int value, int& result);
    /// Ends the drag and reports the marker's final position.
    void EndDrag();

    wxDECLARE_DYNAMIC_CLASS(ColourSliderCtrl);
    wxDECLARE_EVENT_TABLE();
};
