// Turning decoded pixels upright by their EXIF orientation.
#include "imaging/orientation.h"

#include "imaging/large_allocation.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <wx/image.h>

namespace lmimage {

bool OrientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

int OrientationAfterTiffReader(int orientation)
{
    switch (orientation) {
    case 5:
    case 7:
        return 5;
    case 6:
    case 8:
        return 7;
    default:
        return 1;
    }
}

namespace {

// Copies the pixels of one plane (3 bytes a pixel, or 1 for transparency)
// from stored to upright places: the stored element (x, y) lands at
// origin + x * stepX + y * stepY elements of the new plane.
void Remap(const unsigned char* src, unsigned char* dst, ptrdiff_t w, ptrdiff_t h, size_t bytes,
           ptrdiff_t origin, ptrdiff_t stepX, ptrdiff_t stepY)
{
    // Tiles keep the scattered writes of the quarter turns within the cache.
    constexpr ptrdiff_t kTile = 64;
    const ptrdiff_t b = ptrdiff_t(bytes);
    for (ptrdiff_t ty = 0; ty < h; ty += kTile) {
        const ptrdiff_t yEnd = std::min(h, ty + kTile);
        for (ptrdiff_t tx = 0; tx < w; tx += kTile) {
            const ptrdiff_t xEnd = std::min(w, tx + kTile);
            for (ptrdiff_t y = ty; y < yEnd; ++y) {
                const unsigned char* s = src + (y * w + tx) * b;
                unsigned char* d = dst + (origin + tx * stepX + y * stepY) * b;
                for (ptrdiff_t x = tx; x < xEnd; ++x, s += b, d += stepX * b)
                    std::memcpy(d, s, bytes);
            }
        }
    }
}

// The options the readers set that describe the picture, not its pixels'
// places; those that name a side follow it when the sides swap.
const wxString kOptions[] = {
    wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_OPTION_RESOLUTION, wxIMAGE_OPTION_QUALITY,
    wxIMAGE_OPTION_FILENAME, wxIMAGE_OPTION_TIFF_BITSPERSAMPLE, wxIMAGE_OPTION_TIFF_SAMPLESPERPIXEL,
    wxIMAGE_OPTION_TIFF_COMPRESSION, wxIMAGE_OPTION_TIFF_PHOTOMETRIC, wxIMAGE_OPTION_TIFF_IMAGEDESCRIPTOR,
    wxIMAGE_OPTION_PNG_FORMAT, wxIMAGE_OPTION_PNG_BITDEPTH,
};
const wxString kSideOptions[][2] = {
    {wxIMAGE_OPTION_RESOLUTIONX, wxIMAGE_OPTION_RESOLUTIONY},
    {wxIMAGE_OPTION_ORIGINAL_WIDTH, wxIMAGE_OPTION_ORIGINAL_HEIGHT},
};

}  // namespace

bool OrientUpright(wxImage& image, int orientation)
{
    if (!image.IsOk() || orientation <= 1 || orientation > 8)
        return true;
    const ptrdiff_t w = image.GetWidth(), h = image.GetHeight();
    const bool swap = OrientationSwapsSides(orientation);
    const ptrdiff_t outW = swap ? h : w;
    // Where the stored pixel (x, y) lands, in pixels of the upright picture.
    ptrdiff_t origin = 0, stepX = 1, stepY = outW;
    switch (orientation) {
    case 2:  // mirrored left to right: (x, y) -> (w-1-x, y)
        origin = w - 1, stepX = -1, stepY = outW;
        break;
    case 3:  // turned half way: (x, y) -> (w-1-x, h-1-y)
        origin = (h - 1) * outW + (w - 1), stepX = -1, stepY = -outW;
        break;
    case 4:  // mirrored top to bottom: (x, y) -> (x, h-1-y)
        origin = (h - 1) * outW, stepX = 1, stepY = -outW;
        break;
    case 5:  // rows become columns: (x, y) -> (y, x)
        origin = 0, stepX = outW, stepY = 1;
        break;
    case 6:  // turned a quarter clockwise: (x, y) -> (h-1-y, x)
        origin = h - 1, stepX = outW, stepY = -1;
        break;
    case 7:  // (x, y) -> (h-1-y, w-1-x)
        origin = (w - 1) * outW + (h - 1), stepX = -outW, stepY = -1;
        break;
    case 8:  // turned a quarter anticlockwise: (x, y) -> (y, w-1-x)
        origin = (w - 1) * outW, stepX = -outW, stepY = 1;
        break;
    }
    wxImage out;
    if (!lmtool::CreateLargeImage(out, int(swap ? h : w), int(swap ? w : h)))
        return false;
    if (image.HasAlpha()) {
        auto* alpha = static_cast<unsigned char*>(std::malloc(size_t(w) * size_t(h)));
        if (!alpha)
            return false;
        Remap(image.GetAlpha(), alpha, w, h, 1, origin, stepX, stepY);
        out.SetAlpha(alpha);  // the image frees it with free()
    }
    Remap(image.GetData(), out.GetData(), w, h, 3, origin, stepX, stepY);
    if (image.HasMask())
        out.SetMaskColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
    for (const wxString& name : kOptions)
        if (image.HasOption(name))
            out.SetOption(name, image.GetOption(name));
    for (const auto& pair : kSideOptions)
        for (int i = 0; i < 2; ++i)
            if (image.HasOption(pair[i]))
                out.SetOption(pair[swap ? 1 - i : i], image.GetOption(pair[i]));
    image = out;
    return true;
}

}  // namespace lmimage
