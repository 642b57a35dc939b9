// Uncompressed 24-bit BMP, written directly.
#include "imaging/bmp_codec.h"

#include "imaging/channel_order.h"
#include "imaging/image_resolution.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <wx/image.h>

namespace lmtool {

namespace {

constexpr size_t kBlockBytes = size_t(1) << 20;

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

    // Rows go out bottom first, a block of rows at a time. A block of about a
    // megabyte stays in the processor's cache between its filling and its
    // write, and is small enough that making it costs next to nothing; every
    // byte of it, row padding included, is written before it goes out.
    const size_t rowsPerBlock = stride >= kBlockBytes ? 1 : kBlockBytes / stride;
    const std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[rowsPerBlock * stride]);
    if (!block)
        return false;
    const unsigned char* rgb = image.GetData();
    const size_t padding = stride - width * 3;
    size_t y = height;
    while (y > 0) {
        const size_t rows = y < rowsPerBlock ? y : rowsPerBlock;
        for (size_t i = 0; i < rows; ++i) {
            unsigned char* row = block.get() + i * stride;
            SwapOuterChannels(rgb + (y - 1 - i) * width * 3, row, width);
            std::memset(row + width * 3, 0, padding);
        }
        if (std::fwrite(block.get(), 1, rows * stride, out) != rows * stride)
            return false;
        y -= rows;
    }
    return true;
}

}  // namespace lmtool
