// The display bitmap of an image and the drawing functions built on it: the
// canvas fills its client-sized off-screen buffer with the visible, zoomed
// part of the image, and printing draws an ordinary bitmap.
#pragma once

#include "docview/zoomed_drawing.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/gdiobj.h>
#include <wx/image.h>

class wxDC;

/// Reference data of a wxDIB: a handle to the image's pixels (shared with the
/// image, never copied) and the image's size.
class wxDIBRefData : public wxGDIRefData
{
public:
    bool IsOk() const override { return m_image.IsOk(); }
    /// Drops the pixels; the DIB then has nothing to draw.
    void Free() { m_image = wxImage(); m_width = m_height = 0; }

    int m_width = 0;
    int m_height = 0;
    wxImage m_image;
};

/// The display bitmap of one image: cheap to make (it keeps a handle to the
/// image's pixels) and drawn zoomed by DrawDIBZoomed. Copies share the data.
class wxDIB : public wxGDIObject
{
public:
    wxDIB() = default;

    /// Replaces the DIB's data by a handle to the image's pixels. Returns
    /// whether the DIB has something to draw (the image is valid).
    bool CreateFromImage(const wxImage& image);

    /// Whether there are pixels to draw (the old "bitmap handle is set").
    bool HasBitmap() const { return IsOk(); }
    int GetWidth() const;
    int GetHeight() const;
    /// The pixels as packed RGB rows; empty when there are none.
    lumenade::RgbSource GetPixels() const;

protected:
    wxGDIRefData* CreateGDIRefData() const override;
    wxGDIRefData* CloneGDIRefData(const wxGDIRefData* data) const override;

private:
    wxDECLARE_DYNAMIC_CLASS(wxDIB);
};

/// ClipZoomedBlit of a toolkit rectangle (see zoomed_drawing.h).
void ClipZoomedBlit(const wxRect& clip, double xScale, double yScale,
                    int& srcX, int& srcY, int& srcWidth, int& srcHeight,
                    int& destX, int& destY, int& destWidth, int& destHeight);

/// Draws the DIB into a 24-bit bitmap (made by MakeCompatibleBitmap) with its top-left corner at (x, y),
/// zoomed by the two factors (nearest neighbour, every target pixel mapped
/// exactly), limited to the clip rectangle when one is given. Pixels of the
/// bitmap outside the zoomed image keep what they held. Draws nothing for a
/// factor that is not positive or a DIB without pixels.
void DrawDIBZoomed(wxBitmap& target, const wxDIB& dib, int x, int y, double xScale,
                   double yScale, const wxRect* clip = nullptr);

/// A 24-bit bitmap of the given size for off-screen drawing; empty (not
/// valid) when the size is below 1 in either direction or the platform
/// refuses.
wxBitmap MakeCompatibleBitmap(wxDC& dc, const wxSize& size);
wxBitmap MakeCompatibleBitmap(const wxSize& size);

/// Draws the bitmap unscaled (one bitmap pixel per logical unit of the DC) at
/// (x, y); printing and print preview use it. Nothing for an invalid bitmap.
void PrintDIB(wxDC& dc, const wxBitmap& bitmap, int x, int y);
