// The exchange format between the application and its tools, uncompressed
// 24-bit BMP, read and written directly: it is what every interactive run
// moves twice, and the toolkit's general BMP handler reads it byte by byte
// through a stream. Every other BMP flavour goes through the toolkit.
#pragma once

#include <cstddef>
#include <cstdio>

class wxImage;

namespace lmtool {

/// Decodes a BMP that is uncompressed 24-bit with a 40-byte or larger info
/// header into "image". Returns false, leaving "image" alone, for any other
/// BMP. The data must already have passed ProbeImage.
bool DecodePlainBmp(const unsigned char* data, size_t size, wxImage& image);

/// Writes the image as an uncompressed 24-bit BMP; false on a write error.
bool EncodeBmp24(const wxImage& image, FILE* out);

}  // namespace lmtool
