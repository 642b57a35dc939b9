// The floating window in which a pasted picture is placed before it becomes
// part of the image: dragged over the canvas at the canvas's zoom, applied
// with Enter, dropped with Escape.
#pragma once

#include <wx/image.h>

#include "controls/simple_image_window.h"

class ImageCanvas;
class ImageCanvasEvent;
class ImageView;

class PasteWindow : public SimpleImageWindow
{
public:
    /// Opens over the canvas at the image's top-left corner, at the view's
    /// last zoom.
    PasteWindow(ImageCanvas* canvas, wxWindowID id, ImageView* view, const wxImage& image);
    ~PasteWindow() override;

    /// Scales the shown picture to the zoom and places the window.
    void SetZoom(double factor);

    /// The image pixel under the paste's top-left corner: where it goes.
    wxPoint GetImagePosition() const { return m_imagePosition; }
    /// Size of the whole paste at the current zoom (the window shows the part
    /// of it that lies inside the canvas).
    wxSize GetZoomedSize() const { return m_zoomedSize; }

private:
    void OnOK(wxCommandEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCanvasZoom(ImageCanvasEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnCanvasMoved(wxEvent& event);

    /// Puts the window over the visible part of the paste and fills the
    /// shown picture with just that part, scaled.
    void Place();
    void Submit();

    bool m_dragging = false;
    wxPoint m_grabOffset;      // pointer position in the whole paste at the press
    wxPoint m_imagePosition;
    ImageView* m_view;
    wxImage m_pastedImage;
    ImageCanvas* m_canvas;
    wxImage m_scaledImage;     // the visible part, zoomed; what the base window paints
    double m_zoom = 1.0;
    wxSize m_zoomedSize{1, 1};
    wxPoint m_canvasOrigin;    // the paste's top-left corner in canvas coordinates
    bool m_closing = false;

    wxDECLARE_EVENT_TABLE();
};
