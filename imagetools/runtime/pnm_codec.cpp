// PNM images, decoded here.
#include "pnm_codec.h"

#include "image_probe.h"
#include "large_allocation.h"

#include <cstdint>
#include <wx/image.h>

namespace lmtool {


namespace {

// Reads the next plain-text sample; false at the end or on anything but a
// number.
bool NextAsciiSample(const unsigned char* data, size_t size, size_t& pos, unsigned& value)
{
    // Blanks and '#' comments may sit between any two samples; a comment runs to the end of its
    // line, ended by either '\n' or '\r'.
    while (pos < size && (IsPnmBlank(data[pos]) || data[pos] == '#')) {
        if (data[pos] == '#') {
            while (pos < size && data[pos] != '\n' && data[pos] != '\r')
                ++pos;
        } else {
            ++pos;
        }
    }
    if (pos >= size || data[pos] < '0' || data[pos] > '9')
        return false;
    // The value grows one digit at a time and is checked after each digit, so it stays far below
    // the uint32_t limit; "65536" fails at its last digit.
    uint32_t v = 0;
    while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
        v = v * 10 + (data[pos++] - '0');
        if (v > 65535)
            return false;
    }
    value = v;
    return true;
}

}  // namespace

bool DecodePnm(const unsigned char* data, size_t size, wxImage& image, std::string& error)
{
    const PnmHeader h = ParsePnmHeader(data, size);
    if (!h.error.empty()) {
        error = h.error;
        return false;
    }
    const size_t pixels = size_t(h.width) * size_t(h.height);
    const bool colour = h.kind == 3 || h.kind == 6;
    const bool ascii = h.kind == 2 || h.kind == 3;
    const size_t samples = pixels * (colour ? 3 : 1);
    // Binary samples are one byte each, so the whole length is checked once here and the loop
    // below reads without bounds checks; text samples vary in length and are checked one by one.
    if (!ascii && size - h.dataOffset < samples) {
        error = "truncated PNM data";
        return false;
    }
    // Each sample is mapped to 0-255 with rounding: with maxval 15, sample 7 gives (1785 + 7) / 15
    // = 119, and 15 or more gives 255.
    unsigned char scale[256];
    for (unsigned v = 0; v < 256; ++v)
        scale[v] = static_cast<unsigned char>(v >= h.maxval ? 255 : (v * 255 + h.maxval / 2) / h.maxval);

    if (!CreateLargeImage(image, int(h.width), int(h.height))) {
        error = "not enough memory";
        return false;
    }
    unsigned char* rgb = image.GetData();
    size_t pos = h.dataOffset;
    for (size_t i = 0; i < samples; ++i) {
        unsigned v;
        if (ascii) {
            if (!NextAsciiSample(data, size, pos, v)) {
                // The half-filled image is dropped so the caller never gets one after a false
                // return.
                error = pos >= size ? "truncated PNM data" : "malformed PNM data";
                image.Destroy();
                return false;
            }
            if (v > 255)
                v = 255;
        } else {
            v = data[pos++];
        }
        const unsigned char s = scale[v];
        // Colour samples come in R, G, B order and land one to one; a grey sample fills all three
        // bytes of its pixel.
        if (colour) {
            rgb[i] = s;
        } else {
            rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = s;
        }
    }
    return true;
}

}  // namespace lmtool
