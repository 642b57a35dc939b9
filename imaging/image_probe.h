// A first look at an image file before it is decoded: its format (by
// content, never by name), its size, the memory decoding will take, and
// whether its structure is whole. Decoders are only trusted with files that
// pass this look, so a truncated file or one that claims a huge size is
// refused before anything large is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lmtool {

enum class ImageFormat { Unknown, Bmp, Jpeg, Png, Tiff, Pnm, Gif, Xpm };

/// "BMP", "JPEG", ... for messages.
const char* FormatName(ImageFormat format);

/// Largest side and pixel count any tool accepts or makes.
constexpr uint64_t kMaxSide = 1000000;
constexpr uint64_t kMaxPixels = uint64_t(1) << 29;

struct ImageProbe
{
    ImageFormat format = ImageFormat::Unknown;
    uint64_t width = 0;
    uint64_t height = 0;
    /// Peak memory the decoder needs besides the file's bytes.
    uint64_t decodeBytes = 0;
    /// Empty when the file may be decoded; otherwise why it may not
    /// ("truncated BMP data", ...).
    std::string error;
    /// Set (with an empty error) when the file ends early but what is there
    /// can be decoded into part of the picture ("truncated JPEG data"); the
    /// rest of the picture is then made up.
    std::string damage;
};

/// Looks at the whole file in memory. Never reads outside [data, data+size).
ImageProbe ProbeImage(const unsigned char* data, size_t size);

/// The header of a PNM file: P1 to P6, samples of 1 to 255 (1 for the
/// bitmaps P1 and P4, which have no range in their header).
struct PnmHeader
{
    unsigned kind = 0;  ///< the digit after 'P'
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t maxval = 0;
    size_t dataOffset = 0;  ///< first byte of the samples
    std::string error;      ///< empty when the header is sound
};
PnmHeader ParsePnmHeader(const unsigned char* data, size_t size);
/// A blank between the parts of a PNM header or plain-text samples.
bool IsPnmBlank(unsigned c);

/// The format by the file's first bytes alone.
ImageFormat SniffFormat(const unsigned char* data, size_t size);

}  // namespace lmtool
