// BMP decoded here: the plain 24-bit exchange format, the uncompressed
// palette flavours and the RLE flavours.
#include "imaging/bmp_codec.h"

#include "imaging/channel_order.h"
#include "imaging/image_resolution.h"
#include "imaging/large_allocation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#include <wx/image.h>

namespace lmtool {

namespace {

// The top byte is widened to uint32_t before its shift by 24, since a byte of 128 or more shifted
// that far as an int would pass int's range; the three lower bytes fit an int as they are.
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint32_t Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Runs body(first, end) over [0, rows) in a few threads when the work is big
// enough to be worth them.
template <typename Body>
void ForRows(size_t rows, size_t bytesPerRow, const Body& body)
{
    // hardware_concurrency gives 0 when it cannot tell, and max turns that into one core.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // One part per 4 MiB of rows, at most 8 and no more than the cores. Example: 3000 rows of 9000
    // bytes are 27,000,000 bytes, six whole 4 MiB units, so 7 parts on an 8-core machine.
    const size_t parts = std::min({cores, size_t(8), rows * bytesPerRow / (size_t(4) << 20) + 1});
    if (parts <= 1) {
        body(size_t(0), rows);
        return;
    }
    std::vector<std::thread> threads;
    // Each part takes step rows, rounded up, so the last part may be shorter: with 3000 rows in 7
    // parts step is 429, and the threads start at 429, 858, ..., 2574, the last running to 3000.
    const size_t step = (rows + parts - 1) / parts;
    for (size_t first = step; first < rows; first += step)
        threads.emplace_back([&body, first, end = std::min(rows, first + step)] { body(first, end); });
    // The calling thread does the first part itself while the others run, and every thread is
    // joined before the return, so the captured body outlives them all.
    body(size_t(0), std::min(rows, step));
    for (std::thread& t : threads)
        t.join();
}

// The colours of a 1-, 4- or 8-bit BMP, as RGB, for every index its pixels
// can hold: the palette lies between the info header and the pixels, and an
// index beyond the colours it holds is black.
using Palette = unsigned char[256][3];

void ReadPalette(const unsigned char* data, uint32_t headerSize, unsigned bpp, size_t offset,
                 Palette& palette)
{
    // Zeroing first makes every index the palette does not hold black.
    std::memset(palette, 0, sizeof palette);
    const size_t paletteAt = 14 + size_t(headerSize);
    // The colours-used field of the info header; 0, or a count beyond what bpp bits can index,
    // means the full 2^bpp.
    size_t colours = Le32(data + 46);
    if (colours == 0 || colours > (1u << bpp))
        colours = 1u << bpp;
    // Only as many 4-byte entries as fit between the palette's start and the pixels are read, and
    // none when the pixels start before it. Example: 8 bits, a 40-byte header and offset 1078 put
    // the palette at 54, giving (1078 - 54) / 4 = 256 entries. Both callers check offset <= size
    // first.
    colours = paletteAt <= offset ? std::min(colours, (offset - paletteAt) / 4) : 0;
    for (size_t i = 0; i < colours; ++i) {
        // Entries are stored as blue, green, red and an unused byte; they are kept as RGB.
        palette[i][0] = data[paletteAt + 4 * i + 2];
        palette[i][1] = data[paletteAt + 4 * i + 1];
        palette[i][2] = data[paletteAt + 4 * i];
    }
}

// Where the rows of a plain 24-bit uncompressed BMP lie in its bytes.
struct PlainLayout {
    size_t width = 0, height = 0, stride = 0, offset = 0;
    bool topDown = false;
};

// False unless `data` is such a BMP whose rows all lie within its `size`.
bool PlainLayoutOf(const unsigned char* data, size_t size, PlainLayout& layout)
{
    // Refuses files under 54 bytes, info headers under 40 bytes, any depth but 24 and any
    // compression.
    if (!data || size < 54 || Le32(data + 14) < 40 || Le16(data + 28) != 24 || Le32(data + 30) != 0)
        return false;
    const int32_t w = static_cast<int32_t>(Le32(data + 18));
    const int32_t h = static_cast<int32_t>(Le32(data + 22));
    // A negative height marks rows stored top first; INT32_MIN is refused because its negation
    // does not fit an int32_t.
    if (w <= 0 || h == 0 || h == INT32_MIN)
        return false;
    layout.topDown = h < 0;
    layout.width = size_t(w);
    layout.height = size_t(layout.topDown ? -int64_t(h) : h);
    // Rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes and a stride of 16.
    layout.stride = (layout.width * 3 + 3) & ~size_t(3);
    layout.offset = Le32(data + 10);
    // Dividing the bytes after offset by stride, rather than multiplying stride by height, keeps
    // this check from overflowing.
    return layout.offset <= size && (size - layout.offset) / layout.stride >= layout.height;
}

}  // namespace

bool DecodePlainBmp(const unsigned char* data, size_t size, wxImage& image)
{
    PlainLayout layout;
    if (!PlainLayoutOf(data, size, layout))
        return false;
    const size_t width = layout.width, height = layout.height, stride = layout.stride, offset = layout.offset;
    const bool topDown = layout.topDown;
    if (!CreateLargeImage(image, int(width), int(height)))
        return false;
    unsigned char* rgb = image.GetData();
    // Image row y reads file row y when the file is top-down, else row height - 1 - y. The rows
    // are independent of each other, so ForRows may split them among threads.
    ForRows(height, stride, [&](size_t first, size_t end) {
        for (size_t y = first; y < end; ++y)
            SwapOuterChannels(data + offset + (topDown ? y : height - 1 - y) * stride,
                              rgb + y * width * 3, width);
    });
    // Fields 38 and 42 of the info header hold the horizontal and vertical resolution in pixels
    // per metre.
    lmimage::SetResolutionPixelsPerMetre(image, Le32(data + 38), Le32(data + 42));
    return true;
}

bool DecodePlainBmpInPlace(unsigned char*& data, size_t size, wxImage& image)
{
    PlainLayout layout;
    if (!PlainLayoutOf(data, size, layout))
        return false;
    const size_t width = layout.width, height = layout.height, stride = layout.stride, offset = layout.offset;
    const bool topDown = layout.topDown;
    const size_t row = width * 3;
    // Read before the pixels move, because the final memmove writes over the header.
    const uint32_t ppmX = Le32(data + 38), ppmY = Le32(data + 42);
    // The rows first turn to RGB and into top-down order where they lie, two
    // at a time (row y with row height - 1 - y of a bottom-up file), a piece
    // at a time through a few pixels on the stack; then they move down, in
    // order, over the header and the rows' padding.
    constexpr size_t kPiece = 1024;
    // Each work item is a pair of rows, (height + 1) / 2 of them, each pair touching two strides;
    // with an odd height the middle row pairs with itself (a == b).
    ForRows((height + 1) / 2, 2 * stride, [&](size_t first, size_t end) {
        unsigned char spare[3 * kPiece];
        for (size_t y = first; y < end; ++y) {
            unsigned char* upper = data + offset + y * stride;
            unsigned char* lower = data + offset + (height - 1 - y) * stride;
            for (size_t x = 0; x < width; x += kPiece) {
                const size_t n = std::min(kPiece, width - x);
                unsigned char* a = upper + 3 * x;
                unsigned char* b = lower + 3 * x;
                // spare holds the upper piece, already turned to RGB.
                SwapOuterChannels(a, spare, n);
                // Top-down rows, and the middle row, stay where they are and are only turned
                // through spare, because SwapOuterChannels needs src and dst apart.
                if (topDown || a == b) {
                    std::memcpy(a, spare, 3 * n);
                    if (a != b) {
                        SwapOuterChannels(b, spare, n);
                        std::memcpy(b, spare, 3 * n);
                    }
                } else {
                    // Bottom-up: the lower piece goes, turned, into the upper's place, then the
                    // saved upper piece into the lower's, so the pair trades places and channels
                    // in one pass. Example: with height 4, y = 1 swaps file rows 1 and 2.
                    SwapOuterChannels(b, a, n);
                    std::memcpy(b, spare, 3 * n);
                }
            }
        }
    });
    // Row y moves to y * row, which never lies after its source at offset + y * stride. The rows
    // go in ascending order, so no row is overwritten before it has moved, and memmove copes with
    // a row that overlaps its own destination.
    for (size_t y = 0; y < height; ++y)
        std::memmove(data + y * row, data + offset + y * stride, row);
    // The image takes the buffer as its pixels; the caller's pointer is then cleared, leaving it
    // nothing to free.
    image.SetData(data, int(width), int(height));
    data = nullptr;
    lmimage::SetResolutionPixelsPerMetre(image, ppmX, ppmY);
    return true;
}

bool IsDecodedHere(const unsigned char* data, size_t size)
{
    // Only info headers of 40 bytes or more qualify; 16- and 32-bit files and every other
    // combination return false and go to the toolkit.
    if (size < 54 || Le32(data + 14) < 40)
        return false;
    const unsigned bpp = Le16(data + 28), compression = Le32(data + 30);
    switch (bpp) {
    case 1: return compression == 0;
    // 4-bit takes compression 2 (RLE4), 8-bit compression 1 (RLE8).
    case 4: return compression == 0 || compression == 2;
    case 8: return compression == 0 || compression == 1;
    case 24: return compression == 0;
    default: return false;
    }
}

bool DecodePaletteBmp(const unsigned char* data, size_t size, wxImage& image)
{
    if (size < 54)
        return false;
    const uint32_t headerSize = Le32(data + 14);
    const unsigned bpp = Le16(data + 28);
    const int32_t w = static_cast<int32_t>(Le32(data + 18));
    const int32_t h = static_cast<int32_t>(Le32(data + 22));
    // headerSize <= size - 14 keeps the palette's start inside the file; size >= 54 makes the
    // subtraction safe.
    if (headerSize < 40 || headerSize > size - 14 || (bpp != 1 && bpp != 4 && bpp != 8) ||
        Le32(data + 30) != 0 || w <= 0 || h == 0 || h == INT32_MIN)
        return false;
    const bool topDown = h < 0;
    const size_t width = size_t(w), height = size_t(topDown ? -int64_t(h) : h);
    // Rows of bpp-bit pixels are padded to 4 bytes: a width of 10 at 4 bits is 40 bits, (40 + 31)
    // / 32 = 2 words, so 8 bytes.
    const size_t stride = ((width * bpp + 31) / 32) * 4;
    const size_t offset = Le32(data + 10);
    if (offset > size || (size - offset) / stride < height)
        return false;
    Palette palette;
    ReadPalette(data, headerSize, bpp, offset, palette);
    if (!CreateLargeImage(image, int(width), int(height)))
        return false;
    unsigned char* rgb = image.GetData();
    // Pixels are packed from the high bits of each byte down.
    const unsigned perByte = 8 / bpp, mask = (1u << bpp) - 1;
    ForRows(height, stride, [&](size_t first, size_t end) {
        for (size_t y = first; y < end; ++y) {
            const unsigned char* src = data + offset + (topDown ? y : height - 1 - y) * stride;
            unsigned char* dst = rgb + y * width * 3;
            for (size_t x = 0; x < width; ++x, dst += 3) {
                // With 4 bits, perByte is 2: pixel x = 3 sits in byte 1 at shift 4 * (2 - 1 - 1) =
                // 0, the low nibble, while x = 2 takes the high nibble at shift 4.
                const unsigned shift = bpp * (perByte - 1 - x % perByte);
                std::memcpy(dst, palette[(src[x / perByte] >> shift) & mask], 3);
            }
        }
    });
    lmimage::SetResolutionPixelsPerMetre(image, Le32(data + 38), Le32(data + 42));
    return true;
}

bool DecodeRleBmp(const unsigned char* data, size_t size, wxImage& image)
{
    if (size < 54)
        return false;
    const uint32_t headerSize = Le32(data + 14);
    const unsigned bpp = Le16(data + 28), compression = Le32(data + 30);
    const bool rle8 = compression == 1 && bpp == 8, rle4 = compression == 2 && bpp == 4;
    const int32_t w = static_cast<int32_t>(Le32(data + 18));
    const int32_t h = static_cast<int32_t>(Le32(data + 22));
    // Heights of 0 or less are refused, so RLE rows are only taken bottom up.
    if (headerSize < 40 || headerSize > size - 14 || (!rle8 && !rle4) || w <= 0 || h <= 0)
        return false;
    const size_t width = size_t(w), height = size_t(h);
    const size_t offset = Le32(data + 10);
    // No length is checked against the rows here; the run loop checks each read against size
    // instead.
    if (offset > size)
        return false;
    Palette palette;
    ReadPalette(data, headerSize, bpp, offset, palette);

    if (!CreateLargeImage(image, int(width), int(height)))
        return false;
    unsigned char* rgb = image.GetData();
    // Every pixel starts as colour 0, so pixels that are skipped or missing stay that colour.
    for (size_t i = 0; i < width * height; ++i)
        std::memcpy(rgb + 3 * i, palette[0], 3);
    // Rows run bottom up; x and y stay within [0, width] and [0, height].
    size_t x = 0, y = 0;
    // Writes only inside the picture. x stops at width, so a run that passes the row's edge is
    // dropped and never wraps onto the next row. y counts from the bottom and maps to image row
    // height - 1 - y.
    auto put = [&](unsigned index) {
        if (x < width && y < height)
            std::memcpy(rgb + ((height - 1 - y) * width + x) * 3, palette[index], 3);
        if (x < width)
            ++x;
    };
    size_t pos = offset;
    // The loop also ends at the file's end with no end-of-bitmap code; the unreached pixels keep
    // colour 0 and true is still returned.
    while (pos + 2 <= size && y < height) {
        const unsigned count = data[pos], code = data[pos + 1];
        pos += 2;
        // An encoded run: count pixels of one index, or in RLE4 of two indices taken in turn, high
        // nibble first.
        if (count > 0) {
            for (unsigned i = 0; i < count && x < width; ++i)
                put(rle8 ? code : (i & 1) ? code & 15 : code >> 4);
        } else if (code == 0) {
            // End of line: the next row up, back at column 0.
            x = 0;
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (pos + 2 > size)
                break;
            // A delta moves right and up by the next two bytes, clamped to the picture's edges.
            x = std::min(width, x + data[pos]);
            y = std::min(height, y + data[pos + 1]);
            pos += 2;
        } else {
            // Absolute mode: code literal pixels, one byte each in RLE8 or two to a byte in RLE4,
            // their bytes padded to an even count. Example: RLE4 with code 5 takes 3 bytes, and
            // pos moves on 4.
            const size_t bytes = rle8 ? code : (code + 1) / 2;
            if (bytes > size - pos)
                break;
            for (unsigned i = 0; i < code; ++i)
                put(rle8 ? data[pos + i] : (i & 1) ? data[pos + i / 2] & 15 : data[pos + i / 2] >> 4);
            pos += (bytes + 1) & ~size_t(1);
        }
    }
    lmimage::SetResolutionPixelsPerMetre(image, Le32(data + 38), Le32(data + 42));
    return true;
}

}  // namespace lmtool
