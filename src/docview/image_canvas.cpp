// The image canvas: zoom, centring, the off-screen buffer and the selection.
#include "docview/image_canvas.h"

#include "docview/image_canvas_event.h"
#include "docview/zoomed_drawing.h"
#include "shell/app_settings.h"
#include "shell/lumenade_app.h"

#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_CLASS(ImageCanvas, wxScrolledWindow);

// Left press, motion and left release all go to OnMouse, which tells them apart by the event's own
// state; losing the capture ends a drag that OnMouse began.
wxBEGIN_EVENT_TABLE(ImageCanvas, wxScrolledWindow)
    EVT_CHAR(ImageCanvas::OnChar)
    EVT_SIZE(ImageCanvas::OnSize)
    EVT_MOTION(ImageCanvas::OnMouse)
    EVT_LEFT_DOWN(ImageCanvas::OnMouse)
    EVT_LEFT_UP(ImageCanvas::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(ImageCanvas::OnMouseCaptureLost)
    EVT_ERASE_BACKGROUND(ImageCanvas::OnEraseBackground)
wxEND_EVENT_TABLE()

namespace {

// Text for the debug trace of Refresh.
const char* BoolText(bool b)
{
    return b ? "TRUE" : "FALSE";
}

// The auto-zoom limit, read at every fit so that a changed setting applies to
// the next one.
long AutoZoomMaxSetting()
{
    // Outside a LumenadeApp, or before its settings exist, the limit falls back to 100.
    auto* app = dynamic_cast<LumenadeApp*>(wxApp::GetInstance());
    if (!app || !app->GetSettings())
        return 100;
    return app->GetSettings()->GetProgramSettings().m_AutoZoomMax;
}

}  // namespace

// Both scrollbars are added to whatever style the caller passes, and the window name is "panel".
ImageCanvas::ImageCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxScrolledWindow(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL, "panel")
{
}

ImageCanvas::~ImageCanvas()
{
    // Destroying a window that holds the mouse capture asserts.
    if (HasCapture())
        ReleaseMouse();
}

void ImageCanvas::SetImage(const wxImage* image)
{
    // This counts as the same image only when a DIB was already built, the pixel pointer matches
    // and the size is unchanged; any other case, null included, goes through the full setup below.
    if (image && image->IsOk() && m_image.IsOk() && m_dib && image->GetData() == m_image.GetData() &&
        image->GetWidth() == m_image.GetWidth() && image->GetHeight() == m_image.GetHeight()) {
        // The same pixels, changed in place (a live preview): the zoom and
        // the buffer stay, only what the buffer shows is drawn again.
        m_bufferDirty = true;
        Refresh(false);
        return;
    }
    wxBusyCursor busy;
    // The old DIB and buffer are dropped first, so nothing drawn from the previous image survives;
    // assigning a wxImage shares its reference-counted data, which is what lets the GetData
    // comparison above match on a later call.
    m_dib.reset();
    m_buffer = wxBitmap();
    m_image = image ? *image : wxImage();

    if (m_image.IsOk()) {
        m_dib = std::make_unique<wxDIB>();
        // A failed DIB is only logged: m_dib stays set, and the zoom and buffer are still set up
        // for the new image.
        if (!m_dib->CreateFromImage(m_image))
            wxLogError("Failed to create DIB.");
        // Outside auto-zoom the current factors are reapplied, so the zoomed size, scrollbars and
        // centring follow the new dimensions; ResizeBuffer then draws the buffer.
        if (m_autoZoom)
            ComputeAutoZoom();
        else
            SetScale(m_xScale, m_yScale);
        ResizeBuffer();
    } else {
        // Nothing to draw: the margins' background shows everywhere.
        Refresh(true);
    }
}

void ImageCanvas::AutoZoom()
{
    // The flag is set before the fit, so every later resize refits too (see OnSize).
    m_autoZoom = true;
    ComputeAutoZoom();
}

void ImageCanvas::SetScale(double xScale, double yScale)
{
    // An explicit zoom ends auto-zoom, so a later resize only recentres.
    m_autoZoom = false;
    m_xScale = xScale;
    m_yScale = yScale;
    ApplyScale();
}

void ImageCanvas::ComputeAutoZoom()
{
    // Without an image the previous factors are kept unchanged.
    if (!m_image.IsOk())
        return;
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    wxLogDebug("Window=(%d,%d)\n", w, h);
    const double factor = lumenade::AutoZoomFactor(w, h, m_image.GetWidth(),
                                                   m_image.GetHeight(), AutoZoomMaxSetting());
    // Both axes get the same factor, so auto-zoom keeps the aspect ratio.
    m_xScale = m_yScale = factor;
    ApplyScale();
}

void ImageCanvas::ApplyScale()
{
    // Without an image the zoomed size is 0 by 0.
    int zoomedWidth = 0, zoomedHeight = 0;
    if (m_image.IsOk()) {
        zoomedWidth = lumenade::ZoomedExtent(m_image.GetWidth(), m_xScale);
        zoomedHeight = lumenade::ZoomedExtent(m_image.GetHeight(), m_yScale);
    }
    if (zoomedWidth != m_zoomedWidth || zoomedHeight != m_zoomedHeight)
        wxLogDebug("New image size=%d,%d", zoomedWidth, zoomedHeight);
    m_zoomedWidth = zoomedWidth;
    m_zoomedHeight = zoomedHeight;

    // The selection in image pixels is kept; only its canvas rectangle is recomputed for the new
    // factors.
    if (m_selection)
        *m_canvasSelection = ImageRectToCanvas(*m_selection);

    // Order matters: the scrollbars and the centring read the zoomed size just set, and
    // CenterImage clears this flag again.
    m_needorigin = true;
    UpdateScrollbars();
    m_bufferDirty = true;
    CenterImage();
    SendZoomEvent();
    Refresh(true);
}

void ImageCanvas::UpdateScrollbars()
{
    if (!m_image.IsOk())
        return;
    // Auto-zoom scrolls by single pixels, fixed zoom by steps of 10.
    const int unit = m_autoZoom ? 1 : 10;
    // The unit counts round up: a zoomed width of 1005 at unit 10 gives 101 units, so the last 5
    // pixels can still be reached.
    const int unitsX = (m_zoomedWidth + unit - 1) / unit;
    const int unitsY = (m_zoomedHeight + unit - 1) / unit;
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    // The view start is kept, and the final true leaves the refresh to the caller (ApplyScale
    // refreshes at its end).
    SetScrollbars(unit, unit, unitsX, unitsY, x, y, true);
}

void ImageCanvas::CenterImage()
{
    const wxPoint old = m_offset;
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // A zoomed image narrower than the client area is centred: a client 800 wide and a zoomed
    // width of 500 give an offset of 150. A wider one starts at 0 and is scrolled instead.
    m_offset.x = w > m_zoomedWidth ? (w - m_zoomedWidth) / 2 : 0;
    m_offset.y = h > m_zoomedHeight ? (h - m_zoomedHeight) / 2 : 0;
    m_needorigin = false;
    // The window contents move by the change in offset, so what is already drawn moves with the
    // image.
    ScrollWindow(m_offset.x - old.x, m_offset.y - old.y, nullptr);
}

void ImageCanvas::OnSize(wxSizeEvent& event)
{
    // Auto-zoom refits on every resize, while fixed zoom only recentres; Skip lets the scrolled
    // window go on with its own size handling.
    if (m_autoZoom)
        ComputeAutoZoom();
    else
        CenterImage();
    event.Skip();
}

void ImageCanvas::SendCanvasEvent(ImageCanvasEvent& event)
{
    event.SetEventObject(this);
    // ProcessEventLocally keeps the event at the target's own handlers; without a target,
    // ProcessEvent lets the command event travel up from the canvas.
    if (m_eventTarget)
        m_eventTarget->ProcessEventLocally(event);
    else
        GetEventHandler()->ProcessEvent(event);
}

void ImageCanvas::SendZoomEvent()
{
    ImageCanvasEvent event(wxEVT_CANVAS_ZOOM, GetId());
    FillZoomEvent(event);
    SendCanvasEvent(event);
    // Children (the paste window) follow the zoom; the event stops at each of
    // them rather than travelling back up to a view.
    for (wxWindow* child : GetChildren())
        child->GetEventHandler()->ProcessEventLocally(event);
}

void ImageCanvas::FillZoomEvent(ImageCanvasEvent& event) const
{
    event.m_xScale = m_xScale;
    event.m_yScale = m_yScale;
    event.m_autoZoom = m_autoZoom;
    event.m_selection = m_selection.get();
}

void ImageCanvas::GetImageOrigin(int* x, int* y) const
{
    int viewX = 0, viewY = 0, unitX = 0, unitY = 0;
    GetViewStart(&viewX, &viewY);
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // The result is the centring offset minus the scrolled distance in pixels: offset 0 with a
    // view start of 3 units of 10 gives -30, so the image's left edge lies 30 pixels left of the
    // client area.
    if (x)
        *x = m_offset.x - viewX * unitX;
    if (y)
        *y = m_offset.y - viewY * unitY;
}

wxPoint ImageCanvas::GetImageOrigin() const
{
    wxPoint p;
    GetImageOrigin(&p.x, &p.y);
    return p;
}

void ImageCanvas::GetShownPixels(std::vector<int>& columns, std::vector<int>& rows) const
{
    columns.clear();
    rows.clear();
    // Both lists stay empty without an image; otherwise each axis is computed from its image
    // extent, its factor, its origin and its client extent.
    if (!m_image.IsOk())
        return;
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    const wxPoint origin = GetImageOrigin();
    columns = lumenade::ShownImagePositions(m_image.GetWidth(), m_xScale, origin.x, w);
    rows = lumenade::ShownImagePositions(m_image.GetHeight(), m_yScale, origin.y, h);
}

int ImageCanvas::ImageToCanvasX(int x) const
{
    return lumenade::ImageToCanvas(x, m_xScale);
}

int ImageCanvas::ImageToCanvasY(int y) const
{
    return lumenade::ImageToCanvas(y, m_yScale);
}

int ImageCanvas::CanvasToImageX(int x, bool clamp) const
{
    int v = lumenade::CanvasToImage(x, m_xScale);
    // Clamping keeps a point in the margins, or past an edge, on the nearest edge pixel: with
    // width 640, a result of 700 becomes 639 and -3 becomes 0. Without an image only the lower
    // bound applies.
    if (clamp) {
        if (m_image.IsOk() && v >= m_image.GetWidth())
            v = m_image.GetWidth() - 1;
        if (v < 0)
            v = 0;
    }
    return v;
}

int ImageCanvas::CanvasToImageY(int y, bool clamp) const
{
    int v = lumenade::CanvasToImage(y, m_yScale);
    if (clamp) {
        if (m_image.IsOk() && v >= m_image.GetHeight())
            v = m_image.GetHeight() - 1;
        if (v < 0)
            v = 0;
    }
    return v;
}

wxRect ImageCanvas::ImageRectToCanvas(const wxRect& rect) const
{
    const wxPoint topLeft(ImageToCanvasX(rect.x), ImageToCanvasY(rect.y));
    const wxPoint bottomRight(ImageToCanvasX(rect.x + rect.width),
                              ImageToCanvasY(rect.y + rect.height));
    // The far corner is the converted end (x + width), and the two-corner wxRect includes both
    // corners.
    return wxRect(topLeft, bottomRight);
}

void ImageCanvas::ResizeBuffer()
{
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // A client area with no width or height gets an empty buffer, which RedrawBuffer and OnDraw
    // then skip.
    if (w < 1 || h < 1) {
        m_buffer = wxBitmap();
    } else {
        m_buffer = MakeCompatibleBitmap(wxSize(w, h));
    }
    RedrawBuffer();
}

void ImageCanvas::UpdateBuffer()
{
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // A size change rebuilds the buffer. Otherwise it is redrawn only when it is marked dirty or
    // when scrolling has moved the image origin since the last draw; in every case the dirty mark
    // is cleared.
    if (!m_buffer.IsOk() || m_buffer.GetWidth() != w || m_buffer.GetHeight() != h)
        ResizeBuffer();
    else if (m_bufferDirty || GetImageOrigin() != m_bufferOrigin)
        RedrawBuffer();
    m_bufferDirty = false;
}

void ImageCanvas::RedrawBuffer()
{
    if (!m_buffer.IsOk() || !m_dib)
        return;
    const wxPoint origin = GetImageOrigin();
    // The origin drawn for is stored so that UpdateBuffer can tell when scrolling has made the
    // buffer stale, and OnDraw knows where to place it.
    m_bufferOrigin = origin;
    wxLogDebug("RedrawBuffer origin=%s", PointToString(origin));
    const wxRect clip(0, 0, m_buffer.GetWidth(), m_buffer.GetHeight());
    // The clip is the whole buffer, so only the part of the zoomed image inside the client area is
    // drawn.
    DrawDIBZoomed(m_buffer, *m_dib, origin.x, origin.y, m_xScale, m_yScale, &clip);
}

void ImageCanvas::DoPrepareDC(wxDC& dc)
{
    const wxPoint origin = GetImageOrigin();
    // This replaces the scrolled window's own preparation, so logical (0, 0) is the image's
    // top-left corner whether the image is centred or scrolled.
    dc.SetDeviceOrigin(origin.x, origin.y);
    dc.SetUserScale(GetScaleX(), GetScaleY());
}

void ImageCanvas::OnDraw(wxDC& dc)
{
    if (m_needorigin)
        wxLogDebug("OnDraw: m_needorigin");
    // The scroll position changes only after the window has been scrolled,
    // so the buffer is brought up to date here, where the origin is final.
    UpdateBuffer();
    if (!m_buffer.IsOk()) {
        wxLogDebug("Nothing to draw");
        return;
    }
    // The DC comes from DoPrepareDC, so its device origin should equal the origin the buffer was
    // drawn for; a mismatch is only logged.
    const wxPoint origin = dc.GetDeviceOrigin();
    wxLogDebug("OnDraw origin=%s", PointToString(origin));
    if (origin != m_bufferOrigin)
        wxLogDebug("Origin %s!=%s", PointToString(origin), PointToString(m_bufferOrigin));

    if (m_zoomedWidth > 0 && m_zoomedHeight > 0 && m_dib) {
        // Only the image part of the buffer is copied; the margins are left
        // to the background.
        wxDCClipper clipper(dc, 0, 0, m_zoomedWidth, m_zoomedHeight);
        // The buffer holds client pixels: drawing it at minus the buffer origin in canvas
        // coordinates puts its pixel (0, 0) at the client's top-left corner.
        dc.DrawBitmap(m_buffer, -m_bufferOrigin.x, -m_bufferOrigin.y, false);
    }
    // The outline is drawn after the image so it stays on top.
    DrawSelection(dc);
}

void ImageCanvas::DrawSelection(wxDC& dc)
{
    if (!m_canvasSelection)
        return;
    // A white line under a black dashed one shows on dark and light images
    // alike (there is no inverting pen under cairo).
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(*wxWHITE, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(*m_canvasSelection);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SHORT_DASH));
    dc.DrawRectangle(*m_canvasSelection);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void ImageCanvas::RefreshOutline(const wxRect& canvasRect)
{
    const wxPoint origin = GetImageOrigin();
    // Only four 3-pixel strips around the outline are invalidated, not the whole rectangle. The
    // canvas rectangle is moved to client coordinates and grown by one pixel on each side: canvas
    // (10,10) 20x20 with origin (5,5) becomes (14,14) 22x22, whose top strip is (14,14) 22x3.
    const wxRect r(canvasRect.x + origin.x - 1, canvasRect.y + origin.y - 1,
                   canvasRect.width + 2, canvasRect.height + 2);
    const int t = 3;
    const wxRect strips[] = {
        wxRect(r.x, r.y, r.width, t),
        wxRect(r.x, r.GetBottom() - t + 1, r.width, t),
        wxRect(r.x, r.y, t, r.height),
        wxRect(r.GetRight() - t + 1, r.y, t, r.height),
    };
    for (const wxRect& strip : strips)
        Refresh(false, &strip);
}

void ImageCanvas::ScrollWindow(int dx, int dy, const wxRect* rect)
{
    wxLogDebug("ScrollWindow(%d,%d,%s)", dx, dy, rect ? RectToString(*rect) : wxString("NULL"));
    // Logs the shift, then scrolls as the base class does.
    wxScrolledWindow::ScrollWindow(dx, dy, rect);
}

void ImageCanvas::Refresh(bool eraseBackground, const wxRect* rect)
{
    wxLogDebug("Refresh(%s,%s)", BoolText(eraseBackground),
               rect ? RectToString(*rect) : wxString());
    wxScrolledWindow::Refresh(eraseBackground, rect);
}

void ImageCanvas::ClearSelection()
{
    // The old outline is invalidated before both rectangles are dropped, since afterwards its
    // position is gone; no event is sent here.
    if (m_canvasSelection)
        RefreshOutline(*m_canvasSelection);
    m_selection.reset();
    m_canvasSelection.reset();
}

void ImageCanvas::EndDrag()
{
    m_anchor.reset();
    // The capture taken on left press is released only when still held.
    if (HasCapture())
        ReleaseMouse();
}

void ImageCanvas::SendSelectionEvent()
{
    ImageCanvasEvent event(wxEVT_CANVAS_SELECTION, GetId());
    FillZoomEvent(event);
    SendCanvasEvent(event);
}

void ImageCanvas::OnMouse(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    const wxPoint origin = GetImageOrigin();
    // Each mouse event is first converted to a clamped image pixel, so a drag outside the image or
    // the window still yields an edge pixel.
    const int ix = CanvasToImageX(p.x - origin.x, true);
    const int iy = CanvasToImageY(p.y - origin.y, true);

    // A left press in selection mode captures the mouse, so the drag keeps reporting after it
    // leaves the window, and anchors the selection at the pressed pixel.
    if (m_rectangleSelection && event.LeftDown()) {
        if (!HasCapture())
            CaptureMouse();
        m_anchor = std::make_unique<wxPoint>(ix, iy);
    }

    if (m_anchor && m_rectangleSelection && event.Dragging()) {
        ClearSelection();
        // Each drag step replaces the selection with the box spanning anchor and pointer,
        // whichever way the drag goes; the corner constructor makes it inclusive, so a drag back
        // to the anchor pixel gives 1x1.
        m_selection = std::make_unique<wxRect>(
            wxPoint(std::min(m_anchor->x, ix), std::min(m_anchor->y, iy)),
            wxPoint(std::max(m_anchor->x, ix), std::max(m_anchor->y, iy)));
        m_canvasSelection = std::make_unique<wxRect>(ImageRectToCanvas(*m_selection));
        RefreshOutline(*m_canvasSelection);

        // Dragging past an edge scrolls toward it.
        int w = 0, h = 0;
        GetClientSize(&w, &h);
        if (!PointInRect(wxRect(0, 0, w, h), p)) {
            int ux = 0, uy = 0;
            GetScrollPixelsPerUnit(&ux, &uy);
            // Past an edge the view moves by the overshoot plus one unit, in whole units: client
            // width 400, pointer x 425 and unit 10 give dx = 425 - 399 + 10 = 36, then 3 units.
            // With no scroll unit nothing scrolls, which also keeps the division below from
            // dividing by zero.
            if (ux > 0 && uy > 0) {
                int dx = 0, dy = 0;
                if (p.x > w - 1)
                    dx = p.x - (w - 1) + ux;
                else if (p.x < 0)
                    dx = p.x - ux;
                if (p.y > h - 1)
                    dy = p.y - (h - 1) + uy;
                else if (p.y < 0)
                    dy = p.y - uy;
                dx /= ux;
                dy /= uy;
                int viewX = 0, viewY = 0;
                GetViewStart(&viewX, &viewY);
                Scroll(viewX + dx, viewY + dy);
            }
        }
    }

    // A release ends the drag and frees the capture.
    if (m_anchor && event.LeftUp())
        EndDrag();

    // The selection event goes out on every left release, even outside selection mode.
    if (event.LeftUp())
        SendSelectionEvent();

    // A status event follows every mouse event with the zoom and the selection and, when there is
    // an image, the clamped pixel and its colour.
    ImageCanvasEvent status(wxEVT_CANVAS_STATUS, GetId());
    FillZoomEvent(status);
    if (m_image.IsOk()) {
        status.m_pixelX = ix;
        status.m_pixelY = iy;
        status.m_colour.Set(m_image.GetRed(ix, iy), m_image.GetGreen(ix, iy),
                            m_image.GetBlue(ix, iy));
    }
    SendCanvasEvent(status);
}

void ImageCanvas::OnMouseCaptureLost(wxMouseCaptureLostEvent& WXUNUSED(event))
{
    // Another window took the mouse: the drag ends where it was, as with a
    // release.
    if (m_anchor) {
        // No ReleaseMouse here: the capture is already gone.
        m_anchor.reset();
        SendSelectionEvent();
    }
}

void ImageCanvas::SetRectangleSelection(bool on)
{
    m_rectangleSelection = on;
    if (m_selection) {
        wxLogDebug("SetRectangleSelection");
        ClearSelection();
    }
    // EndDrag also releases the mouse capture if the canvas still holds it.
    if (m_anchor)
        EndDrag();
    SendSelectionEvent();
}

void ImageCanvas::OnChar(wxKeyEvent& event)
{
    wxLogDebug("ImageCanvas::OnChar");
    // Skipped so the key goes on to default handling.
    event.Skip();
}

void ImageCanvas::OnEraseBackground(wxEraseEvent& event)
{
    // Skipped so the default erase paints the margins; the image area is then covered from the
    // buffer in OnDraw.
    event.Skip();
}
