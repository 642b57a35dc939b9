// Applying per-channel lookup tables to 8-bit RGB pixels.
#include "adjust/rgb_tables.h"

#include <algorithm>

#include "adjust/pixel_parts.h"

namespace {

// Each output byte depends only on the input byte at the same position, so writing the three bytes
// in place gives the same result as writing to a separate buffer. Indexing by std::uint8_t keeps
// every lookup within the 256 entries.
void ApplyRange(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels,
                const RgbTables& t)
{
    for (std::size_t i = 0; i < pixels; ++i, src += 3, dst += 3) {
        const std::uint8_t r = src[0], g = src[1], b = src[2];
        dst[0] = t.red[r];
        dst[1] = t.green[g];
        dst[2] = t.blue[b];
    }
}

}  // namespace

ByteTable IdentityTable()
{
    ByteTable table;
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(i);
    return table;
}

ByteTable ToByteTable(const std::vector<int>& table)
{
    // Starting from the identity means entries beyond a short input map to themselves, and input
    // beyond 256 entries is ignored. Clamping turns -5 into 0 and 300 into 255.
    ByteTable bytes = IdentityTable();
    const std::size_t n = std::min<std::size_t>(table.size(), 256);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(std::clamp(table[i], 0, 255));
    return bytes;
}

RgbTables ComposeRgbTables(const ByteTable& master, const ByteTable& red, const ByteTable& green,
                           const ByteTable& blue)
{
    RgbTables tables;
    for (int i = 0; i < 256; ++i) {
        // The master table is applied after the colour's own table: if red[10] is 20 and
        // master[20] is 25, then tables.red[10] is 25.
        tables.red[i] = master[red[i]];
        tables.green[i] = master[green[i]];
        tables.blue[i] = master[blue[i]];
    }
    return tables;
}

void ApplyRgbTables(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixelCount,
                    const RgbTables& tables, unsigned threads)
{
    if (!src || !dst || pixelCount == 0)
        return;
    const unsigned parts = lumenade::PixelParts(pixelCount, threads);
    // Part i ends exactly where part i + 1 begins, so the ranges meet without gaps or overlap.
    // Offsets are multiplied by 3 because each pixel is three bytes.
    lumenade::RunParts(parts, [&](unsigned i) {
        const std::size_t begin = lumenade::PartBegin(pixelCount, i, parts);
        const std::size_t end = lumenade::PartBegin(pixelCount, i + 1, parts);
        ApplyRange(src + 3 * begin, dst + 3 * begin, end - begin, tables);
    });
}
