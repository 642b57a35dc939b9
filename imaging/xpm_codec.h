// XPM images: the strings of the file are taken out here and handed to the
// toolkit's XPM decoder, whose own reading of the file's text overlaps its
// copies when it removes comments.
#pragma once

#include <cstddef>
#include <string>

class wxImage;

namespace lmtool {

/// Decodes an XPM file that passed ProbeImage into "image"; transparent
/// pixels are masked. False with a reason when the strings are fewer than
/// the header asks for or the toolkit refuses them.
bool DecodeXpm(const unsigned char* data, size_t size, wxImage& image, std::string& error);

}  // namespace lmtool
