// The scrolled window that shows a document's current image: fixed zoom or
// auto-zoom, the zoomed image centred when smaller than the window, drawn from
// a client-sized off-screen buffer, and a rectangle selection in image pixels.
#pragma once

#include "docview/wx_dib.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

#include <memory>
#include <vector>

class ImageCanvasEvent;

/// Coordinates: client coordinates are pixels of the client area; canvas
/// coordinates are pixels of the zoomed image with (0, 0) at its top-left
/// corner (the logical coordinates of a DC prepared by DoPrepareDC); image
/// coordinates are pixels of the image. Every conversion truncates toward zero.
class ImageCanvas : public wxScrolledWindow
{
public:
    ImageCanvas(wxWindow* parent, wxWindowID id = wxID_ANY,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxSUNKEN_BORDER | wxNO_FULL_REPAINT_ON_RESIZE);
    ~ImageCanvas() override;

    /// Where the canvas sends its ImageCanvasEvents: its own view. With no
    /// target they travel up the window chain as command events (and the
    /// document framework hands them to whichever view is active).
    void SetEventTarget(wxEvtHandler* target) { m_eventTarget = target; }
    wxEvtHandler* GetEventTarget() const { return m_eventTarget; }

    /// Shows the image, sharing its pixels (no copy); null shows nothing.
    void SetImage(const wxImage* image);
    /// Leaves auto-zoom and applies these factors.
    void SetScale(double xScale, double yScale);
    /// Turns auto-zoom on and fits the image into the window.
    void AutoZoom();
    /// Switches rectangle selection mode; always drops the current selection
    /// (and a drag under way) and reports an empty selection.
    void SetRectangleSelection(bool on);

    /// Copies the zoom and the selection pointer into the event.
    void FillZoomEvent(ImageCanvasEvent& event) const;

    /// The client position of the zoomed image's top-left corner.
    void GetImageOrigin(int* x, int* y) const;
    wxPoint GetImageOrigin() const;

    int ImageToCanvasX(int x) const;
    int ImageToCanvasY(int y) const;
    /// With clamp, the result is kept inside the image.
    int CanvasToImageX(int x, bool clamp) const;
    int CanvasToImageY(int y, bool clamp) const;
    /// Corners (ImageToCanvas(x), ImageToCanvas(y)) and
    /// (ImageToCanvas(x + width), ImageToCanvas(y + height)), both inclusive.
    wxRect ImageRectToCanvas(const wxRect& rect) const;

    /// Draws the selection's outline on a prepared DC.
    void DrawSelection(wxDC& dc);

    /// Device origin at the image origin, user scale the window's own (1, 1).
    void DoPrepareDC(wxDC& dc) override;
    void OnDraw(wxDC& dc) override;
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    double GetXScale() const { return m_xScale; }
    double GetYScale() const { return m_yScale; }
    bool IsAutoZoom() const { return m_autoZoom; }
    bool IsRectangleSelection() const { return m_rectangleSelection; }
    bool IsDragging() const { return m_anchor != nullptr; }
    /// The selection in image pixels, or null.
    const wxRect* GetSelection() const { return m_selection.get(); }
    /// The selection in canvas pixels, or null.
    const wxRect* GetCanvasSelection() const { return m_canvasSelection.get(); }
    wxSize GetZoomedSize() const { return wxSize(m_zoomedWidth, m_zoomedHeight); }
    /// The centring offset of the zoomed image in the client area.
    wxPoint GetOffset() const { return m_offset; }
    const wxImage& GetImage() const { return m_image; }
    /// The image columns and rows whose crossings the client area shows at
    /// the present zoom and scroll position (what a paint draws), ascending.
    void GetShownPixels(std::vector<int>& columns, std::vector<int>& rows) const;
    /// The off-screen buffer (empty without an image or client area).
    const wxBitmap& GetBuffer() const { return m_buffer; }

    /// Brings the buffer up to the client size, the image origin and the zoom;
    /// painting does this first.
    void UpdateBuffer();

private:
    void ComputeAutoZoom();
    void ApplyScale();
    void UpdateScrollbars();
    void CenterImage();
    void SendZoomEvent();
    void SendCanvasEvent(ImageCanvasEvent& event);
    void ResizeBuffer();
    void RedrawBuffer();
    void ClearSelection();
    void EndDrag();
    void SendSelectionEvent();
    /// Repaints the strips under a selection outline (canvas coordinates).
    void RefreshOutline(const wxRect& canvasRect);

    void OnChar(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    bool m_bufferDirty = false;
    wxImage m_image;
    wxPoint m_bufferOrigin{0, 0};
    double m_xScale = 1.0;
    double m_yScale = 1.0;
    bool m_needorigin = false;
    wxPoint m_offset{0, 0};
    std::unique_ptr<wxRect> m_selection;
    std::unique_ptr<wxRect> m_canvasSelection;
    std::unique_ptr<wxPoint> m_anchor;
    std::unique_ptr<wxDIB> m_dib;
    wxBitmap m_buffer;
    int m_zoomedWidth = 0;
    int m_zoomedHeight = 0;
    bool m_autoZoom = true;
    bool m_rectangleSelection = false;
    wxEvtHandler* m_eventTarget = nullptr;

    wxDECLARE_CLASS(ImageCanvas);
    wxDECLARE_EVENT_TABLE();
};
