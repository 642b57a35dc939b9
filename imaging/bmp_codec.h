// BMP decoded and written here. The exchange format between the
// application and its tools, uncompressed 24-bit BMP, is what every
// interactive run moves twice, and the toolkit's general BMP handler reads
// it byte by byte through a stream; the toolkit's RLE decoder writes outside
// its image on malformed runs, and its palette decoder reads past the end of
// the palette for pixel indexes the palette does not hold. Only the true
// colour flavours of 16 and 32 bits go through the toolkit, once the file's
// structure has been checked.
#pragma once

#include <cstddef>
#include <cstdio>

class wxImage;

namespace lmtool {

/// Decodes a BMP that is uncompressed 24-bit with a 40-byte or larger info
/// header into "image". Returns false, leaving "image" alone, for any other
/// BMP. The data must already have passed ProbeImage.
bool DecodePlainBmp(const unsigned char* data, size_t size, wxImage& image);

/// As DecodePlainBmp, within the file's own bytes: "data" (from
/// AllocateLarge, "size" bytes of it the file) ends up holding the picture,
/// which "image" takes, and is set to null. Returns false, with the bytes
/// and "image" left alone, for any other BMP. No second buffer of the
/// picture's size is made, so none of its pages is new to the process.
bool DecodePlainBmpInPlace(unsigned char*& data, size_t size, wxImage& image);

/// Decodes an uncompressed 1-, 4- or 8-bit BMP with a 40-byte or larger info
/// header into "image"; an index beyond the palette is colour black. Returns
/// false, leaving "image" alone, for any other BMP (or when memory is short).
/// The data must already have passed ProbeImage.
bool DecodePaletteBmp(const unsigned char* data, size_t size, wxImage& image);

/// Decodes an RLE4 or RLE8 BMP into "image"; pixels the runs skip or leave
/// out are those of colour 0, and runs past the picture's edge are dropped.
/// Returns false, leaving "image" alone, for any other BMP (or when memory
/// is short). The data must already have passed ProbeImage.
bool DecodeRleBmp(const unsigned char* data, size_t size, wxImage& image);

/// True for the BMPs the three decoders above are for: those never go to the
/// toolkit's decoder, even when decoding them fails.
bool IsDecodedHere(const unsigned char* data, size_t size);

/// Writes the image as an uncompressed 24-bit BMP; false on a write error.
bool EncodeBmp24(const wxImage& image, FILE* out);

}  // namespace lmtool
