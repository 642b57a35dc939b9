// A plain window that paints an image held elsewhere, centred in its client
// area at its natural size.
#pragma once

#include <wx/window.h>

class wxDC;
class wxImage;

class SimpleImageWindow : public wxWindow
{
public:
    /// Worked with the mouse only and drawn without a focus mark: no stop
    /// for Tab, which would seem to lose the focus there.
    bool AcceptsFocusFromKeyboard() const override { return false; }

    /// The image is not owned and may be null; it is read at every paint, so
    /// the owner may change it and refresh the window.
    SimpleImageWindow(wxWindow* parent, wxWindowID id, wxImage* image,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = 0);

    /// Where the image's top-left corner goes in a client area: centred, each
    /// offset (client - image) / 2 truncated toward zero, negative when the
    /// image is larger.
    static wxPoint ImageOrigin(const wxSize& client, const wxSize& image);

    /// Draws the part of the image that falls inside the client area (an
    /// image larger than the window is never converted whole).
    void Draw(wxDC& dc);

protected:
    wxImage* m_image;

private:
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
