// A plain window that paints an image held elsewhere.
#include "controls/simple_image_window.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/image.h>

wxBEGIN_EVENT_TABLE(SimpleImageWindow, wxWindow)
    EVT_PAINT(SimpleImageWindow::OnPaint)
wxEND_EVENT_TABLE()

SimpleImageWindow::SimpleImageWindow(wxWindow* parent, wxWindowID id, wxImage* image,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style, "panel"), m_image(image)
{
}

// With a 100x50 client and a 31x20 image the origin is (34, 15). A 121-wide image in 100 gives
// (100 - 121) / 2 = -10.
wxPoint SimpleImageWindow::ImageOrigin(const wxSize& client, const wxSize& image)
{
    // C++ integer division truncates toward zero, as the centring needs.
    return wxPoint((client.GetWidth() - image.GetWidth()) / 2,
                   (client.GetHeight() - image.GetHeight()) / 2);
}

void SimpleImageWindow::Draw(wxDC& dc)
{
    if (!m_image || !m_image->IsOk())
        return;
    const wxSize client = GetClientSize();
    const wxSize size = m_image->GetSize();
    const wxPoint origin = ImageOrigin(client, size);
    const wxRect placed(origin, size);
    // Clipping the placed rectangle to the client area leaves only the part of the image that can
    // be seen.
    const wxRect visible = placed.Intersect(wxRect(client));
    if (visible.IsEmpty())
        return;
    // The whole image fits, so it is converted to a bitmap as it is.
    if (visible == placed) {
        dc.DrawBitmap(wxBitmap(*m_image), origin, false);
        return;
    }
    // The sub-image rectangle is in image coordinates: with an origin x of -10, the visible part
    // starts at image x 10.
    const wxImage part = m_image->GetSubImage(wxRect(visible.GetPosition() - origin, visible.GetSize()));
    dc.DrawBitmap(wxBitmap(part), visible.GetPosition(), false);
}

void SimpleImageWindow::OnPaint(wxPaintEvent&)
{
    // A paint handler must create a wxPaintDC, even when Draw returns early.
    wxPaintDC dc(this);
    Draw(dc);
}
