// The TIFF writer's options for 8-bit RGB.
#include "imaging/tiff_options.h"

#include <tiffio.h>
#include <wx/image.h>
#include <wx/imagtiff.h>

namespace lmimage {

// Accepts uncompressed data, LZW, JPEG, both Deflate codes (the Adobe one and the older one) and
// PackBits; any other code, such as a fax coding, gives false.
bool IsRgbTiffCompression(long compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_JPEG:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
        return true;
    default:
        return false;
    }
}

void SetRgbTiffOptions(wxImage& image)
{
    // These three overwrite whatever layout the picture carried from the file it was read from; a
    // 1-bit bilevel TIFF's 1 sample of 1 bit becomes 3 samples of 8.
    image.SetOption(wxIMAGE_OPTION_TIFF_SAMPLESPERPIXEL, 3);
    image.SetOption(wxIMAGE_OPTION_TIFF_BITSPERSAMPLE, 8);
    image.SetOption(wxIMAGE_OPTION_TIFF_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // A compression is replaced only when one is set and unfit; with none set the option stays
    // unset.
    if (image.HasOption(wxIMAGE_OPTION_TIFF_COMPRESSION) &&
        !IsRgbTiffCompression(image.GetOptionInt(wxIMAGE_OPTION_TIFF_COMPRESSION)))
        image.SetOption(wxIMAGE_OPTION_TIFF_COMPRESSION, COMPRESSION_LZW);
}

}  // namespace lmimage
