// The image a tool works on, and reading and writing image files through the
// toolkit's image handlers (the same ones the application reads them with).
#include "tool_image.h"

#include "imaging/atomic_file_writer.h"
#include "imaging/bmp_codec.h"
#include "imaging/image_reader.h"
#include "imaging/large_allocation.h"
#include "imaging/memory_budget.h"
#include "imaging/tiff_options.h"
#include "imaging/tool_error.h"
#include "imaging/toolkit_capture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/ffile.h>
#include <wx/wfstream.h>

namespace lmtool {

// --- Image ------------------------------------------------------------------

Image::Image() = default;
Image::~Image() = default;
// A moved-from Image holds no wxImage, so IsEmpty reports true for it.
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

Image::Image(int width, int height)
{
    // The sides and their product are compared in 64 bits, so a large width times height cannot
    // wrap before the limits are checked.
    if (width <= 0 || height <= 0 || uint64_t(width) > kMaxSide || uint64_t(height) > kMaxSide ||
        uint64_t(width) * uint64_t(height) > kMaxPixels)
        throw Failure("an image of " + std::to_string(width) + "x" + std::to_string(height) +
                      " pixels is out of range");
    // Three bytes a pixel are claimed from the memory budget before anything is allocated.
    RequireMemory(uint64_t(width) * uint64_t(height) * 3, "the image");
    m_image = std::make_unique<wxImage>();
    if (!CreateLargeImage(*m_image, width, height))
        throw Failure("not enough memory for the image");
}

// An image is empty when there is no toolkit image or when it holds no pixels, as after Wx()
// creates a blank one; the accessors below then return 0 or null.
bool Image::IsEmpty() const { return !m_image || !m_image->IsOk(); }
int Image::Width() const { return IsEmpty() ? 0 : m_image->GetWidth(); }
int Image::Height() const { return IsEmpty() ? 0 : m_image->GetHeight(); }
unsigned char* Image::Data() { return IsEmpty() ? nullptr : m_image->GetData(); }
const unsigned char* Image::Data() const { return IsEmpty() ? nullptr : m_image->GetData(); }

cv::Mat Image::Mat()
{
    if (IsEmpty())
        return cv::Mat();
    // The matrix uses the image's bytes in place with a continuous step, which matches the
    // unpadded rows.
    return cv::Mat(Height(), Width(), CV_8UC3, Data());
}

wxImage& Image::Wx()
{
    // The toolkit image is created on first use so that a reader has an object to fill; it stays
    // empty until it is filled.
    if (!m_image)
        m_image = std::make_unique<wxImage>();
    return *m_image;
}

// --- Toolkit plumbing -------------------------------------------------------

namespace {


// Transparent parts become white, as on paper.
void FlattenOverWhite(wxImage& image)
{
    const size_t n = size_t(image.GetWidth()) * size_t(image.GetHeight());
    unsigned char* rgb = image.GetData();
    // Each channel is blended with white by its alpha, with rounding: at a = 128, black becomes (0
    // + 255 * 127 + 127) / 255 = 127, and at a = 0 it becomes 255.
    if (image.HasAlpha()) {
        const unsigned char* alpha = image.GetAlpha();
        for (size_t i = 0; i < n; ++i) {
            const unsigned a = alpha[i];
            if (a == 255)
                continue;
            for (int c = 0; c < 3; ++c) {
                unsigned char& v = rgb[3 * i + c];
                v = static_cast<unsigned char>((v * a + 255 * (255 - a) + 127) / 255);
            }
        }
        image.ClearAlpha();
    }
    // Every pixel of the mask colour becomes white, and then the mask is switched off.
    if (image.HasMask()) {
        const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(),
                            mb = image.GetMaskBlue();
        for (size_t i = 0; i < n; ++i) {
            unsigned char* p = rgb + 3 * i;
            if (p[0] == mr && p[1] == mg && p[2] == mb)
                p[0] = p[1] = p[2] = 255;
        }
        image.SetMask(false);
    }
}

// The bytes of a file, left uninitialised until read.
struct FreeBuffer
{
    // The buffer is released with std::free, the same call Keep uses in LoadImageFile.
    void operator()(unsigned char* p) const { std::free(p); }
};

struct FileBytes
{
    std::unique_ptr<unsigned char[], FreeBuffer> data;
    size_t size = 0;
};

// Reads the whole of a regular file; refuses anything else (a folder, a
// pipe, a device) without blocking on it.
FileBytes ReadWholeFile(const std::string& path)
{
    // O_NONBLOCK keeps open from waiting on a pipe with no writer; fstat then refuses the pipe and
    // anything else that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw Failure("cannot read " + Quoted(path) + ": " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Failure("cannot read " + Quoted(path) + ": not a regular file");
    }
    FileBytes bytes;
    // Neither the budget check nor the allocation may leak the descriptor, so both close it and
    // then rethrow.
    try {
        RequireMemory(uint64_t(st.st_size), "the input file");
        bytes.data.reset(static_cast<unsigned char*>(AllocateLarge(size_t(st.st_size) + 1)));
        if (!bytes.data)
            throw std::bad_alloc();
    } catch (...) {
        ::close(fd);
        throw;
    }
    const size_t want = size_t(st.st_size);
    // Reading goes on until st_size bytes are in, and EINTR retries. A zero read ends early if the
    // file shrank, and size then holds what was read; bytes added after fstat are not read.
    while (bytes.size < want) {
        const ssize_t n = ::read(fd, bytes.data.get() + bytes.size, want - bytes.size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw Failure("cannot read " + Quoted(path) + ": " + std::strerror(err));
        }
        if (n == 0)
            break;
        bytes.size += size_t(n);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

void InitImageHandlers()
{
    RegisterImageHandlers();
}

namespace {

// DecodeImage; with "owned", the bytes are a buffer from AllocateLarge that
// the image may take (see ReadImageBuffer).
Image Decode(const unsigned char* data, size_t size, unsigned char** owned, const std::string& name,
             uint64_t extraBytesPerPixel, lmimage::PhotoMetadata* metadata, std::string* metadataDamage)
{
    InitImageHandlers();
    Image image;
    ReadOptions options;
    options.extraBytesPerPixel = extraBytesPerPixel;
    // With an owned buffer the reader gets the pointer variable itself and may keep the bytes for
    // the picture; otherwise it reads from the caller's bytes.
    const ReadResult result =
        owned ? ReadImageBuffer(*owned, size, image.Wx(), options) : ReadImageData(data, size, image.Wx(), options);
    if (!result.ok)
        throw Failure("cannot read " + Quoted(name) + ": " + result.error);
    // Every decoded image loses its alpha and mask here, so callers get plain RGB.
    FlattenOverWhite(image.Wx());
    if (metadata)
        *metadata = result.metadata;
    if (metadataDamage)
        *metadataDamage = result.metadataDamage;
    return image;
}

}  // namespace

Image DecodeImage(const unsigned char* data, size_t size, const std::string& name,
                  uint64_t extraBytesPerPixel, lmimage::PhotoMetadata* metadata,
                  std::string* metadataDamage)
{
    return Decode(data, size, nullptr, name, extraBytesPerPixel, metadata, metadataDamage);
}

Image LoadImageFile(const std::string& path, uint64_t extraBytesPerPixel,
                    lmimage::PhotoMetadata* metadata, std::string* metadataDamage)
{
    // The exchange BMP becomes the picture within the file's bytes: a second
    // buffer the picture's size would be memory new to the process, every
    // page of it zeroed by the system before it is written.
    FileBytes bytes = ReadWholeFile(path);
    unsigned char* owned = bytes.data.release();
    // Keep binds to the variable owned, not to its value, so on exit or on a throw it frees
    // whatever owned then points to, even if the reader changed it. Freeing a null pointer does
    // nothing.
    struct Keep {
        unsigned char*& p;
        ~Keep() { std::free(p); }
    } keep{owned};
    return Decode(owned, bytes.size, &owned, path, extraBytesPerPixel, metadata, metadataDamage);
}

const char* FormatExtension(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Jpeg: return ".jpg";
    case OutputFormat::Tiff: return ".tif";
    case OutputFormat::Ppm: return ".ppm";
    // Unspecified falls through to the BMP extension, matching the BMP that SaveImageFile writes
    // for it.
    case OutputFormat::Bmp:
    case OutputFormat::Unspecified: break;
    }
    return ".bmp";
}

void SaveImageFile(Image& image, const std::string& path, OutputFormat format,
                   const lmimage::PhotoMetadata& metadata, std::string* metadataWarning)
{
    InitImageHandlers();
    if (image.IsEmpty())
        throw Failure("nothing to write to " + Quoted(path));
    wxImage& wx = image.Wx();
    wxBitmapType type = wxBITMAP_TYPE_BMP;
    switch (format) {
    case OutputFormat::Jpeg:
        type = wxBITMAP_TYPE_JPEG;
        break;
    case OutputFormat::Tiff:
        type = wxBITMAP_TYPE_TIFF;
        // Not the layout or compression of a TIFF input, which may be made
        // for bilevel or grey data.
        lmimage::SetRgbTiffOptions(wx);
        break;
    case OutputFormat::Ppm:
        type = wxBITMAP_TYPE_PNM;
        break;
    case OutputFormat::Bmp:
    case OutputFormat::Unspecified:
        wx.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
        break;
    }

    AtomicFileWriter writer(path);
    if (type == wxBITMAP_TYPE_BMP) {
        // BMP goes through EncodeBmp24 rather than the toolkit writer. errno falls back to EIO so
        // the message never shows a zero error.
        if (!EncodeBmp24(wx, writer.Stream()))
            throw Failure("cannot write " + Quoted(path) + ": " + std::strerror(errno ? errno : EIO));
    } else {
        ToolkitErrorCapture capture;
        // wxFFile wraps the writer's open stream so the toolkit output stream can write to it.
        wxFFile file(writer.Stream());
        bool ok;
        {
            // The stream lives in its own block so it is destroyed before the file is detached.
            wxFFileOutputStream stream(file);
            ok = lmimage::SavePictureWithMetadata(wx, stream, type, metadata, metadataWarning) &&
                 stream.IsOk();
        }
        // Detaching leaves the stream with the writer instead of letting wxFFile close it.
        file.Detach();
        // An error logged by the toolkit is preferred; errno is used only when saving failed
        // without one.
        std::string error = capture.FirstError();
        if (!ok && error.empty())
            error = std::strerror(errno ? errno : EIO);
        if (!error.empty())
            throw Failure("cannot write " + Quoted(path) + ": " + error);
    }
    // Commit is reached only when every write above succeeded.
    writer.Commit();
}

}  // namespace lmtool
