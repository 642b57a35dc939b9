// The printing resolution a picture carries in its image options (dots per
// inch or per centimetre, as the toolkit's readers set them), kept through
// every change to the picture and through the tools' exchange files.
#pragma once

#include <cstdint>

class wxImage;

namespace lmimage {

/// Copies the resolution options of "from" onto "to"; leaves "to" alone when
/// "from" has none.
void CopyResolution(const wxImage& from, wxImage& to);

/// The horizontal and vertical resolution in pixels per metre, as BMP stores
/// it; both 0 when the image has none.
void ResolutionPixelsPerMetre(const wxImage& image, uint32_t& x, uint32_t& y);

/// Sets the image's resolution from BMP's pixels per metre, as dots per inch
/// (300 dpi is stored as 11811 pixels per metre and comes back as 300); does
/// nothing when either value is 0.
void SetResolutionPixelsPerMetre(wxImage& image, uint32_t x, uint32_t y);

/// The resolution in dots per inch, rounded; both 0 when the image has none.
void ResolutionDotsPerInch(const wxImage& image, int& x, int& y);

}  // namespace lmimage
