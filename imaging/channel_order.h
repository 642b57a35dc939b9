// Rows of three-byte pixels turned between RGB and BGR order: the toolkit's
// images hold RGB, BMP files hold BGR.
#pragma once

#include <cstddef>

namespace lmtool {

/// Writes the "pixels" three-byte pixels of "src" to "dst", which does not
/// overlap it, with the first and third byte of each swapped. Only the
/// pixels' own bytes are read and written.
void SwapOuterChannels(const unsigned char* src, unsigned char* dst, size_t pixels);

}  // namespace lmtool
