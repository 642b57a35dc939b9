// A first look at an image file before it is decoded.
#include "imaging/image_probe.h"

#include <cstring>

namespace lmtool {

const char* FormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Pnm: return "PNM";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Xpm: return "XPM";
    case ImageFormat::Unknown: break;
    }
    return "unknown";
}

namespace {

// Bounds-checked little- and big-endian readers over the file.
class Bytes
{
public:
    Bytes(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    size_t Size() const { return m_size; }
    bool Has(uint64_t pos, uint64_t n) const { return pos <= m_size && n <= m_size - pos; }
    unsigned U8(uint64_t pos) const { return m_data[pos]; }
    uint32_t Le16(uint64_t p) const { return m_data[p] | (m_data[p + 1] << 8); }
    uint32_t Le32(uint64_t p) const { return Le16(p) | (uint32_t(Le16(p + 2)) << 16); }
    uint32_t Be16(uint64_t p) const { return (m_data[p] << 8) | m_data[p + 1]; }
    uint32_t Be32(uint64_t p) const { return (uint32_t(Be16(p)) << 16) | Be16(p + 2); }
    uint64_t Le64(uint64_t p) const { return Le32(p) | (uint64_t(Le32(p + 4)) << 32); }
    uint64_t Be64(uint64_t p) const { return (uint64_t(Be32(p)) << 32) | Be32(p + 4); }
    bool Equals(uint64_t pos, const char* text) const
    {
        const size_t n = std::strlen(text);
        return Has(pos, n) && std::memcmp(m_data + pos, text, n) == 0;
    }

private:
    const unsigned char* m_data;
    size_t m_size;
};

ImageProbe Fail(ImageProbe p, const std::string& why)
{
    p.error = why;
    return p;
}

// Size checks common to every format; bytesPerPixel is what the decoder
// allocates for each pixel of the image.
ImageProbe WithSize(ImageProbe p, uint64_t w, uint64_t h, uint64_t bytesPerPixel)
{
    p.width = w;
    p.height = h;
    if (w == 0 || h == 0)
        return Fail(p, std::string(FormatName(p.format)) + " image with no pixels");
    if (w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
        return Fail(p, std::string(FormatName(p.format)) + " image of " + std::to_string(w) + "x" +
                           std::to_string(h) + " pixels is too large");
    p.decodeBytes = w * h * bytesPerPixel;
    return p;
}

// A file that ends early: damaged but partly readable once its image data
// has begun, else refused.
ImageProbe Truncated(ImageProbe p, bool dataBegun, const std::string& why)
{
    if (!dataBegun)
        return Fail(p, why);
    p.damage = why;
    return p;
}

// --- BMP -------------------------------------------------------------------

// Walks RLE-compressed rows to the end-of-bitmap code: true when it is
// reached inside the file.
bool RleComplete(const Bytes& b, uint64_t pos, bool rle4)
{
    while (b.Has(pos, 2)) {
        const unsigned count = b.U8(pos), code = b.U8(pos + 1);
        pos += 2;
        if (count != 0)
            continue;
        if (code == 1)
            return true;
        if (code == 0)
            continue;
        if (code == 2) {
            pos += 2;
            continue;
        }
        uint64_t n = rle4 ? (code + 1) / 2 : code;
        pos += (n + 1) & ~uint64_t(1);
    }
    return false;
}

ImageProbe ProbeBmp(const Bytes& b, ImageProbe p)
{
    if (!b.Has(0, 26))
        return Fail(p, "truncated BMP header");
    const uint64_t offBits = b.Le32(10);
    const uint32_t headerSize = b.Le32(14);
    uint64_t w, h;
    unsigned bpp, compression = 0;
    uint64_t colours = 0;
    bool topDown = false;
    if (headerSize == 12) {
        w = b.Le16(18);
        h = b.Le16(20);
        bpp = b.Le16(24);
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (!b.Has(0, 14 + 40))
            return Fail(p, "truncated BMP header");
        const int32_t sw = static_cast<int32_t>(b.Le32(18));
        const int32_t sh = static_cast<int32_t>(b.Le32(22));
        if (sw <= 0 || sh == 0 || sh == INT32_MIN)
            return Fail(p, "BMP image with an invalid size");
        w = static_cast<uint64_t>(sw);
        topDown = sh < 0;
        h = static_cast<uint64_t>(topDown ? -int64_t(sh) : sh);
        bpp = b.Le16(28);
        compression = b.Le32(30);
        colours = b.Le32(46);
    } else {
        return Fail(p, "unsupported BMP header");
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail(p, "unsupported BMP bit depth " + std::to_string(bpp));
    if (colours > 256)
        return Fail(p, "BMP palette too large");
    const bool rle8 = compression == 1, rle4 = compression == 2;
    if (compression > 3 || (rle8 && bpp != 8) || (rle4 && bpp != 4) ||
        (compression == 3 && bpp != 16 && bpp != 32) || ((rle8 || rle4) && topDown))
        return Fail(p, "unsupported BMP compression");
    p = WithSize(p, w, h, 4);
    if (!p.error.empty())
        return p;
    if (offBits > b.Size())
        return Fail(p, "truncated BMP data");
    if (rle8 || rle4) {
        if (!RleComplete(b, offBits, rle4))
            return Fail(p, "truncated BMP data");
    } else {
        const uint64_t stride = ((w * bpp + 31) / 32) * 4;
        if (!b.Has(offBits, stride * h))
            return Fail(p, "truncated BMP data");
    }
    return p;
}

// --- PNG -------------------------------------------------------------------

ImageProbe ProbePng(const Bytes& b, ImageProbe p)
{
    if (!b.Has(8, 25) || b.Be32(8) != 13 || !b.Equals(12, "IHDR"))
        return Fail(p, "malformed PNG header");
    p = WithSize(p, b.Be32(16), b.Be32(20), 8);
    if (!p.error.empty())
        return p;
    // Every chunk must lie inside the file, up to IEND.
    uint64_t pos = 8;
    bool haveData = false;
    while (true) {
        if (!b.Has(pos, 8))
            return Fail(p, "truncated PNG data");
        const uint64_t len = b.Be32(pos);
        const bool end = b.Equals(pos + 4, "IEND");
        haveData = haveData || b.Equals(pos + 4, "IDAT");
        if (len > 0x7fffffff || !b.Has(pos + 8, len + 4))
            return Fail(p, "truncated PNG data");
        pos += 12 + len;
        if (end)
            break;
    }
    if (!haveData)
        return Fail(p, "PNG file without image data");
    return p;
}

// --- JPEG ------------------------------------------------------------------

bool IsSof(unsigned m)
{
    return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
}

ImageProbe ProbeJpeg(const Bytes& b, ImageProbe p)
{
    uint64_t pos = 2;
    bool haveFrame = false, haveScan = false;
    while (true) {
        // Find the next marker: 0xFF, optional fill bytes, the code.
        if (!b.Has(pos, 2))
            return Truncated(p, haveScan, "truncated JPEG data");
        if (b.U8(pos) != 0xff)
            return Fail(p, "malformed JPEG data");
        while (b.Has(pos, 2) && b.U8(pos + 1) == 0xff)
            ++pos;
        if (!b.Has(pos, 2))
            return Truncated(p, haveScan, "truncated JPEG data");
        const unsigned m = b.U8(pos + 1);
        pos += 2;
        if (m == 0xd9) {
            if (!haveFrame || !haveScan)
                return Fail(p, "JPEG file without image data");
            return p;
        }
        if (m == 0x01 || (m >= 0xd0 && m <= 0xd7))
            continue;
        if (m == 0xd8 || m == 0x00)
            return Fail(p, "malformed JPEG data");
        if (!b.Has(pos, 2))
            return Truncated(p, haveScan, "truncated JPEG data");
        const uint64_t len = b.Be16(pos);
        if (len < 2)
            return Fail(p, "malformed JPEG data");
        if (!b.Has(pos, len))
            return Truncated(p, haveScan, "truncated JPEG data");
        if (IsSof(m)) {
            if (len < 8)
                return Fail(p, "malformed JPEG frame header");
            if (!haveFrame) {
                // Progressive files keep all coefficients: 2 bytes per sample.
                const bool progressive = m == 0xc2 || m == 0xc6 || m == 0xca || m == 0xce;
                p = WithSize(p, b.Be16(pos + 5), b.Be16(pos + 3), progressive ? 3 + 6 + 4 : 3 + 4);
                if (!p.error.empty())
                    return p;
            }
            haveFrame = true;
        }
        pos += len;
        if (m == 0xda) {
            if (!haveFrame)
                return Fail(p, "malformed JPEG data");
            haveScan = true;
            // Entropy-coded data runs to the next marker that is neither a
            // stuffed zero nor a restart marker.
            while (true) {
                if (!b.Has(pos, 2))
                    return Truncated(p, true, "truncated JPEG data");
                if (b.U8(pos) == 0xff) {
                    const unsigned next = b.U8(pos + 1);
                    if (next != 0x00 && next != 0xff && !(next >= 0xd0 && next <= 0xd7))
                        break;
                }
                ++pos;
            }
        }
    }
}

// --- TIFF ------------------------------------------------------------------

// The first directory of a TIFF file, read as the decoder reads it. Only a
// directory with each tag once and in ascending order is taken: the decoder
// keeps the first of two equal tags and reads unsorted ones in an order of
// its own, and no other reading of such a directory can be sure to agree
// with it on the picture's size.
class TiffDirectory
{
public:
    struct Entry
    {
        unsigned type = 0;
        uint64_t count = 0;
        uint64_t valuesAt = 0;  // where the values are in the file
    };

    TiffDirectory(const Bytes& b, bool littleEndian, bool big) : m_b(b), m_le(littleEndian), m_big(big) {}

    uint64_t U16(uint64_t at) const { return m_le ? m_b.Le16(at) : m_b.Be16(at); }
    uint64_t U32(uint64_t at) const { return m_le ? m_b.Le32(at) : m_b.Be32(at); }
    uint64_t U64(uint64_t at) const { return m_le ? m_b.Le64(at) : m_b.Be64(at); }

    /// Bytes of one value of the type; 0 for a type the format does not have.
    unsigned TypeSize(unsigned type) const
    {
        switch (type) {
        case 1: case 2: case 6: case 7: return 1;
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        case 5: case 10: case 12: return 8;
        case 16: case 17: case 18: return m_big ? 8 : 0;
        default: return 0;
        }
    }

    /// The entry at "at" (inside the file); false when its type is unknown or
    /// its values lie outside the file.
    bool Read(uint64_t at, Entry& e) const
    {
        e.type = unsigned(U16(at + 2));
        e.count = m_big ? U64(at + 4) : U32(at + 4);
        const unsigned size = TypeSize(e.type);
        if (size == 0 || e.count > m_b.Size())
            return false;
        const uint64_t bytes = e.count * size;
        const uint64_t field = at + (m_big ? 12 : 8);
        e.valuesAt = bytes <= (m_big ? 8u : 4u) ? field : (m_big ? U64(field) : U32(field));
        return m_b.Has(e.valuesAt, bytes);
    }

    /// Value i of an unsigned integer entry (BYTE, SHORT, LONG or LONG8).
    bool Value(const Entry& e, uint64_t i, uint64_t& v) const
    {
        if (i >= e.count)
            return false;
        switch (e.type) {
        case 1: v = m_b.U8(e.valuesAt + i); return true;
        case 3: v = U16(e.valuesAt + 2 * i); return true;
        case 4: v = U32(e.valuesAt + 4 * i); return true;
        case 16: v = U64(e.valuesAt + 8 * i); return true;
        default: return false;
        }
    }

    /// The single value of an entry that must hold exactly one.
    bool Single(const Entry& e, uint64_t& v) const { return e.count == 1 && Value(e, 0, v); }

private:
    const Bytes& m_b;
    bool m_le;
    bool m_big;
};

enum TiffTag : unsigned
{
    kTiffWidth = 256,
    kTiffLength = 257,
    kTiffBitsPerSample = 258,
    kTiffCompression = 259,
    kTiffPhotometric = 262,
    kTiffStripOffsets = 273,
    kTiffSamplesPerPixel = 277,
    kTiffRowsPerStrip = 278,
    kTiffStripByteCounts = 279,
    kTiffPlanarConfig = 284,
    kTiffTileWidth = 322,
    kTiffTileLength = 323,
    kTiffTileOffsets = 324,
    kTiffTileByteCounts = 325,
    kTiffYCbCrSubsampling = 530,
    kTiffImageDepth = 32997,
    kTiffTileDepth = 32998,
};

// The compressions read, and how many bytes one byte of each can turn into
// at most; 0 where there is no useful bound (fax codings, JPEG, LZMA, ...),
// whose strips or tiles then need only be there.
uint64_t TiffExpansion(uint64_t compression, bool& known)
{
    known = true;
    switch (compression) {
    case 1: return 1;                 // none
    case 32773: return 64;            // PackBits: two bytes make a run of 128
    case 5: return 4096;              // LZW: a code of 9 or more bits makes at most 3839 bytes
    case 8: case 32946: return 1032;  // Deflate
    // CCITT RLE, Group 3 and 4 fax, old and new JPEG, NeXT, CCITT RLEW,
    // ThunderScan, PixarLog, SGILog, SGILog24, LZMA, ZSTD, WebP.
    case 2: case 3: case 4: case 6: case 7: case 32766: case 32771: case 32809: case 32909:
    case 34676: case 34677: case 34925: case 50000: case 50001: return 0;
    default: known = false; return 0;
    }
}

ImageProbe ProbeTiff(const Bytes& b, ImageProbe p)
{
    if (!b.Has(0, 16))
        return Fail(p, "truncated TIFF header");
    const bool le = b.U8(0) == 'I';
    const bool big = (le ? b.Le16(2) : b.Be16(2)) == 43;
    const TiffDirectory dir(b, le, big);
    uint64_t at, count;
    if (big) {
        if (dir.U16(4) != 8 || dir.U16(6) != 0)
            return Fail(p, "malformed TIFF header");
        at = dir.U64(8);
        if (!b.Has(at, 8))
            return Fail(p, "truncated TIFF directory");
        count = dir.U64(at);
        at += 8;
    } else {
        at = dir.U32(4);
        if (!b.Has(at, 2))
            return Fail(p, "truncated TIFF directory");
        count = dir.U16(at);
        at += 2;
    }
    const unsigned entrySize = big ? 20 : 12;
    if (count == 0 || count > 4096 || !b.Has(at, count * entrySize))
        return Fail(p, "truncated TIFF directory");

    // The entries the picture's layout depends on; any other is only
    // checked for its place in the order.
    static const unsigned kUsed[] = {kTiffWidth, kTiffLength, kTiffBitsPerSample, kTiffCompression,
                                     kTiffPhotometric, kTiffStripOffsets, kTiffSamplesPerPixel,
                                     kTiffRowsPerStrip, kTiffStripByteCounts, kTiffPlanarConfig,
                                     kTiffTileWidth, kTiffTileLength, kTiffTileOffsets,
                                     kTiffTileByteCounts, kTiffYCbCrSubsampling, kTiffImageDepth,
                                     kTiffTileDepth};
    constexpr size_t kUsedCount = sizeof kUsed / sizeof kUsed[0];
    TiffDirectory::Entry entries[kUsedCount];
    bool present[kUsedCount] = {};
    auto slot = [&](unsigned tag) -> size_t {
        for (size_t i = 0; i < kUsedCount; ++i)
            if (kUsed[i] == tag)
                return i;
        return kUsedCount;
    };
    unsigned previous = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t e = at + i * entrySize;
        const unsigned tag = unsigned(dir.U16(e));
        if (i > 0 && tag <= previous)
            return Fail(p, "malformed TIFF directory");
        previous = tag;
        const size_t s = slot(tag);
        if (s == kUsedCount)
            continue;
        if (!dir.Read(e, entries[s]))
            return Fail(p, "malformed TIFF directory");
        present[s] = true;
    }
    auto has = [&](unsigned tag) { return present[slot(tag)]; };
    auto entry = [&](unsigned tag) -> const TiffDirectory::Entry& { return entries[slot(tag)]; };
    // A tag's single value, or its default when it is absent.
    bool sound = true;
    auto single = [&](unsigned tag, uint64_t fallback) {
        uint64_t v = fallback;
        if (has(tag) && !dir.Single(entry(tag), v))
            sound = false;
        return v;
    };

    if (!has(kTiffWidth) || !has(kTiffLength))
        return Fail(p, "malformed TIFF directory");
    const uint64_t w = single(kTiffWidth, 0), h = single(kTiffLength, 0);
    const uint64_t samples = single(kTiffSamplesPerPixel, 1);
    const uint64_t compression = single(kTiffCompression, 1);
    const uint64_t photometric = single(kTiffPhotometric, 1);
    const uint64_t planar = single(kTiffPlanarConfig, 1);
    const uint64_t depth = single(kTiffImageDepth, 1), tileDepth = single(kTiffTileDepth, 1);
    if (!sound || samples == 0 || samples > 16 || (planar != 1 && planar != 2))
        return Fail(p, "malformed TIFF directory");
    // Every sample has the same depth: one value, or one for each sample.
    uint64_t bits = 1;
    if (has(kTiffBitsPerSample)) {
        const TiffDirectory::Entry& e = entry(kTiffBitsPerSample);
        if (e.count != 1 && e.count < samples)
            return Fail(p, "malformed TIFF directory");
        for (uint64_t i = 0; i < (e.count == 1 ? 1 : samples); ++i) {
            uint64_t v = 0;
            if (!dir.Value(e, i, v) || (i > 0 && v != bits))
                return Fail(p, "malformed TIFF directory");
            bits = v;
        }
    }
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
        return Fail(p, "unsupported TIFF bit depth " + std::to_string(bits));
    bool knownCompression = false;
    const uint64_t expansion = TiffExpansion(compression, knownCompression);
    if (!knownCompression)
        return Fail(p, "unsupported TIFF compression " + std::to_string(compression));
    if (depth != 1 || tileDepth != 1)
        return Fail(p, "unsupported TIFF image depth");
    p = WithSize(p, w, h, 4 + 3 + 1);  // the decoder's RGBA raster, the image and its alpha
    if (!p.error.empty())
        return p;

    // Strips or tiles, never both, each with its offset and byte count.
    const bool tiled = has(kTiffTileWidth) || has(kTiffTileLength) || has(kTiffTileOffsets) ||
                       has(kTiffTileByteCounts);
    const unsigned offsetsTag = tiled ? kTiffTileOffsets : kTiffStripOffsets;
    const unsigned countsTag = tiled ? kTiffTileByteCounts : kTiffStripByteCounts;
    if (!has(offsetsTag) || !has(countsTag) ||
        (tiled && (!has(kTiffTileWidth) || !has(kTiffTileLength) || has(kTiffStripOffsets) ||
                   has(kTiffStripByteCounts))))
        return Fail(p, "malformed TIFF directory");
    uint64_t unitWidth = w, unitRows, units;
    if (tiled) {
        unitWidth = single(kTiffTileWidth, 0);
        unitRows = single(kTiffTileLength, 0);
        if (!sound || unitWidth == 0 || unitRows == 0 || unitWidth * unitRows > kMaxPixels)
            return Fail(p, "malformed TIFF directory");
        units = ((w + unitWidth - 1) / unitWidth) * ((h + unitRows - 1) / unitRows);
    } else {
        unitRows = single(kTiffRowsPerStrip, UINT32_MAX);
        if (!sound || unitRows == 0)
            return Fail(p, "malformed TIFF directory");
        if (unitRows > h)
            unitRows = h;
        units = (h + unitRows - 1) / unitRows;
    }
    const uint64_t planes = planar == 2 ? samples : 1;
    units *= planes;
    const TiffDirectory::Entry& offsets = entry(offsetsTag);
    const TiffDirectory::Entry& counts = entry(countsTag);
    if (offsets.count != units || counts.count != units)
        return Fail(p, "malformed TIFF directory");

    // The bytes of a unit's rows as stored without compression. YCbCr
    // pixels stored in blocks of subsampled colour take less.
    const uint64_t rowSamples = unitWidth * (planar == 2 ? 1 : samples);
    uint64_t hs = 1, vs = 1;
    const bool subsampled = photometric == 6 && planar == 1 && compression != 7;
    if (subsampled) {
        hs = vs = 2;
        if (has(kTiffYCbCrSubsampling)) {
            const TiffDirectory::Entry& e = entry(kTiffYCbCrSubsampling);
            if (e.count != 2 || !dir.Value(e, 0, hs) || !dir.Value(e, 1, vs))
                return Fail(p, "malformed TIFF directory");
        }
        if ((hs != 1 && hs != 2 && hs != 4) || (vs != 1 && vs != 2 && vs != 4) || samples != 3)
            return Fail(p, "malformed TIFF directory");
    }
    auto rawBytes = [&](uint64_t rows) {
        if (!subsampled)
            return rows * ((rowSamples * bits + 7) / 8);
        const uint64_t blocks = (unitWidth + hs - 1) / hs * ((rows + vs - 1) / vs);
        return (blocks * (hs * vs + 2) * bits + 7) / 8;
    };
    uint64_t largest = 0;
    for (uint64_t i = 0; i < units; ++i) {
        uint64_t offset = 0, bytes = 0;
        if (!dir.Value(offsets, i, offset) || !dir.Value(counts, i, bytes))
            return Fail(p, "malformed TIFF directory");
        if (bytes == 0 || !b.Has(offset, bytes))
            return Fail(p, "truncated TIFF data");
        // A strip's last rows may be missing from the last strip of a plane;
        // tiles are always whole.
        uint64_t rows = unitRows;
        if (!tiled && (i % (units / planes)) == units / planes - 1)
            rows = h - (units / planes - 1) * unitRows;
        const uint64_t raw = rawBytes(rows);
        if (expansion != 0 && bytes < (raw + expansion - 1) / expansion)
            return Fail(p, "truncated TIFF data");
        largest = bytes > largest ? bytes : largest;
    }
    // Besides the picture, the decoder holds one unit's stored bytes and
    // one unit decoded (for each plane when the planes are apart).
    p.decodeBytes += largest + rawBytes(unitRows) * planes;
    return p;
}

// --- PNM -------------------------------------------------------------------

ImageProbe ProbePnm(const unsigned char* data, size_t size, ImageProbe p)
{
    const PnmHeader h = ParsePnmHeader(data, size);
    if (!h.error.empty())
        return Fail(p, h.error);
    p = WithSize(p, h.width, h.height, 3);
    if (!p.error.empty())
        return p;
    // The bytes a whole row takes at least: raw samples, or in plain files a
    // digit and a blank a sample (bitmap digits need no blank).
    uint64_t rowBytes;
    switch (h.kind) {
    case 1: rowBytes = p.width; break;
    case 4: rowBytes = (p.width + 7) / 8; break;
    case 5: rowBytes = p.width; break;
    case 6: rowBytes = p.width * 3; break;
    default: rowBytes = p.width * (h.kind == 3 ? 3 : 1) * 2; break;
    }
    const uint64_t have = size - h.dataOffset;
    const bool plain = h.kind <= 3;
    // The last sample of a plain file needs no blank after it.
    const uint64_t need = rowBytes * p.height - (plain && h.kind != 1 ? 1 : 0);
    if (have < need) {
        // A file that holds at least one whole row is part of a picture;
        // one that holds less is not worth showing.
        if (have < rowBytes - (plain && h.kind != 1 ? 1 : 0))
            return Fail(p, "truncated PNM data");
        p.damage = "truncated PNM data";
    }
    return p;
}

// --- GIF -------------------------------------------------------------------

// Skips a chain of data sub-blocks; false when the file ends inside it.
bool SkipSubBlocks(const Bytes& b, uint64_t& pos)
{
    while (true) {
        if (!b.Has(pos, 1))
            return false;
        const unsigned len = b.U8(pos++);
        if (len == 0)
            return true;
        if (!b.Has(pos, len))
            return false;
        pos += len;
    }
}

ImageProbe ProbeGif(const Bytes& b, ImageProbe p)
{
    if (!b.Has(0, 13))
        return Fail(p, "truncated GIF header");
    uint64_t pos = 13;
    const unsigned flags = b.U8(10);
    if (flags & 0x80)
        pos += 3u << ((flags & 7) + 1);
    uint64_t frames = 0, totalArea = 0;
    while (true) {
        if (!b.Has(pos, 1)) {
            // A missing trailer after complete images is tolerated.
            if (frames == 0)
                return Fail(p, "truncated GIF data");
            break;
        }
        const unsigned block = b.U8(pos++);
        if (block == 0x3b) {
            if (frames == 0)
                return Fail(p, "GIF file without image data");
            break;
        }
        if (block == 0x21) {
            if (!b.Has(pos, 1))
                return Fail(p, "truncated GIF data");
            ++pos;
            if (!SkipSubBlocks(b, pos))
                return Fail(p, "truncated GIF data");
        } else if (block == 0x2c) {
            if (!b.Has(pos, 10))
                return Fail(p, "truncated GIF data");
            const uint64_t w = b.Le16(pos + 4), h = b.Le16(pos + 6);
            const unsigned f = b.U8(pos + 8);
            pos += 9;
            if (f & 0x80)
                pos += 3u << ((f & 7) + 1);
            if (!b.Has(pos, 1))
                return Fail(p, "truncated GIF data");
            const unsigned codeSize = b.U8(pos++);
            if (codeSize < 1 || codeSize > 11)
                return Fail(p, "malformed GIF data");
            if (!SkipSubBlocks(b, pos))
                return Fail(p, "truncated GIF data");
            if (frames == 0) {
                p = WithSize(p, w, h, 0);
                if (!p.error.empty())
                    return p;
            } else if (w == 0 || h == 0 || w * h > kMaxPixels) {
                return Fail(p, "malformed GIF data");
            }
            ++frames;
            totalArea += w * h;
            if (totalArea > kMaxPixels)
                return Fail(p, "GIF animation is too large");
        } else {
            return Fail(p, "malformed GIF data");
        }
    }
    // The decoder keeps every frame as indices, then makes the first one an
    // image with a mask.
    p.decodeBytes = totalArea + p.width * p.height * 4;
    return p;
}

// --- XPM -------------------------------------------------------------------

// The first C string of the file holds "width height colours
// characters-per-pixel"; the rows follow as one string each.
ImageProbe ProbeXpm(const Bytes& b, ImageProbe p)
{
    uint64_t pos = 9;
    while (b.Has(pos, 1) && b.U8(pos) != '"') {
        if (b.Equals(pos, "/*")) {
            pos += 2;
            while (b.Has(pos, 1) && !b.Equals(pos, "*/"))
                ++pos;
        }
        ++pos;
    }
    uint64_t values[4] = {0, 0, 0, 0};
    ++pos;
    for (uint64_t& value : values) {
        while (b.Has(pos, 1) && (b.U8(pos) == ' ' || b.U8(pos) == '\t'))
            ++pos;
        if (!b.Has(pos, 1))
            return Fail(p, "truncated XPM data");
        if (b.U8(pos) < '0' || b.U8(pos) > '9')
            return Fail(p, "malformed XPM header");
        while (b.Has(pos, 1) && b.U8(pos) >= '0' && b.U8(pos) <= '9') {
            value = value * 10 + (b.U8(pos++) - '0');
            if (value > 0xffffffffu)
                return Fail(p, "malformed XPM header");
        }
    }
    const uint64_t colours = values[2], chars = values[3];
    if (colours == 0 || chars == 0 || chars > 31)
        return Fail(p, "malformed XPM header");
    // The decoder keeps the file as text and its lines besides the image.
    p = WithSize(p, values[0], values[1], 3);
    if (!p.error.empty())
        return p;
    p.decodeBytes += uint64_t(b.Size()) * 3;
    // Every pixel takes its characters in the file, every colour a line.
    const uint64_t need = p.height * (p.width * chars + 2) + colours * (chars + 2);
    if (need > b.Size() - pos)
        return Fail(p, "truncated XPM data");
    return p;
}

}  // namespace

bool IsPnmBlank(unsigned c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

PnmHeader ParsePnmHeader(const unsigned char* data, size_t size)
{
    const Bytes b(data, size);
    PnmHeader h;
    if (!b.Has(0, 2) || b.U8(0) != 'P' || b.U8(1) < '1' || b.U8(1) > '6') {
        h.error = "malformed PNM header";
        return h;
    }
    h.kind = b.U8(1) - '0';
    const bool bitmap = h.kind == 1 || h.kind == 4;
    uint64_t pos = 2;
    uint64_t values[3] = {0, 0, 1};
    for (uint64_t& value : values) {
        if (bitmap && &value == &values[2])
            break;  // a bitmap's header has no sample range
        value = 0;
        // At least one blank, and any comments, before each number.
        const uint64_t start = pos;
        while (b.Has(pos, 1)) {
            const unsigned c = b.U8(pos);
            if (c == '#') {
                while (b.Has(pos, 1) && b.U8(pos) != '\n' && b.U8(pos) != '\r')
                    ++pos;
            } else if (IsPnmBlank(c)) {
                ++pos;
            } else {
                break;
            }
        }
        if (pos == start || !b.Has(pos, 1) || b.U8(pos) < '0' || b.U8(pos) > '9') {
            h.error = b.Has(pos, 1) ? "malformed PNM header" : "truncated PNM data";
            return h;
        }
        while (b.Has(pos, 1) && b.U8(pos) >= '0' && b.U8(pos) <= '9') {
            value = value * 10 + (b.U8(pos) - '0');
            if (value > 0xffffffffu) {
                h.error = "malformed PNM header";
                return h;
            }
            ++pos;
        }
    }
    // Exactly one blank separates the header from the samples (plain
    // samples may have more).
    if (!b.Has(pos, 1)) {
        h.error = "truncated PNM data";
        return h;
    }
    if (!IsPnmBlank(b.U8(pos))) {
        h.error = "malformed PNM header";
        return h;
    }
    h.width = values[0];
    h.height = values[1];
    h.maxval = values[2];
    h.dataOffset = size_t(pos + 1);
    if (h.maxval == 0 || h.maxval > 255)
        h.error = "unsupported PNM sample range " + std::to_string(h.maxval);
    return h;
}

ImageFormat SniffFormat(const unsigned char* data, size_t size)
{
    const Bytes b(data, size);
    if (b.Equals(0, "BM"))
        return ImageFormat::Bmp;
    if (b.Has(0, 3) && b.U8(0) == 0xff && b.U8(1) == 0xd8 && b.U8(2) == 0xff)
        return ImageFormat::Jpeg;
    if (b.Equals(0, "\x89PNG\r\n\x1a\n"))
        return ImageFormat::Png;
    if (b.Equals(0, "II*") || b.Equals(0, "II+") || b.Equals(0, "MM"))
        if (b.Has(0, 4) && ((b.U8(0) == 'I' && b.U8(3) == 0) ||
                            (b.U8(0) == 'M' && b.U8(2) == 0 && (b.U8(3) == 42 || b.U8(3) == 43))))
            return ImageFormat::Tiff;
    if (b.Has(0, 2) && b.U8(0) == 'P' && b.U8(1) >= '1' && b.U8(1) <= '6')
        return ImageFormat::Pnm;
    if (b.Equals(0, "GIF87a") || b.Equals(0, "GIF89a"))
        return ImageFormat::Gif;
    if (b.Equals(0, "/* XPM */"))
        return ImageFormat::Xpm;
    return ImageFormat::Unknown;
}

ImageProbe ProbeImage(const unsigned char* data, size_t size)
{
    const Bytes b(data, size);
    ImageProbe p;
    p.format = SniffFormat(data, size);
    switch (p.format) {
    case ImageFormat::Bmp: return ProbeBmp(b, p);
    case ImageFormat::Jpeg: return ProbeJpeg(b, p);
    case ImageFormat::Png: return ProbePng(b, p);
    case ImageFormat::Tiff: return ProbeTiff(b, p);
    case ImageFormat::Pnm: return ProbePnm(data, size, p);
    case ImageFormat::Gif: return ProbeGif(b, p);
    case ImageFormat::Xpm: return ProbeXpm(b, p);
    case ImageFormat::Unknown: break;
    }
    return Fail(p, size == 0 ? "empty file" : "not an image file of a known format");
}

}  // namespace lmtool
