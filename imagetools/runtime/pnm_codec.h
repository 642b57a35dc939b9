// PNM images (P2, P3, P5, P6), decoded here rather than by the toolkit,
// whose decoder is not safe with malformed headers.
#pragma once

#include <cstddef>
#include <string>

class wxImage;

namespace lmtool {

/// Decodes a PNM file that passed ProbeImage into an RGB image; samples are
/// scaled from the file's range to 0-255 (values above the range count as
/// its top). False with a reason when the samples are short or malformed.
bool DecodePnm(const unsigned char* data, size_t size, wxImage& image, std::string& error);

}  // namespace lmtool
