// GIF images, decoded here.
#include "imaging/gif_codec.h"

#include "imaging/large_allocation.h"

#include <cstdint>
#include <cstring>
#include <vector>
#include <wx/image.h>

namespace lmtool {

namespace {

// The bits of the compressed data, least significant first, read across
// its chain of sub-blocks.
class SubBlockBits
{
public:
    // pos is where the first sub-block's length byte lies.
    SubBlockBits(const unsigned char* data, size_t size, size_t pos)
        : m_data(data), m_size(size), m_pos(pos) {}

    // False once the data ends (the chain's terminator or the file's end).
    bool Read(unsigned bits, unsigned& code)
    {
        // Takes whole bytes until at least bits are held. Since bits is at most 12 and fewer than
        // bits are held on entry, m_count stays at 19 or below and fits m_buffer.
        while (m_count < bits) {
            if (m_left == 0) {
                if (m_pos >= m_size || m_data[m_pos] == 0)
                    return false;
                m_left = m_data[m_pos++];
                // A sub-block that claims more bytes than the file holds is cut at the file's end.
                if (m_left > m_size - m_pos)
                    m_left = m_size - m_pos;
                if (m_left == 0)
                    return false;
            }
            m_buffer |= uint32_t(m_data[m_pos++]) << m_count;
            m_count += 8;
            --m_left;
        }
        // Low bits come first: with bits 9 and buffered bytes 0x34 then 0x12, the buffer is
        // 0x1234, the code is 0x1234 & 0x1ff = 0x034, and 0x1234 >> 9 = 9 stays behind.
        code = m_buffer & ((1u << bits) - 1);
        m_buffer >>= bits;
        m_count -= bits;
        return true;
    }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_pos;
    size_t m_left = 0;  // bytes left in the current sub-block
    uint32_t m_buffer = 0;
    unsigned m_count = 0;
};

// Skips a chain of sub-blocks; false when the file ends inside it.
bool SkipSubBlocks(const unsigned char* data, size_t size, size_t& pos)
{
    while (pos < size) {
        // Each sub-block is a length byte and that many bytes; a zero length ends the chain.
        const size_t len = data[pos++];
        if (len == 0)
            return true;
        if (len > size - pos)
            return false;
        pos += len;
    }
    return false;
}

}  // namespace

bool DecodeGif(const unsigned char* data, size_t size, wxImage& image, std::string& error,
               std::string& damage)
{
    // Set now so that every early false carries it; it is cleared only once a picture is decoded.
    error = "malformed GIF data";
    if (size < 13)
        return false;
    unsigned char palette[256][3];
    // Without a colour table, indices are shades of grey.
    for (unsigned i = 0; i < 256; ++i)
        palette[i][0] = palette[i][1] = palette[i][2] = static_cast<unsigned char>(i);
    auto readTable = [&](size_t at, unsigned flags) {
        // There are 2 << n entries: low flag bits of 7 give 256 entries of 3 bytes each.
        const size_t entries = size_t(2) << (flags & 7);
        if (3 * entries > size - at)
            return false;
        for (size_t i = 0; i < entries; ++i)
            std::memcpy(palette[i], data + at + 3 * i, 3);
        return true;
    };
    size_t pos = 13;
    // Bit 7 of the screen flags marks a global colour table right after the 13-byte header.
    if (data[10] & 0x80) {
        if (!readTable(pos, data[10]))
            return false;
        pos += size_t(3) << ((data[10] & 7) + 1);
    }
    int transparent = -1;
    while (pos < size) {
        // 0x21 starts an extension and 0x2c an image; any other byte, the trailer included, ends
        // decoding with false.
        const unsigned block = data[pos++];
        if (block == 0x21) {
            if (pos >= size)
                return false;
            const unsigned label = data[pos++];
            // A graphic control extension: data[pos] is its block size, bit 0 of the next byte
            // says a transparent index is given, and data[pos + 4] is that index. A later one
            // replaces an earlier one's index.
            if (label == 0xf9 && pos + 5 <= size && data[pos] >= 4)
                transparent = (data[pos + 1] & 1) ? data[pos + 4] : -1;
            // pos is at the extension's first sub-block length, so the whole extension is skipped.
            if (!SkipSubBlocks(data, size, pos))
                return false;
            continue;
        }
        if (block != 0x2c)
            return false;
        // Nine bytes of descriptor, plus the code size byte.
        if (size - pos < 10)
            return false;
        // Bytes 0 to 3 hold the picture's position, which is not used here; bytes 4 to 7 hold its
        // size.
        const size_t width = data[pos + 4] | (data[pos + 5] << 8);
        const size_t height = data[pos + 6] | (data[pos + 7] << 8);
        const unsigned flags = data[pos + 8];
        pos += 9;
        // A local table overwrites the first entries in place; entries it does not reach keep
        // their global or grey values.
        if (flags & 0x80) {
            if (!readTable(pos, flags))
                return false;
            pos += size_t(3) << ((flags & 7) + 1);
        }
        if (pos >= size || width == 0 || height == 0)
            return false;
        const unsigned minCode = data[pos++];
        if (minCode < 1 || minCode > 11)
            return false;

        // Interlaced rows come in four passes.
        std::vector<uint32_t> rowOrder;
        rowOrder.reserve(height);
        if (flags & 0x40) {
            // The passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every
            // 2nd from 1: for a height of 5, the stored rows go to image rows 0, 4, 2, 1, 3.
            static const unsigned start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (size_t y = start[pass]; y < height; y += step[pass])
                    rowOrder.push_back(uint32_t(y));
        } else {
            for (size_t y = 0; y < height; ++y)
                rowOrder.push_back(uint32_t(y));
        }
        if (!CreateLargeImage(image, int(width), int(height))) {
            error = "not enough memory";
            return false;
        }
        unsigned char* rgb = image.GetData();
        const size_t pixels = width * height;
        size_t done = 0;
        // done counts pixels in stored order, and rowOrder turns a stored row into its image row.
        // Indices past the last pixel are dropped.
        auto put = [&](unsigned index) {
            if (done >= pixels)
                return;
            unsigned char* p = rgb + (size_t(rowOrder[done / width]) * width + done % width) * 3;
            // Indices run up to clear - 1, so with code sizes above 8 an index can pass 255, and
            // it is drawn black.
            if (int(index) == transparent)
                p[0] = p[1] = p[2] = 255;
            else if (index < 256)
                std::memcpy(p, palette[index], 3);
            else
                p[0] = p[1] = p[2] = 0;
            ++done;
        };

        // LZW: each code stands for its prefix code's string plus one index.
        const unsigned clear = 1u << minCode, end = clear + 1;
        static constexpr unsigned kCodes = 4096;
        std::vector<uint16_t> prefix(kCodes), suffix(kCodes), first(kCodes), length(kCodes);
        for (unsigned c = 0; c < clear; ++c) {
            suffix[c] = first[c] = uint16_t(c);
            length[c] = 1;
        }
        std::vector<uint16_t> string(kCodes);
        unsigned next = clear + 2, bits = minCode + 1;
        int previous = -1;
        SubBlockBits in(data, size, pos);
        unsigned code;
        bool malformed = false;
        while (done < pixels && in.Read(bits, code)) {
            if (code == clear) {
                next = clear + 2;
                bits = minCode + 1;
                previous = -1;
                continue;
            }
            if (code == end)
                break;
            // The first code after a clear must be a literal index, and it adds no table entry.
            if (previous < 0) {
                if (code >= clear) {
                    malformed = true;
                    break;
                }
                put(code);
                previous = int(code);
                continue;
            }
            unsigned entry = code;
            // A code equal to the one about to be made stands for the previous string plus that
            // string's own first index.
            if (code == next && next < kCodes) {
                // The string of the previous code and its own first index.
                prefix[next] = uint16_t(previous);
                suffix[next] = first[previous];
                first[next] = first[previous];
                length[next] = uint16_t(length[previous] + 1);
            } else if (code > next || (code >= clear && code < clear + 2) || code >= kCodes) {
                malformed = true;
                break;
            } else if (next < kCodes) {
                prefix[next] = uint16_t(previous);
                suffix[next] = first[code];
                first[next] = first[previous];
                length[next] = uint16_t(length[previous] + 1);
            }
            // Write the entry's string, last index first.
            const unsigned n = length[entry];
            // Walks the prefix chain back from the last index, filling string from its end; a
            // length is at most 4096, the buffer's size.
            for (unsigned i = n; i-- > 0;) {
                string[i] = suffix[entry];
                entry = prefix[entry];
            }
            for (unsigned i = 0; i < n; ++i)
                put(string[i]);
            if (next < kCodes) {
                ++next;
                // The width grows once the next code needs one more bit: at 9 bits, making code
                // 511 sets next to 512 and bits to 10. 12 bits is the limit.
                if (next == (1u << bits) && bits < 12)
                    ++bits;
            }
            previous = int(code);
        }
        // Bad data before any pixel fails the file; after some pixels, the picture so far is kept.
        if (malformed && done == 0) {
            image.Destroy();
            return false;
        }
        if (done < pixels) {
            for (size_t i = done; i < pixels; ++i) {
                unsigned char* p = rgb + (size_t(rowOrder[i / width]) * width + i % width) * 3;
                // Pixels never reached are drawn mid grey, in the same stored-to-image row order.
                p[0] = p[1] = p[2] = 128;
            }
            damage = malformed ? "malformed GIF data" : "truncated GIF data";
        }
        error.clear();
        return true;
    }
    // Reached when the file ends before any image descriptor.
    return false;
}

}  // namespace lmtool
