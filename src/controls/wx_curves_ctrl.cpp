// A curve editor over several tone curves.
#include "controls/wx_curves_ctrl.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/settings.h>

// Dynamic class information lets the control be made with the default constructor and Create.
wxIMPLEMENT_DYNAMIC_CLASS(wxCurvesCtrl, wxControl);

wxBEGIN_EVENT_TABLE(wxCurvesCtrl, wxControl)
    EVT_PAINT(wxCurvesCtrl::OnPaint)
    EVT_MOUSE_EVENTS(wxCurvesCtrl::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(wxCurvesCtrl::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

namespace {

/// A press grabs a point less than this many units away horizontally.
constexpr int kGrabDistance = 4;
/// Half the size of the circle drawn around a control point.
constexpr int kHandleRadius = 3;

}  // namespace

wxCurvesCtrl::wxCurvesCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator,
                           const wxString& name)
{
    // Two-step creation done in one call.
    Create(parent, id, pos, size, style, validator, name);
}

wxCurvesCtrl::~wxCurvesCtrl()
{
    // Closed in the middle of a drag: the mouse goes back.
    if (HasCapture())
        ReleaseMouse();
    // Only the grabbed original is ours; the other drag pointers point into the channel's list and
    // are not deleted here.
    delete m_dragStartPoint;
}

bool wxCurvesCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                          const wxSize& size, long style, const wxValidator& validator,
                          const wxString& name)
{
    // The sunken border is added to whatever style the caller gives.
    if (!wxControl::Create(parent, id, pos, size, style | wxSUNKEN_BORDER, validator, name))
        return false;
    SetBackgroundColour(*wxWHITE);
    return true;
}

void wxCurvesCtrl::SetChannels(const CurvesChannelArray& channels)
{
    // Drag pointers point into the old channels' point lists, so the drag must end before those
    // lists are replaced.
    DropDrag();
    m_channels = channels;
    if (m_channels.empty()) {
        // With no channels, a 1x1 area keeps the preferred size and the coordinate mapping
        // defined.
        m_area = wxRect(0, 0, 1, 1);
        return;
    }
    int left = m_channels.front().range.x;
    int bottom = m_channels.front().range.y;
    // Right and top are inclusive edges: x 0 with width 256 gives right 255. Adding a channel at x
    // 10 with width 300 makes right 309, so the area is 310 wide.
    int right = left + m_channels.front().range.width - 1;
    int top = bottom + m_channels.front().range.height - 1;
    for (const CurvesChannel& channel : m_channels) {
        left = std::min(left, channel.range.x);
        bottom = std::min(bottom, channel.range.y);
        right = std::max(right, channel.range.x + channel.range.width - 1);
        top = std::max(top, channel.range.y + channel.range.height - 1);
    }
    m_area = wxRect(left, bottom, right - left + 1, top - bottom + 1);
}

bool wxCurvesCtrl::SetActiveChannel(int index)
{
    // Unlike SetChannels, clearing the active channel mid-drag reports the edit, but it does not
    // repaint.
    if (index < 0) {
        if (m_dragging) {
            DropDrag();
            SendEvent();
        }
        m_activeChannel = -1;
        return true;
    }
    if (!IsChannel(index))
        return false;
    // Choosing the channel already active keeps a drag going.
    if (m_dragging && index != m_activeChannel) {
        // The edit of the old channel ends as it stands.
        DropDrag();
        SendEvent();
    }
    m_activeChannel = index;
    Refresh(true);
    return true;
}

bool wxCurvesCtrl::SetChannelVisible(int index, bool visible)
{
    if (!IsChannel(index))
        return false;
    // Only inactive channels honour this flag when painting; the active channel is always drawn.
    m_channels[static_cast<size_t>(index)].visible = visible;
    Refresh(true);
    return true;
}

void wxCurvesCtrl::ResetActiveChannel()
{
    // With no active channel there is nothing to reset, and no event is sent.
    if (!IsChannel(m_activeChannel))
        return;
    DropDrag();
    m_channels[static_cast<size_t>(m_activeChannel)].Reset();
    Refresh(true);
    SendEvent();
}

void wxCurvesCtrl::ResetAllChannels()
{
    DropDrag();
    for (CurvesChannel& channel : m_channels)
        channel.Reset();
    Refresh(true);
    SendEvent();
}

wxSize wxCurvesCtrl::GetPreferredSize() const
{
    // The three-dimensional edges and a pixel each side; never less than the
    // border the window really has, so the whole area stays inside.
    const int edgeX = std::max(0, wxSystemSettings::GetMetric(wxSYS_EDGE_X, this));
    const int edgeY = std::max(0, wxSystemSettings::GetMetric(wxSYS_EDGE_Y, this));
    const wxSize border = GetWindowBorderSize();
    return wxSize(m_area.width + std::max(2 * edgeX + 2, border.x),
                  m_area.height + std::max(2 * edgeY + 2, border.y));
}

void wxCurvesCtrl::SetSizeHints(int minW, int minH, int maxW, int maxH, int incW, int incH)
{
    const wxSize preferred = GetPreferredSize();
    // With all four bounds negative, the minimum equals the maximum equals the preferred size, so
    // the control cannot be resized.
    if (minW < 0)
        minW = preferred.x;
    if (maxW < 0)
        maxW = preferred.x;
    if (minH < 0)
        minH = preferred.y;
    if (maxH < 0)
        maxH = preferred.y;
    wxControl::SetSizeHints(minW, minH, maxW, maxH, incW, incH);
}

wxPoint wxCurvesCtrl::WindowToCurve(const wxPoint& window) const
{
    const int h = GetClientSize().GetHeight();
    // Curve y grows upwards. With a client height of 256 and an area y of 0, window row 0 is curve
    // y 255 and row 255 is curve y 0. CurveToWindow is the exact inverse.
    return wxPoint(window.x + m_area.x, h + m_area.y - window.y - 1);
}

wxPoint wxCurvesCtrl::CurveToWindow(const wxPoint& curve) const
{
    const int h = GetClientSize().GetHeight();
    return wxPoint(curve.x - m_area.x, m_area.y + h - curve.y - 1);
}

wxPoint* wxCurvesCtrl::FindPointNear(const CurvesChannel& channel, const wxPoint& position) const
{
    wxPoint* nearest = channel.FindNearestPoint(position);
    // Only horizontal distance counts: with the nearest point at x 10, a press at x 13 grabs it
    // and one at x 14 does not.
    if (nearest && std::abs(nearest->x - position.x) < kGrabDistance)
        return nearest;
    return nullptr;
}

void wxCurvesCtrl::OnMouse(wxMouseEvent& event)
{
    // Handled here and not passed on.
    if (IsChannel(m_activeChannel))
        HandleChannelMouse(m_channels[static_cast<size_t>(m_activeChannel)], event);
}

void wxCurvesCtrl::HandleChannelMouse(CurvesChannel& channel, wxMouseEvent& event)
{
    // Entering and leaving decide whether OnPaint draws the coordinate text.
    if (event.Entering())
        m_pointerInside = true;
    else if (event.Leaving())
        m_pointerInside = false;

    const wxPoint p = channel.ClampToRange(WindowToCurve(event.GetPosition()));
    m_pointerPosition = p;
    // Looked up on every event, but used only by a press that starts a drag.
    wxPoint* grabbed = FindPointNear(channel, p);

    if (event.LeftDown() && !m_dragging) {
        m_dragging = true;
        // Capture keeps drag events coming when the pointer leaves the window; LeftUp, DropDrag,
        // the destructor and a lost capture end it.
        CaptureMouse();
        if (grabbed) {
            // The grabbed point leaves the list and becomes ours; a copy of it is inserted as the
            // point that moves.
            m_dragStartPoint = channel.TakePoint(grabbed);
            m_dragPoint = new wxPoint(*m_dragStartPoint);
        } else {
            m_dragPoint = new wxPoint(p);
        }
        // When the channel refuses the point, the drag goes on with no point, and a later move
        // tries again at 828.
        if (!channel.InsertPoint(m_dragPoint)) {
            delete m_dragPoint;
            m_dragPoint = nullptr;
        }
        // The neighbours are fixed at the press and bound the moving point for the whole drag.
        m_previousPoint = m_dragPoint ? channel.GetPreviousPoint(m_dragPoint) : nullptr;
        m_nextPoint = m_dragPoint ? channel.GetNextPoint(m_dragPoint) : nullptr;
    }

    // The press that started the drag moves the point too.
    if (m_dragging && (event.LeftDown() || (event.Dragging() && event.LeftIsDown()))) {
        // With neighbours at x 50 and 100, moving to x 50 or 100 deletes the point, and moving
        // back to 70 inserts a new one.
        const bool ontoNeighbour = (m_previousPoint && p.x <= m_previousPoint->x) ||
                                   (m_nextPoint && p.x >= m_nextPoint->x);
        if (ontoNeighbour) {
            if (m_dragPoint)
                channel.DeletePoint(m_dragPoint);
            m_dragPoint = nullptr;
        } else if (!m_dragPoint) {
            m_dragPoint = new wxPoint(p);
            if (!channel.InsertPoint(m_dragPoint)) {
                delete m_dragPoint;
                m_dragPoint = nullptr;
            }
        } else {
            *m_dragPoint = p;
        }
        Refresh(true);
    }

    if (event.LeftUp() && m_dragging) {
        // The capture is released before EndDrag, which does not release it itself.
        if (HasCapture())
            ReleaseMouse();
        EndDrag();
    }
}

void wxCurvesCtrl::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse: the edit ends as it stands.
    if (m_dragging)
        EndDrag();
}

void wxCurvesCtrl::EndDrag()
{
    m_dragging = false;
    delete m_dragStartPoint;
    // The moving point stays in the channel's list as the result of the edit; only the pointers to
    // it are cleared.
    m_dragStartPoint = m_dragPoint = m_previousPoint = m_nextPoint = nullptr;
    SendEvent();
}

void wxCurvesCtrl::DropDrag()
{
    // Does nothing outside a drag. Unlike EndDrag, it releases the capture and sends no event.
    if (!m_dragging)
        return;
    if (HasCapture())
        ReleaseMouse();
    m_dragging = false;
    delete m_dragStartPoint;
    m_dragStartPoint = m_dragPoint = m_previousPoint = m_nextPoint = nullptr;
}

void wxCurvesCtrl::SendEvent()
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    wxCurvesEvent event(wxEVT_CURVES_CHANGED, GetId());
    event.SetEventObject(this);
    // The event goes straight to the parent's handler; a control without a parent reports nothing.
    parent->GetEventHandler()->ProcessEvent(event);
}

void wxCurvesCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Inactive visible channels are drawn first, so the active one lies on top.
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (static_cast<int>(i) != m_activeChannel && m_channels[i].visible)
            DrawChannel(dc, m_channels[i], false);
    if (IsChannel(m_activeChannel))
        DrawChannel(dc, m_channels[static_cast<size_t>(m_activeChannel)], true);
    dc.SetBrush(wxNullBrush);
    if (m_pointerInside)
        dc.DrawText(wxString::Format("x: %d, y: %d", m_pointerPosition.x, m_pointerPosition.y),
                    10, 10);
}

void wxCurvesCtrl::DrawChannel(wxDC& dc, const CurvesChannel& channel, bool handles) const
{
    dc.SetPen(wxPen(channel.colour, 1, wxPENSTYLE_SOLID));
    if (handles)
        for (const auto& point : channel.points) {
            const wxPoint w = CurveToWindow(*point);
            // Each handle is a 6x6 circle centred on the point.
            dc.DrawEllipse(w.x - kHandleRadius, w.y - kHandleRadius, 2 * kHandleRadius,
                           2 * kHandleRadius);
        }
    const wxArrayInt table = channel.MakeLookupTable();
    // Table entry k is the curve's value at x = range.x + k, drawn as one pixel.
    for (size_t k = 0; k < table.size(); ++k)
        dc.DrawPoint(CurveToWindow(wxPoint(channel.range.x + static_cast<int>(k), table[k])));
    dc.SetPen(wxNullPen);
}
