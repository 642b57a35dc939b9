// The floating window of a paste being placed.
#include "docview/paste_window.h"

#include "docview/image_canvas.h"
#include "docview/image_canvas_event.h"
#include "docview/image_document.h"
#include "docview/image_view.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/log.h>

// The table routes the OK button, keys, every mouse event, capture loss, close and background
// erase of this window. The canvas's scroll and size events are bound in the constructor instead,
// because they come from another window.
wxBEGIN_EVENT_TABLE(PasteWindow, SimpleImageWindow)
    EVT_BUTTON(wxID_OK, PasteWindow::OnOK)
    EVT_CHAR(PasteWindow::OnChar)
    EVT_MOUSE_EVENTS(PasteWindow::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(PasteWindow::OnCaptureLost)
    EVT_CLOSE(PasteWindow::OnClose)
    EVT_ERASE_BACKGROUND(PasteWindow::OnEraseBackground)
wxEND_EVENT_TABLE()

namespace {

// Scroll and size changes of the canvas move what the paste lies over.
const wxEventType kCanvasMoves[] = {
    wxEVT_SIZE, wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
    wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
    wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_MOUSEWHEEL,
};

// The part [visible] of the whole paste scaled to zoomed, nearest neighbour:
// destination pixel x of the whole comes from source column x * W / w.
wxImage ScaledPart(const wxImage& source, const wxSize& zoomed, const wxRect& visible)
{
    // The part has exactly the visible size. The third argument, false, skips clearing it, since
    // every byte is written below.
    wxImage part(visible.width, visible.height, false);
    const int sw = source.GetWidth();
    const int sh = source.GetHeight();
    // Each destination column's source column is computed once and stored as a byte offset, three
    // bytes a pixel. With source width 100, zoomed width 300 and visible.x 30, column 0 maps to
    // 30*100/300 = 10, stored as 30. The products are 64-bit so that high zooms cannot overflow
    // int, and the clamp keeps rounding inside the row.
    std::vector<size_t> column(static_cast<size_t>(visible.width));
    for (int x = 0; x < visible.width; ++x) {
        const int64_t sx = int64_t(visible.x + x) * sw / zoomed.x;
        column[x] = size_t(std::clamp<int64_t>(sx, 0, sw - 1)) * 3;
    }
    const unsigned char* src = source.GetData();
    unsigned char* dst = part.GetData();
    int previousRow = -1;
    for (int y = 0; y < visible.height; ++y) {
        const int64_t sy = std::clamp<int64_t>(int64_t(visible.y + y) * sh / zoomed.y, 0, sh - 1);
        unsigned char* out = dst + size_t(y) * visible.width * 3;
        // Above zoom 1, neighbouring output rows often map to the same source row; at zoom 4 each
        // source row serves four. Such a row is copied from the previous output row rather than
        // sampled again. The first row never takes this branch, since previousRow starts at -1.
        if (sy == previousRow) {
            std::copy(out - size_t(visible.width) * 3, out, out);
            continue;
        }
        const unsigned char* in = src + size_t(sy) * sw * 3;
        for (int x = 0; x < visible.width; ++x) {
            out[x * 3] = in[column[x]];
            out[x * 3 + 1] = in[column[x] + 1];
            out[x * 3 + 2] = in[column[x] + 2];
        }
        previousRow = int(sy);
    }
    return part;
}

}  // namespace

// The base window is given the address of m_scaledImage, which Place refills before each refresh.
PasteWindow::PasteWindow(ImageCanvas* canvas, wxWindowID id, ImageView* view, const wxImage& image)
    : SimpleImageWindow(canvas, id, &m_scaledImage, wxDefaultPosition, wxDefaultSize,
                        wxSIMPLE_BORDER | wxWANTS_CHARS),
      m_view(view),
      m_pastedImage(image),
      m_canvas(canvas)
{
    // Zoom events reach this window itself. The move events are bound on the canvas, so the
    // destructor must unbind them, or the canvas would call into a deleted window.
    Bind(wxEVT_CANVAS_ZOOM, &PasteWindow::OnCanvasZoom, this);
    for (wxEventType type : kCanvasMoves)
        m_canvas->Bind(type, &PasteWindow::OnCanvasMoved, this);
    // m_imagePosition starts at (0,0), so the paste opens over the image's top-left pixel. SetZoom
    // also calls Place, which builds the first picture.
    SetZoom(m_view->GetZoom());
    SetCursor(wxCursor(wxCURSOR_HAND));
    Show();
}

PasteWindow::~PasteWindow()
{
    for (wxEventType type : kCanvasMoves)
        m_canvas->Unbind(type, &PasteWindow::OnCanvasMoved, this);
}

void PasteWindow::SetZoom(double factor)
{
    m_zoom = factor;
    int w = 0;
    int h = 0;
    // An invalid image or a factor of zero or below gives the 1×1 size. Otherwise the size is
    // truncated: 10 pixels at 0.25 become 2.
    if (m_pastedImage.IsOk() && factor > 0) {
        w = int(m_pastedImage.GetWidth() * factor);
        h = int(m_pastedImage.GetHeight() * factor);
    }
    // If either side falls below 1, both become 1. A 3-pixel-wide paste at zoom 0.25 is shown as
    // 1×1.
    if (w < 1 || h < 1)
        w = h = 1;
    m_zoomedSize = wxSize(w, h);
    // The canvas origin is derived from the image pixel, so after a zoom the paste stays over the
    // same pixel.
    m_canvasOrigin = wxPoint(m_canvas->ImageToCanvasX(m_imagePosition.x),
                             m_canvas->ImageToCanvasY(m_imagePosition.y));
    Place();
}

void PasteWindow::Place()
{
    if (!m_pastedImage.IsOk())
        return;
    // The prepared DC carries the canvas's scroll offset, so logical canvas coordinates convert to
    // positions in the canvas window.
    wxClientDC dc(m_canvas);
    m_canvas->PrepareDC(dc);
    const wxRect whole(dc.LogicalToDeviceX(m_canvasOrigin.x), dc.LogicalToDeviceY(m_canvasOrigin.y),
                       m_zoomedSize.x, m_zoomedSize.y);
    // Only the part over the canvas is a window: at a high zoom the whole
    // paste may be far larger than any window can be.
    wxRect shown = whole.Intersect(wxRect(m_canvas->GetClientSize()));
    // When no part of the paste lies over the canvas, a 1×1 window stays at the paste's corner and
    // shows its top-left pixel.
    if (shown.IsEmpty())
        shown = wxRect(whole.GetPosition(), wxSize(1, 1));
    // Say the whole paste is at (-50,10), 400×300, on a 300×200 canvas. Then shown is
    // (0,10,300,190), and the visible part inside the paste is (50,0,300,190).
    m_scaledImage = ScaledPart(m_pastedImage, m_zoomedSize,
                               wxRect(shown.GetPosition() - whole.GetPosition(), shown.GetSize()));
    SetSize(shown);
    Refresh(true);
}

void PasteWindow::OnCanvasZoom(ImageCanvasEvent& event)
{
    SetZoom(event.m_xScale);
}

void PasteWindow::OnCanvasMoved(wxEvent& event)
{
    // Skipping lets the canvas scroll or resize itself. Place is deferred so that it reads the
    // canvas's scroll position after that.
    event.Skip();
    CallAfter(&PasteWindow::Place);
}

void PasteWindow::OnMouse(wxMouseEvent& event)
{
    const wxPoint window = GetPosition();
    if (event.LeftDown()) {
        wxClientDC dc(m_canvas);
        m_canvas->PrepareDC(dc);
        const wxPoint whole(dc.LogicalToDeviceX(m_canvasOrigin.x), dc.LogicalToDeviceY(m_canvasOrigin.y));
        // The offset is measured from the whole paste's corner, not from this window, which may
        // show only part of the paste.
        m_grabOffset = window + event.GetPosition() - whole;
        m_dragging = true;
        // Capture keeps the drag going when the pointer leaves this window.
        if (!HasCapture())
            CaptureMouse();
    }
    if (event.LeftIsDown() && m_dragging && event.Dragging()) {
        // The pointer counts as being within the canvas.
        const wxSize canvas = m_canvas->GetSize();
        wxPoint p = window + event.GetPosition();
        // Clamping the pointer to the canvas bounds how far past an edge the paste's corner can be
        // dragged.
        p.x = std::clamp(p.x, 0, canvas.x);
        p.y = std::clamp(p.y, 0, canvas.y);
        const wxPoint corner = p - m_grabOffset;
        wxClientDC dc(m_canvas);
        m_canvas->PrepareDC(dc);
        m_canvasOrigin = wxPoint(dc.DeviceToLogicalX(corner.x), dc.DeviceToLogicalY(corner.y));
        m_imagePosition = wxPoint(m_canvas->CanvasToImageX(m_canvasOrigin.x, false),
                                  m_canvas->CanvasToImageY(m_canvasOrigin.y, false));
        Place();
    }
    if (event.LeftUp() && m_dragging) {
        if (HasCapture())
            ReleaseMouse();
        m_dragging = false;
    }
    event.Skip();
}

void PasteWindow::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Losing capture ends the drag, since no button-up will arrive.
    m_dragging = false;
}

void PasteWindow::Submit()
{
    // Once closing has begun, nothing is submitted.
    if (m_closing)
        return;
    // If the view's document is not an ImageDocument, the cast yields null and nothing is
    // submitted.
    if (ImageDocument* doc = wxDynamicCast(m_view->GetDocument(), ImageDocument))
        doc->SubmitPaste(m_imagePosition, m_pastedImage);
}

void PasteWindow::OnOK(wxCommandEvent&)
{
    // Submit must run first, because Close sends the close event at once and OnClose sets
    // m_closing, which would make Submit do nothing.
    Submit();
    Close(true);
}

void PasteWindow::OnChar(wxKeyEvent& event)
{
    wxLogDebug("PasteWindow::OnChar");
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        Submit();
        Close(true);
        break;
    case WXK_ESCAPE:
        Close(true);
        break;
    default:
        event.Skip();
    }
}

void PasteWindow::OnClose(wxCloseEvent&)
{
    // A second close event does nothing.
    if (m_closing)
        return;
    m_closing = true;
    if (m_dragging) {
        if (HasCapture())
            ReleaseMouse();
        m_dragging = false;
    }
    if (ImageDocument* doc = wxDynamicCast(m_view->GetDocument(), ImageDocument))
        doc->ClearPasteWindow();
    // Deleted once the event that closed it has been handled.
    Hide();
    wxTheApp->ScheduleForDestruction(this);
}

// The background is left unerased; the window's picture is drawn by the base window.
void PasteWindow::OnEraseBackground(wxEraseEvent&)
{
}
