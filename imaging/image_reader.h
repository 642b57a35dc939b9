// The one way image files are read, by the application and by the tools:
// the file's structure and size are checked before any decoder runs, the
// memory decoding takes must be there, and formats whose toolkit decoders
// are unsafe on malformed data (PNM, GIF, palette and RLE BMP; XPM's
// reading of the file's text) are decoded here. The toolkit's image
// handlers are replaced by handlers of the same names, MIME types and bitmap
// types that read through this path and write as the toolkit's do.
#pragma once

#include "imaging/image_probe.h"
#include "imaging/photo_metadata.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

class wxImage;
class wxInputStream;

namespace lmtool {

struct ReadOptions
{
    /// Memory the caller needs for each pixel besides the decoded image;
    /// it must be available too before anything is decoded.
    uint64_t extraBytesPerPixel = 0;
    /// Opens a file that ends early with what it holds (the rest made up)
    /// instead of refusing it.
    bool acceptDamaged = false;
    /// Passes the decoders' warnings on to the active log target instead of
    /// dropping them.
    bool showWarnings = false;
};

struct ReadResult
{
    bool ok = false;
    ImageFormat format = ImageFormat::Unknown;
    /// Why the file was not read; one line, lower case ("truncated BMP
    /// data", "not enough memory for this image: ...").
    std::string error;
    /// Set when the picture was read but is incomplete: why.
    std::string damage;
    /// The photograph's metadata (JPEG, TIFF and PNG files), and the EXIF
    /// orientation that was applied to the pixels: the picture comes back
    /// upright.
    lmimage::PhotoMetadata metadata;
    int orientation = 1;
    /// Set when the file's metadata is damaged and was left out: why.
    std::string metadataDamage;
};

/// Decodes a whole image file in memory into "image" (3 bytes a pixel;
/// alpha and masks as the format's decoder leaves them), turned upright by
/// the file's EXIF orientation, and reads the file's metadata.
ReadResult ReadImageData(const unsigned char* data, size_t size, wxImage& image,
                         const ReadOptions& options);

/// As ReadImageData, for the bytes of a whole file in a buffer from
/// AllocateLarge that the caller gives up: a plain 24-bit BMP is decoded
/// within it, and the image takes it and "data" is set to null; with any
/// other file "data" stays the caller's, as it was.
ReadResult ReadImageBuffer(unsigned char*& data, size_t size, wxImage& image, const ReadOptions& options);

/// The checks of ReadImageData alone, nothing decoded: ok when the file's
/// structure is sound (or, with acceptDamaged, damaged but partly readable)
/// and the memory to decode it is there.
ReadResult CheckImageData(const unsigned char* data, size_t size, const ReadOptions& options,
                          ImageProbe* probe = nullptr);

/// Reads the rest of the stream and decodes it through ReadImageData, the
/// bytes' own format deciding. The memory for the stream's bytes is checked
/// before they are read.
ReadResult ReadImageStream(wxInputStream& stream, wxImage& image, const ReadOptions& options);

/// Loads an image from a stream as the application opens a document: with
/// the handler of "preferredMime" when that handler can read the stream, else
/// with the first registered handler that can (registration order). On
/// success "mime" is the MIME type of the handler used.
ReadResult LoadImageStream(wxInputStream& stream, const wxString& preferredMime, wxImage& image,
                           const ReadOptions& options, wxString* mime = nullptr);

/// Registers the image handlers in recognition order: BMP, XPM, PNG, JPEG,
/// GIF, PNM, TIFF, in place of the toolkit's own handlers of those names.
/// Once per process; later calls change nothing. Needs an initialised
/// toolkit. Creating the TIFF handler installs the toolkit's TIFF message
/// handlers: a caller that wants its own installs them afterwards.
void RegisterImageHandlers();

}  // namespace lmtool
