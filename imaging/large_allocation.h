// Images and OpenCV matrices over buffers in large memory pages.
#pragma once

#include <cstddef>

#include "imaging/large_pages.h"

class wxImage;

namespace lmtool {

/// Makes "image" a new width x height RGB image (pixels undefined) over a
/// buffer from AllocateLarge; false when memory is short.
bool CreateLargeImage(wxImage& image, int width, int height);

/// Makes OpenCV allocate its matrices with AllocateLarge. Call once at start.
void UseLargeAllocationsForMatrices();

}  // namespace lmtool
