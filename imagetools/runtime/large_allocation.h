// Big pixel buffers in large memory pages. A 12-megapixel photograph takes
// thousands of page faults per buffer in small pages, which costs more than
// most of the tools' arithmetic; large pages cut that by a factor of 512.
#pragma once

#include <cstddef>

class wxImage;

namespace lmtool {

/// Allocates "bytes" that can be released with free(); buffers of several
/// megabytes are aligned to and advised into large pages. Null on failure.
void* AllocateLarge(size_t bytes);

/// Makes "image" a new width x height RGB image (pixels undefined) over a
/// buffer from AllocateLarge; false when memory is short.
bool CreateLargeImage(wxImage& image, int width, int height);

/// Makes OpenCV allocate its matrices with AllocateLarge. Call once at start.
void UseLargeAllocationsForMatrices();

}  // namespace lmtool
