// Images over buffers in large memory pages.
#include "imaging/large_allocation.h"

#include <wx/image.h>

namespace lmtool {

bool CreateLargeImage(wxImage& image, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    void* data = AllocateLarge(size_t(width) * size_t(height) * 3);
    if (!data)
        return false;
    // The image takes the buffer and frees it with free().
    image.SetData(static_cast<unsigned char*>(data), width, height);
    return image.IsOk();
}

}  // namespace lmtool
