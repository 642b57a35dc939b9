// PNM images (P1 to P6), decoded here rather than by the toolkit, whose
// decoder is not safe with malformed headers.
#pragma once

#include <cstddef>
#include <string>

class wxImage;

namespace lmtool {

/// Decodes a PNM file that passed ProbeImage into an RGB image; samples are
/// scaled from the file's range to 0-255 (values above the range count as
/// its top), bitmap pixels are black for 1 and white for 0. False with a
/// reason when the samples are malformed, or short of one whole row. When
/// they end after a whole row, the rest of the picture is grey and "damage"
/// says why.
bool DecodePnm(const unsigned char* data, size_t size, wxImage& image, std::string& error,
               std::string& damage);

}  // namespace lmtool
