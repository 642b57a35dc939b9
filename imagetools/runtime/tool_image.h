// The image a tool works on, and reading and writing image files.
#pragma once

#include "imaging/image_probe.h"
#include "tool_arguments.h"

#include <cstdint>
#include <memory>
#include <opencv2/core/mat.hpp>
#include <string>

class wxImage;

namespace lmtool {

/// An 8-bit RGB image: rows top to bottom, 3 bytes a pixel (R, G, B), no
/// padding between rows. Move-only.
class Image
{
public:
    Image();
    /// A new image of the given size with undefined pixels. Throws a failure
    /// ToolError when the size is out of range or does not fit in memory.
    Image(int width, int height);
    ~Image();
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool IsEmpty() const;
    int Width() const;
    int Height() const;
    unsigned char* Data();
    const unsigned char* Data() const;

    /// A CV_8UC3 matrix over the pixels (channel order R, G, B); it does not
    /// own them and is valid while the image lives unchanged.
    cv::Mat Mat();

    /// The toolkit image behind it (for the reader and writer).
    wxImage& Wx();

private:
    std::unique_ptr<wxImage> m_image;
};

/// Registers the image handlers the application uses too
/// (RegisterImageHandlers) once per process. Needs an initialised toolkit
/// (wxInitializer).
void InitImageHandlers();

/// Reads an image file of any supported format, found by content. Before
/// decoding, the file's structure and size are checked and the memory for
/// decoding plus extraBytesPerPixel for each pixel (the tool's own working
/// memory) must be available. Alpha is composed over white. Throws a
/// failure ToolError with a one-line reason.
Image LoadImageFile(const std::string& path, uint64_t extraBytesPerPixel = 0);

/// Decodes an image from bytes in memory; "name" is used in messages.
Image DecodeImage(const unsigned char* data, size_t size, const std::string& name,
                  uint64_t extraBytesPerPixel = 0);

/// Writes the image in the given format (Unspecified writes BMP): BMP
/// 24-bit, JPEG, TIFF 8-bit RGB or binary PPM. Written under a temporary
/// name and renamed into place. Throws a failure ToolError.
void SaveImageFile(Image& image, const std::string& path, OutputFormat format);

/// The file name extension of a format, with its dot (".bmp", ...).
const char* FormatExtension(OutputFormat format);

}  // namespace lmtool
