// PNM images, decoded here.
#include "imaging/pnm_codec.h"

#include "imaging/image_probe.h"
#include "imaging/large_allocation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <wx/image.h>

namespace lmtool {

namespace {

// Skips blanks and comments before a plain-text sample.
void SkipBlanks(const unsigned char* data, size_t size, size_t& pos)
{
    // A '#' starts a comment that runs up to the line break. The loop stops at size or at the
    // first character that is neither a blank nor a '#'.
    while (pos < size && (IsPnmBlank(data[pos]) || data[pos] == '#')) {
        if (data[pos] == '#') {
            while (pos < size && data[pos] != '\n' && data[pos] != '\r')
                ++pos;
        } else {
            ++pos;
        }
    }
}

// Reads the next plain-text sample; false at the end or on anything but a
// number. A bitmap's samples are single digits that need no blank between.
bool NextAsciiSample(const unsigned char* data, size_t size, size_t& pos, bool bitmap,
                     unsigned& value)
{
    SkipBlanks(data, size, pos);
    if (pos >= size || data[pos] < '0' || data[pos] > '9')
        return false;
    // A bitmap sample is one digit, so "0110" gives four samples. A digit above 1 fails.
    if (bitmap) {
        value = data[pos++] - '0';
        return value <= 1;
    }
    uint32_t v = 0;
    // Digits accumulate until a non-digit appears. Any value past 65535 fails at once, so the
    // total cannot overflow: "65536" fails on its last digit.
    while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
        v = v * 10 + (data[pos++] - '0');
        if (v > 65535)
            return false;
    }
    value = v;
    return true;
}

}  // namespace

bool DecodePnm(const unsigned char* data, size_t size, wxImage& image, std::string& error,
               std::string& damage)
{
    const PnmHeader h = ParsePnmHeader(data, size);
    if (!h.error.empty()) {
        error = h.error;
        return false;
    }
    const size_t width = size_t(h.width), height = size_t(h.height);
    const bool bitmap = h.kind == 1 || h.kind == 4;
    const bool colour = h.kind == 3 || h.kind == 6;
    const bool ascii = h.kind <= 3;
    const size_t perPixel = colour ? 3 : 1;
    const size_t samples = width * height * perPixel;
    unsigned char scale[256];
    for (unsigned v = 0; v < 256; ++v)
        scale[v] = static_cast<unsigned char>(v >= h.maxval ? 255 : (v * 255 + h.maxval / 2) / h.maxval);
    if (bitmap) {
        scale[0] = 255;  // 0 is white, 1 black
        scale[1] = 0;
    }

    if (!CreateLargeImage(image, int(width), int(height))) {
        error = "not enough memory";
        return false;
    }
    unsigned char* rgb = image.GetData();
    // For colour, i is a byte of the RGB buffer. For grey and bitmap, i is a pixel whose value
    // goes to all three channels. Values above 255 are clamped before the lookup.
    auto put = [&](size_t i, unsigned v) {
        const unsigned char s = scale[v > 255 ? 255 : v];
        if (colour)
            rgb[i] = s;
        else
            rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = s;
    };
    size_t pos = h.dataOffset;
    size_t done = 0;  // samples read
    if (h.kind == 4) {
        // P4 packs eight pixels into a byte, most significant bit first, with each row padded to
        // whole bytes: width 10 takes 2 bytes a row. Only rows fully present are read.
        const size_t rowBytes = (width + 7) / 8;
        const size_t rows = std::min(height, (size - pos) / rowBytes);
        for (size_t y = 0; y < rows; ++y, pos += rowBytes)
            for (size_t x = 0; x < width; ++x)
                put(y * width + x, (data[pos + x / 8] >> (7 - x % 8)) & 1);
        done = rows * width;
    } else if (!ascii) {
        // One byte per sample, rounded down to whole pixels: 10 bytes of colour give 9 samples,
        // which is 3 pixels.
        done = std::min(samples, (size - pos) / perPixel * perPixel);
        for (size_t i = 0; i < done; ++i)
            put(i, data[pos + i]);
    } else {
        for (; done < samples; ++done) {
            unsigned v;
            const size_t at = pos;
            // A failure with only blanks or comments left counts as truncation. Anything else left
            // over is malformed data.
            if (!NextAsciiSample(data, size, pos, bitmap, v)) {
                SkipBlanks(data, size, pos);
                if (pos < size) {
                    error = "malformed PNM data";
                    image.Destroy();
                    return false;
                }
                pos = at;
                break;
            }
            put(done, v);
        }
    }
    if (done < samples) {
        // Only whole rows count; a file without one is not a picture.
        const size_t rowSamples = width * perPixel;
        // Cuts back to whole rows and fills the rest with grey 128. For colour of width 4, 30
        // samples give 24 whole-row samples, so grey starts at pixel 8, byte 24.
        const size_t whole = done / rowSamples * rowSamples;
        if (whole == 0) {
            error = "truncated PNM data";
            image.Destroy();
            return false;
        }
        const size_t from = whole / perPixel * 3;
        std::memset(rgb + from, 128, width * height * 3 - from);
        damage = "truncated PNM data";
    }
    return true;
}

}  // namespace lmtool
