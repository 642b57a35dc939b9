// Uncompressed 24-bit BMP, written directly.
#include "imaging/bmp_codec.h"

#include "imaging/image_resolution.h"

#include <cstdint>
#include <cstring>
#include <opencv2/core/utility.hpp>
#include <vector>
#include <wx/image.h>

namespace lmtool {

namespace {

void PutLe32(unsigned char* p, uint32_t v)
{
    p[0] = v & 0xff;
    p[1] = (v >> 8) & 0xff;
    p[2] = (v >> 16) & 0xff;
    p[3] = (v >> 24) & 0xff;
}

void PutLe16(unsigned char* p, uint32_t v)
{
    p[0] = v & 0xff;
    p[1] = (v >> 8) & 0xff;
}

// Swaps the outer channels of one row: BGR <-> RGB.
void SwapRow(const unsigned char* src, unsigned char* dst, size_t width)
{
    for (size_t x = 0; x < width; ++x, src += 3, dst += 3) {
        const unsigned char b = src[0], g = src[1], r = src[2];
        dst[0] = r;
        dst[1] = g;
        dst[2] = b;
    }
}

}  // namespace

bool EncodeBmp24(const wxImage& image, FILE* out)
{
    const size_t width = size_t(image.GetWidth()), height = size_t(image.GetHeight());
    const size_t stride = (width * 3 + 3) & ~size_t(3);
    const uint64_t pixelBytes = uint64_t(stride) * height;
    unsigned char header[54] = {'B', 'M'};
    PutLe32(header + 2, pixelBytes + 54 > 0xffffffffu ? 0 : uint32_t(pixelBytes + 54));
    PutLe32(header + 10, 54);
    PutLe32(header + 14, 40);
    PutLe32(header + 18, uint32_t(width));
    PutLe32(header + 22, uint32_t(height));
    PutLe16(header + 26, 1);
    PutLe16(header + 28, 24);
    PutLe32(header + 34, pixelBytes > 0xffffffffu ? 0 : uint32_t(pixelBytes));
    // The picture's own resolution, or none (0) when it has none.
    uint32_t ppmX = 0, ppmY = 0;
    lmimage::ResolutionPixelsPerMetre(image, ppmX, ppmY);
    PutLe32(header + 38, ppmX);
    PutLe32(header + 42, ppmY);
    if (std::fwrite(header, 1, sizeof header, out) != sizeof header)
        return false;

    // Rows go out bottom first, a block of rows at a time.
    const size_t rowsPerBlock = stride > (4 << 20) ? 1 : (4 << 20) / stride;
    std::vector<unsigned char> block(rowsPerBlock * stride, 0);
    const unsigned char* rgb = image.GetData();
    size_t y = height;
    while (y > 0) {
        const size_t rows = y < rowsPerBlock ? y : rowsPerBlock;
        cv::parallel_for_(cv::Range(0, int(rows)), [&](const cv::Range& r) {
            for (size_t i = size_t(r.start); i < size_t(r.end); ++i)
                SwapRow(rgb + (y - 1 - i) * width * 3, block.data() + i * stride, width);
        });
        if (std::fwrite(block.data(), 1, rows * stride, out) != rows * stride)
            return false;
        y -= rows;
    }
    return true;
}

}  // namespace lmtool
