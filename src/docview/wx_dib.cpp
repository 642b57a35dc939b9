// The display bitmap and its drawing functions.
#include "docview/wx_dib.h"

#include <wx/dc.h>

#include <cairo.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxDIB, wxGDIObject);

namespace {

wxDIBRefData* DataOf(const wxDIB& dib)
{
    return static_cast<wxDIBRefData*>(dib.GetRefData());
}

}  // namespace

bool wxDIB::CreateFromImage(const wxImage& image)
{
    UnRef();
    auto* data = new wxDIBRefData;
    if (image.IsOk()) {
        data->m_image = image;  // shares the pixels
        data->m_width = image.GetWidth();
        data->m_height = image.GetHeight();
    }
    SetRefData(data);
    return HasBitmap();
}

int wxDIB::GetWidth() const
{
    return GetRefData() ? DataOf(*this)->m_width : 0;
}

int wxDIB::GetHeight() const
{
    return GetRefData() ? DataOf(*this)->m_height : 0;
}

lumenade::RgbSource wxDIB::GetPixels() const
{
    lumenade::RgbSource source;
    if (!HasBitmap())
        return source;
    const wxDIBRefData* data = DataOf(*this);
    source.pixels = data->m_image.GetData();
    source.width = data->m_width;
    source.height = data->m_height;
    source.stride = static_cast<std::size_t>(data->m_width) * 3;
    return source;
}

wxGDIRefData* wxDIB::CreateGDIRefData() const
{
    return new wxDIBRefData;
}

wxGDIRefData* wxDIB::CloneGDIRefData(const wxGDIRefData* data) const
{
    const auto* from = static_cast<const wxDIBRefData*>(data);
    auto* copy = new wxDIBRefData;
    copy->m_image = from->m_image;
    copy->m_width = from->m_width;
    copy->m_height = from->m_height;
    return copy;
}

void ClipZoomedBlit(const wxRect& clip, double xScale, double yScale,
                    int& srcX, int& srcY, int& srcWidth, int& srcHeight,
                    int& destX, int& destY, int& destWidth, int& destHeight)
{
    lumenade::ClipZoomedBlit({clip.x, clip.y, clip.width, clip.height}, xScale, yScale,
                             srcX, srcY, srcWidth, srcHeight, destX, destY, destWidth,
                             destHeight);
}

void DrawDIBZoomed(wxBitmap& target, const wxDIB& dib, int x, int y, double xScale,
                   double yScale, const wxRect* clip)
{
    if (!(xScale > 0) || !(yScale > 0) || !dib.HasBitmap() || !target.IsOk())
        return;
    const lumenade::RgbSource source = dib.GetPixels();

    // The destination rectangle of the blit, cut to the clip; the pixels in
    // it are then mapped one by one rather than stretched from the truncated
    // source rectangle, so nothing shifts against the pointer coordinates.
    int srcX = 0, srcY = 0, srcWidth = source.width, srcHeight = source.height;
    int destX = x, destY = y;
    int destWidth = lumenade::ZoomedExtent(source.width, xScale);
    int destHeight = lumenade::ZoomedExtent(source.height, yScale);
    if (clip) {
        ClipZoomedBlit(*clip, xScale, yScale, srcX, srcY, srcWidth, srcHeight, destX, destY,
                       destWidth, destHeight);
    }
    if (destWidth <= 0 || destHeight <= 0)
        return;

    // The bitmap's pixels are written straight into its cairo surface, which
    // drawing the bitmap then uses as it is; raw pixel access through the
    // toolkit would convert the whole bitmap into a fresh surface at every
    // paint.
    cairo_t* cr = target.CairoCreate();
    if (!cr)
        return;
    cairo_surface_t* surface = cairo_get_target(cr);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24) {
        cairo_destroy(cr);
        return;
    }
    cairo_surface_flush(surface);
    lumenade::RgbTarget out;
    out.pixels = cairo_image_surface_get_data(surface);
    out.width = cairo_image_surface_get_width(surface);
    out.height = cairo_image_surface_get_height(surface);
    out.stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    out.layout = lumenade::PixelLayout::Xrgb32;
    if (out.pixels) {
        lumenade::ScaleZoomedRegionBanded(source, xScale, yScale, x, y,
                                          {destX, destY, destWidth, destHeight}, out,
                                          lumenade::DisplayFillBands());
    }
    cairo_surface_mark_dirty(surface);
    cairo_destroy(cr);
}

wxBitmap MakeCompatibleBitmap(wxDC& WXUNUSED(dc), const wxSize& size)
{
    return MakeCompatibleBitmap(size);
}

wxBitmap MakeCompatibleBitmap(const wxSize& size)
{
    if (size.x < 1 || size.y < 1)
        return wxBitmap();
    wxBitmap bitmap;
    if (!bitmap.Create(size.x, size.y, 24))
        return wxBitmap();
    return bitmap;
}

void PrintDIB(wxDC& dc, const wxBitmap& bitmap, int x, int y)
{
    if (!bitmap.IsOk())
        return;
    dc.DrawBitmap(bitmap, x, y, false);
}
