// A curve editor: several tone curves ("channels") over one drawing area, of
// which the active one is edited with the mouse. A left press grabs the
// point within 3 units horizontally or adds one, dragging moves it, dragging
// it onto a neighbour removes it. The end of every edit and every reset is
// reported to the parent window with a wxCurvesEvent.
#pragma once

#include <wx/control.h>

#include "controls/curves_channel.h"
#include "controls/wx_curves_event.h"

class wxMouseCaptureLostEvent;

class wxCurvesCtrl : public wxControl
{
public:
    /// Worked with the mouse only and drawn without a focus mark: no stop
    /// for Tab, which would seem to lose the focus there.
    bool AcceptsFocusFromKeyboard() const override { return false; }

    wxCurvesCtrl() = default;
    wxCurvesCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0,
                 const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "wxCurvesCtrl");
    ~wxCurvesCtrl() override;

    /// Creates the window with a sunken border and a white background.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxCurvesCtrl");

    /// Replaces the channels by copies and sets the area to the bounding box
    /// of their ranges ((0, 0, 1, 1) for none). Keeps the active index, sends
    /// nothing and does not repaint.
    void SetChannels(const CurvesChannelArray& channels);
    const CurvesChannelArray& GetChannels() const { return m_channels; }
    const wxRect& GetArea() const { return m_area; }

    /// A negative index leaves no channel active; an index past the last
    /// channel is refused.
    bool SetActiveChannel(int index);
    int GetActiveChannel() const { return m_activeChannel; }
    bool SetChannelVisible(int index, bool visible);
    /// Resets the active channel (if any), repaints and reports the change.
    void ResetActiveChannel();
    /// Resets every channel, repaints and reports the change.
    void ResetAllChannels();

    /// The area plus the three-dimensional edges and one pixel each side.
    virtual wxSize GetPreferredSize() const;
    using wxControl::SetSizeHints;
    /// Negative minimum or maximum sizes stand for the preferred size.
    void SetSizeHints(int minW, int minH, int maxW = -1, int maxH = -1, int incW = -1,
                      int incH = -1) override;

    wxPoint WindowToCurve(const wxPoint& window) const;
    wxPoint CurveToWindow(const wxPoint& curve) const;

    bool IsDragging() const { return m_dragging; }
    bool IsPointerInside() const { return m_pointerInside; }
    /// The last pointer position in curve units, clamped into the active
    /// channel's range.
    const wxPoint& GetPointerPosition() const { return m_pointerPosition; }

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

private:
    void HandleChannelMouse(CurvesChannel& channel, wxMouseEvent& event);
    /// The point grabbed at a position: the nearest one when it lies less
    /// than 4 units away horizontally.
    wxPoint* FindPointNear(const CurvesChannel& channel, const wxPoint& position) const;
    void DrawChannel(wxDC& dc, const CurvesChannel& channel, bool handles) const;
    /// Ends a drag: forgets the points of the drag and reports the change.
    void EndDrag();
    /// The points of a drag live in the active channel's point list (the
    /// grabbed one in m_dragStartPoint is ours): whatever replaces, resets or
    /// switches channels ends the drag first. Reports nothing.
    void DropDrag();
    void SendEvent();
    bool IsChannel(int index) const
    {
        return index >= 0 && index < static_cast<int>(m_channels.size());
    }

    wxRect m_area;
    CurvesChannelArray m_channels;
    int m_activeChannel = -1;
    wxPoint* m_dragStartPoint = nullptr;
    wxPoint* m_dragPoint = nullptr;
    wxPoint* m_previousPoint = nullptr;
    wxPoint* m_nextPoint = nullptr;
    bool m_dragging = false;
    bool m_pointerInside = false;
    wxPoint m_pointerPosition;

    wxDECLARE_DYNAMIC_CLASS(wxCurvesCtrl);
    wxDECLARE_EVENT_TABLE();
};
