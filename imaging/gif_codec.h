// GIF images, decoded here rather than by the toolkit, whose decoder
// crashes on some malformed compressed data that no structure check can
// tell apart from sound data short of decoding it.
#pragma once

#include <cstddef>
#include <string>

class wxImage;

namespace lmtool {

/// Decodes the first picture of a GIF file that passed ProbeImage into an
/// RGB image of that picture's size; transparent pixels are white. False
/// with a reason for malformed data. Compressed data that ends before the
/// last pixel leaves the rest grey, and "damage" says why.
bool DecodeGif(const unsigned char* data, size_t size, wxImage& image, std::string& error,
               std::string& damage);

}  // namespace lmtool
