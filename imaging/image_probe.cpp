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

ImageProbe ProbeTiff(const Bytes& b, ImageProbe p)
{
    const bool le = b.U8(0) == 'I';
    auto u16 = [&](uint64_t at) { return le ? b.Le16(at) : b.Be16(at); };
    auto u32 = [&](uint64_t at) { return le ? b.Le32(at) : b.Be32(at); };
    auto u64 = [&](uint64_t at) { return le ? b.Le64(at) : b.Be64(at); };
    if (!b.Has(0, 16))
        return Fail(p, "truncated TIFF header");
    const bool big = u16(2) == 43;
    uint64_t ifd, count;
    unsigned entrySize;
    if (big) {
        if (u16(4) != 8 || u16(6) != 0)
            return Fail(p, "malformed TIFF header");
        ifd = u64(8);
        if (!b.Has(ifd, 8))
            return Fail(p, "truncated TIFF directory");
        count = u64(ifd);
        ifd += 8;
        entrySize = 20;
    } else {
        ifd = u32(4);
        if (!b.Has(ifd, 2))
            return Fail(p, "truncated TIFF directory");
        count = u16(ifd);
        ifd += 2;
        entrySize = 12;
    }
    if (count == 0 || count > 4096 || !b.Has(ifd, count * entrySize))
        return Fail(p, "truncated TIFF directory");
    uint64_t w = 0, h = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t e = ifd + i * entrySize;
        const unsigned tag = u16(e), type = u16(e + 2);
        if (tag != 256 && tag != 257)
            continue;
        const uint64_t valueAt = e + (big ? 12 : 8);
        uint64_t v = 0;
        if (type == 3)
            v = u16(valueAt);
        else if (type == 4)
            v = u32(valueAt);
        else if (type == 16 && big)
            v = u64(valueAt);
        else
            return Fail(p, "malformed TIFF directory");
        (tag == 256 ? w : h) = v;
    }
    // The RGBA raster of the decoder, the image and its alpha channel.
    return WithSize(p, w, h, 4 + 3 + 1);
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
