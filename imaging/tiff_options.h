// The TIFF writer's options for a picture of 8-bit RGB. A picture read from
// a TIFF carries that file's layout and compression in its options, and the
// toolkit's TIFF writer uses them again: a compression made for bilevel or
// other special data (fax codings, NeXT, SGILog) makes writing 24-bit colour
// fail.
#pragma once

class wxImage;

namespace lmimage {

/// True for the compressions the TIFF library writes 8-bit RGB with.
bool IsRgbTiffCompression(long compression);

/// Sets the options of an 8-bit RGB TIFF: 3 samples of 8 bits, RGB
/// photometric, and the picture's own compression when it fits such a
/// picture, else LZW.
void SetRgbTiffOptions(wxImage& image);

}  // namespace lmimage
