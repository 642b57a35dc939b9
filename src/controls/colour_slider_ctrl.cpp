// A horizontal scale of draggable coloured markers bound to client integers.
#include "controls/colour_slider_ctrl.h"

#include <algorithm>

#include <wx/dcclient.h>

#include "controls/colour_slider_layout.h"

wxIMPLEMENT_DYNAMIC_CLASS(ColourSliderCtrl, wxControl);

wxBEGIN_EVENT_TABLE(ColourSliderCtrl, wxControl)
    EVT_MOUSE_EVENTS(ColourSliderCtrl::OnMouse)
    EVT_PAINT(ColourSliderCtrl::OnPaint)
    EVT_MOUSE_CAPTURE_LOST(ColourSliderCtrl::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

namespace {

/// Height of a marker's triangle below its tip, and half its width.
constexpr int kMarkerHeight = 10;
constexpr int kMarkerHalfWidth = 5;

}  // namespace

ColourSliderCtrl::~ColourSliderCtrl()
{
    if (HasCapture())
        ReleaseMouse();
}

bool ColourSliderCtrl::Create(wxWindow* parent, wxWindowID id,
                              const ColourSliderMarkerArray& markers, int markerTop,
                              const wxPoint& pos, const wxSize& size, long style,
                              const wxValidator& validator, const wxString& name)
{
    m_markers = markers;
    std::vector<SliderRange> ranges;
    ranges.reserve(m_markers.size());
    for (const ColourSliderMarker& marker : m_markers)
        ranges.push_back(SliderRange{marker.from, marker.to});
    // The scale spans the union of the markers' non-empty ranges, as ColourSliderRange computes
    // it.
    const SliderRange range = ColourSliderRange(ranges);
    m_rangeMin = range.from;
    m_rangeMax = range.to;
    m_markerTop = markerTop;
    if (!wxControl::Create(parent, id, pos, size, style | wxSIMPLE_BORDER, validator, name))
        return false;
    SetClientSize(DoGetBestClientSize());
    return true;
}

wxSize ColourSliderCtrl::DoGetBestClientSize() const
{
    // Example: a range of 0 to 255 and a markerTop of 4 give a client area 256 wide and 14 high.
    return wxSize(m_rangeMax - m_rangeMin + 1, m_markerTop + kMarkerHeight);
}

void ColourSliderCtrl::DrawMarkers(wxDC& dc, int y)
{
    // The tip is at the origin with the base 10 pixels below and 10 wide; DrawPolygon's offset
    // moves it to each marker's value and y.
    const wxPoint triangle[3] = {wxPoint(0, 0), wxPoint(-kMarkerHalfWidth, kMarkerHeight),
                                 wxPoint(kMarkerHalfWidth, kMarkerHeight)};
    for (const ColourSliderMarker& marker : m_markers) {
        const wxBrush brush(marker.colour, wxBRUSHSTYLE_SOLID);
        const wxPen pen(*wxBLACK, 1, wxPENSTYLE_SOLID);
        if (brush.IsOk())
            dc.SetBrush(brush);
        if (pen.IsOk())
            dc.SetPen(pen);
        // A marker without a client integer is drawn at 0.
        const int x = marker.value ? *marker.value : 0;
        dc.DrawPolygon(3, triangle, x, y, wxODDEVEN_RULE);
        // The pen and brush are locals of this pass, so the DC lets go of them before they are
        // destroyed.
        dc.SetPen(wxNullPen);
        dc.SetBrush(wxNullBrush);
    }
}

void ColourSliderCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DrawMarkers(dc, m_markerTop);
}

bool ColourSliderCtrl::SendMarkerEvent(wxEventType type, int value, int& result)
{
    ColourSliderEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(m_dragIndex);
    event.SetMarker(m_dragMarker);
    event.SetValue(value);
    GetEventHandler()->ProcessEvent(event);
    // Handlers may change the event's value; it is read back so a changing handler can correct the
    // proposed position.
    result = event.GetValue();
    return event.IsAllowed();
}

void ColourSliderCtrl::OnMouse(wxMouseEvent& event)
{
    if (m_markers.empty())
        return;
    // d turns the pixel column into a scale value by subtracting the range's start.
    const int d = event.GetX() - m_rangeMin;

    if (!m_dragging && event.LeftDown()) {
        std::vector<int> positions;
        positions.reserve(m_markers.size());
        for (const ColourSliderMarker& marker : m_markers)
            positions.push_back(marker.value ? *marker.value : 0);
        // Any press starts a drag, taking the marker nearest by current position, however far away
        // it is.
        m_dragIndex = NearestSliderMarker(positions, d);
        m_dragMarker = &m_markers[static_cast<size_t>(m_dragIndex)];
        m_dragging = true;
        CaptureMouse();
    }

    // The press that started the drag moves the marker too.
    if (m_dragging && (event.LeftDown() || (event.Dragging() && event.LeftIsDown()))) {
        // The proposal is clamped to the marker's own range whichever way from and to are ordered:
        // from 50, to 10 and d 60 propose 50.
        const int proposed = std::clamp(d, std::min(m_dragMarker->from, m_dragMarker->to),
                                        std::max(m_dragMarker->from, m_dragMarker->to));
        int value = proposed;
        // The client integer is written only when no handler vetoed and the marker has one, and it
        // gets the handler's corrected value, not the raw proposal.
        if (SendMarkerEvent(wxEVT_COLOURSLIDER_CHANGING, proposed, value) &&
            m_dragMarker->value) {
            *m_dragMarker->value = value;
            Refresh(true);
        }
    }

    if (m_dragging && event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        EndDrag();
    }
}

void ColourSliderCtrl::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse: the drag ends where the marker is.
    if (m_dragging)
        EndDrag();
}

void ColourSliderCtrl::EndDrag()
{
    m_dragging = false;
    int ignored = 0;
    // The changed event carries the final position, or 0 when the marker has no client integer.
    SendMarkerEvent(wxEVT_COLOURSLIDER_CHANGED,
                    m_dragMarker && m_dragMarker->value ? *m_dragMarker->value : 0, ignored);
    // Clearing the pointer and index marks that no marker is being dragged.
    m_dragMarker = nullptr;
    m_dragIndex = -1;
}
