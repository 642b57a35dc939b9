// The one way image files are read, and the image handlers built on it.
#include "imaging/image_reader.h"

#include "imaging/bmp_codec.h"
#include "imaging/gif_codec.h"
#include "imaging/jpeg_writer.h"
#include "imaging/large_pages.h"
#include "imaging/memory_budget.h"
#include "imaging/orientation.h"
#include "imaging/pnm_codec.h"
#include "imaging/tool_error.h"
#include "imaging/toolkit_capture.h"
#include "imaging/xpm_codec.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/imagpnm.h>
#include <wx/imagtiff.h>
#include <wx/imagxpm.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>

namespace lmtool {

namespace {

// Unknown maps to wxBITMAP_TYPE_INVALID, for which FindHandler finds nothing, so ToolkitDecode
// then reports failure instead of picking some other handler.
wxBitmapType BitmapType(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp: return wxBITMAP_TYPE_BMP;
    case ImageFormat::Jpeg: return wxBITMAP_TYPE_JPEG;
    case ImageFormat::Png: return wxBITMAP_TYPE_PNG;
    case ImageFormat::Tiff: return wxBITMAP_TYPE_TIFF;
    case ImageFormat::Pnm: return wxBITMAP_TYPE_PNM;
    case ImageFormat::Gif: return wxBITMAP_TYPE_GIF;
    case ImageFormat::Xpm: return wxBITMAP_TYPE_XPM;
    case ImageFormat::Unknown: break;
    }
    return wxBITMAP_TYPE_INVALID;
}

// What every handler of ours offers besides the toolkit's interface: the
// toolkit's own decoder of its format, for the formats not decoded here.
class CheckedReading
{
public:
    virtual ~CheckedReading() = default;
    // Called by ToolkitDecode to reach the base handler's own decoder without going back through
    // ReadImageStream, which is where the LoadFile override would lead.
    virtual bool ToolkitLoad(wxImage& image, wxInputStream& stream) = 0;
};

// A toolkit handler whose reading goes through ReadImageStream. Its name,
// extension, MIME type and bitmap type are the toolkit's, and so is its
// writing. Only the first picture of a file is read.
template <typename Base, ImageFormat kFormat>
class CheckedHandler : public Base, public CheckedReading
{
public:
    bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int index) override
    {
        // Only index 0 and the toolkit's default of -1 are read. A higher index asks for a later
        // picture, and DoGetImageCount never reports one.
        if (index > 0) {
            if (verbose)
                wxLogError("%s", "Only the first picture of a file can be read.");
            return false;
        }
        // Warnings follow the caller's verbose flag. Damage tolerance and extra memory stay at
        // their defaults, so a damaged file is refused through this path.
        ReadOptions options;
        options.showWarnings = verbose;
        const ReadResult result = ReadImageStream(stream, *image, options);
        if (!result.ok) {
            if (verbose)
                wxLogError("%s", wxString::FromUTF8(result.error));
            // A failed read leaves no half-built image behind for the toolkit's caller.
            image->Destroy();
        }
        return result.ok;
    }

    bool ToolkitLoad(wxImage& image, wxInputStream& stream) override
    {
        // The qualified call skips the override, so the toolkit's decoder runs on the stream as
        // given. Verbose is off because ReadImage catches errors with ToolkitErrorCapture, and -1
        // is the toolkit's default picture index.
        return Base::LoadFile(&image, stream, false, -1);
    }

protected:
    // One picture per file, which matches LoadFile's refusal of any later index.
    int DoGetImageCount(wxInputStream&) override { return 1; }

    bool DoCanRead(wxInputStream& stream) override
    {
        unsigned char head[16];
        const size_t n = stream.Read(head, sizeof head).LastRead();
        // The handler claims a stream only when its first bytes sniff as its own format, so the
        // contents decide and the extension never does. A stream shorter than 16 bytes is sniffed
        // on what it has.
        return SniffFormat(head, n) == kFormat;
    }
};

// Frees a buffer from AllocateLarge.
struct FreeBuffer
{
    // Memory from AllocateLarge is released with free(), not delete[].
    void operator()(unsigned char* p) const { std::free(p); }
};

// The toolkit's decoder of the probed format, from the handler registered
// for it.
bool ToolkitDecode(ImageFormat format, const unsigned char* data, size_t size, wxImage& image)
{
    // Registering first makes sure the handler found for this type is ours. The cast fails for a
    // handler someone else registered for the type, and then nothing is decoded.
    RegisterImageHandlers();
    auto* handler = dynamic_cast<CheckedReading*>(wxImage::FindHandler(BitmapType(format)));
    if (!handler)
        return false;
    wxMemoryInputStream stream(data, size);
    return handler->ToolkitLoad(image, stream);
}

}  // namespace

ReadResult CheckImageData(const unsigned char* data, size_t size, const ReadOptions& options,
                          ImageProbe* probeOut)
{
    ReadResult result;
    const ImageProbe probe = ProbeImage(data, size);
    if (probeOut)
        *probeOut = probe;
    result.format = probe.format;
    // The checks go in order. A structure error is final, damage stops the read only when
    // acceptDamaged is off, and only after that is memory weighed.
    if (!probe.error.empty()) {
        result.error = probe.error;
        return result;
    }
    if (!probe.damage.empty() && !options.acceptDamaged) {
        result.error = probe.damage;
        return result;
    }
    // For example, 4000 x 3000 pixels with 4 extra bytes a pixel asks for decodeBytes plus
    // 48,000,000 bytes.
    const uint64_t pixels = probe.width * probe.height;
    result.error = MemoryShortfall(probe.decodeBytes + pixels * options.extraBytesPerPixel, "this image");
    result.ok = result.error.empty();
    // Damage is passed on even when ok is set, so an accepted partial file is still reported as
    // partial.
    result.damage = probe.damage;
    return result;
}

namespace {

// ReadImageData, and ReadImageBuffer where "owned" is given.
ReadResult ReadImage(const unsigned char* data, size_t size, unsigned char** owned, wxImage& image,
                     const ReadOptions& options)
{
    // The metadata first: a picture stored on its side needs a second
    // buffer to be turned upright, which must fit too.
    lmimage::MetadataRead metadata = lmimage::ReadPhotoMetadata(data, size);
    // The caller's options are copied so that the rotation's extra 4 bytes a pixel are counted
    // without changing what the caller passed.
    ReadOptions checked = options;
    if (metadata.orientation != 1)
        checked.extraBytesPerPixel += 4;
    ImageProbe probe;
    ReadResult result = CheckImageData(data, size, checked, &probe);
    if (!result.ok)
        return result;
    // CheckImageData's success only means decoding may start. ok is set again only after decoding
    // and orienting both succeed.
    result.ok = false;

    // damage starts with what the probe found. The PNM and GIF decoders receive it and can change
    // it.
    std::string error, damage = probe.damage;
    bool ok = false;
    switch (probe.format) {
    case ImageFormat::Pnm:
        ok = DecodePnm(data, size, image, error, damage);
        break;
    case ImageFormat::Gif:
        ok = DecodeGif(data, size, image, error, damage);
        break;
    case ImageFormat::Xpm: {
        ToolkitErrorCapture capture(options.showWarnings);
        ok = DecodeXpm(data, size, image, error);
        // The XPM decoder can report success while the toolkit has logged an error. In that case
        // the captured error wins.
        if (ok && !capture.FirstError().empty()) {
            ok = false;
            error = capture.FirstError();
        }
        break;
    }
    case ImageFormat::Bmp:
        // BMP files that are not decoded here fall through to the toolkit's decoder.
        if (IsDecodedHere(data, size)) {
            // The decoders are tried in turn, and the first one that succeeds ends the chain. When
            // a buffer is given up, the plain decoder works inside it.
            ok = (owned ? DecodePlainBmpInPlace(*owned, size, image) : DecodePlainBmp(data, size, image)) ||
                 DecodePaletteBmp(data, size, image) || DecodeRleBmp(data, size, image);
            if (!ok)
                error = "not a readable BMP file";
            break;
        }
        [[fallthrough]];
    // Covers JPEG, PNG, TIFF and any BMP that IsDecodedHere turns down. A logged toolkit error
    // turns even a reported success into a failure.
    default: {
        ToolkitErrorCapture capture(options.showWarnings);
        ok = ToolkitDecode(probe.format, data, size, image) && image.IsOk();
        error = capture.FirstError();
        if (!error.empty())
            ok = false;
        else if (!ok)
            error = std::string("not a readable ") + FormatName(probe.format) + " file";
        break;
    }
    }
    // A decoded size other than the probed one is refused, so the memory checked from the probe is
    // what the picture really takes.
    if (ok && (uint64_t(image.GetWidth()) != probe.width ||
               uint64_t(image.GetHeight()) != probe.height)) {
        ok = false;
        error = std::string("not a readable ") + FormatName(probe.format) + " file";
    }
    // Checked again because decoding can find damage that the probe did not.
    if (ok && !damage.empty() && !options.acceptDamaged) {
        ok = false;
        error = damage;
    }
    if (!ok) {
        // On failure the image is left empty.
        image.Destroy();
        result.error = Sanitized(error);
        return result;
    }
    // The TIFF reader applies part of the orientation itself.
    const int remaining = probe.format == ImageFormat::Tiff
                              ? lmimage::OrientationAfterTiffReader(metadata.orientation)
                              : metadata.orientation;
    if (!lmimage::OrientUpright(image, remaining)) {
        image.Destroy();
        result.error = "not enough memory to turn the picture upright";
        return result;
    }
    result.ok = true;
    result.error.clear();
    result.damage = damage;
    result.metadata = std::move(metadata.metadata);
    result.orientation = metadata.orientation;
    result.metadataDamage = std::move(metadata.damage);
    return result;
}

}  // namespace

ReadResult ReadImageData(const unsigned char* data, size_t size, wxImage& image,
                         const ReadOptions& options)
{
    // With no "owned" pointer, BMP files are never decoded inside the caller's bytes.
    return ReadImage(data, size, nullptr, image, options);
}

ReadResult ReadImageBuffer(unsigned char*& data, size_t size, wxImage& image, const ReadOptions& options)
{
    // Passing the address of the caller's pointer lets ReadImage hand the buffer itself to the
    // in-place BMP decoder.
    return ReadImage(data, size, &data, image, options);
}

namespace {

// The rest of a stream in memory. A stream that knows its length is read in
// one piece; any other grows a buffer, checking the memory for each step.
class StreamBytes
{
public:
    explicit StreamBytes(wxInputStream& stream)
    {
        const wxFileOffset length = stream.GetLength(), at = stream.TellI();
        // The rest of the stream is read into one buffer sized up front only when both the length
        // and the position are known and the position lies within the length.
        if (length != wxInvalidOffset && at != wxInvalidOffset && length >= at) {
            const uint64_t want = uint64_t(length - at);
            // Memory is checked before the buffer is allocated.
            m_error = MemoryShortfall(want, "the file");
            if (!m_error.empty())
                return;
            m_whole.reset(static_cast<unsigned char*>(AllocateLarge(size_t(want) + 1)));
            if (!m_whole) {
                m_error = "not enough memory for the file";
                return;
            }
            // Reads until the expected count or a zero-length read. A stream that ends early
            // yields fewer bytes, and m_size records how many.
            while (m_size < want) {
                const size_t n = stream.Read(m_whole.get() + m_size, size_t(want) - m_size).LastRead();
                if (n == 0)
                    break;
                m_size += n;
            }
        } else {
            unsigned char chunk[1 << 16];
            while (true) {
                const size_t n = stream.Read(chunk, sizeof chunk).LastRead();
                if (n == 0)
                    break;
                // Memory is checked only when the vector must reallocate, for twice the size the
                // bytes will fill. For example, 64 KiB held at full capacity plus a 64 KiB chunk
                // asks for 256 KiB.
                if (m_grown.size() + n > m_grown.capacity()) {
                    m_error = MemoryShortfall(2 * (m_grown.size() + n), "the file");
                    if (!m_error.empty())
                        return;
                }
                m_grown.insert(m_grown.end(), chunk, chunk + n);
            }
            m_size = m_grown.size();
        }
        // Reaching the end of the stream is the normal way out. Any other stream error fails the
        // read.
        if (stream.GetLastError() != wxSTREAM_NO_ERROR && stream.GetLastError() != wxSTREAM_EOF)
            m_error = "the file could not be read";
    }

    /// Empty when the bytes are all there.
    const std::string& Error() const { return m_error; }
    const unsigned char* Data() const
    {
        // Never null. An empty result points at a static byte, and Size() is 0.
        static const unsigned char none = 0;
        return m_whole ? m_whole.get() : m_grown.empty() ? &none : m_grown.data();
    }
    size_t Size() const { return m_size; }

private:
    std::unique_ptr<unsigned char[], FreeBuffer> m_whole;
    std::vector<unsigned char> m_grown;
    size_t m_size = 0;
    std::string m_error;
};

}  // namespace

ReadResult ReadImageStream(wxInputStream& stream, wxImage& image, const ReadOptions& options)
{
    const StreamBytes bytes(stream);
    if (!bytes.Error().empty()) {
        ReadResult result;
        result.error = bytes.Error();
        return result;
    }
    // The bytes alone decide the format. Nothing from the stream's name or from a handler is used.
    return ReadImageData(bytes.Data(), bytes.Size(), image, options);
}

ReadResult LoadImageStream(wxInputStream& stream, const wxString& preferredMime, wxImage& image,
                           const ReadOptions& options, wxString* mime)
{
    // Registration comes first so that the handler list searched below holds our handlers.
    RegisterImageHandlers();
    wxImageHandler* handler = nullptr;
    if (!preferredMime.empty()) {
        handler = wxImage::FindHandlerMime(preferredMime);
        // A type chosen in the Open dialog is only a filter: a file whose
        // contents are of another type still opens as what it is.
        if (handler && !handler->CanRead(stream))
            handler = nullptr;
    }
    // The loop runs only while nothing is chosen, so the first handler in list order that can read
    // the stream wins.
    for (auto node = wxImage::GetHandlers().GetFirst(); node && !handler; node = node->GetNext()) {
        auto* candidate = static_cast<wxImageHandler*>(node->GetData());
        if (candidate->CanRead(stream))
            handler = candidate;
    }
    if (!handler)
        return ReadImageStream(stream, image, options);  // says why it is not an image
    // Set before decoding, so it holds the handler's type even when the read below fails.
    if (mime)
        *mime = handler->GetMimeType();
    // Our handlers go straight to ReadImageStream rather than through their LoadFile, so the
    // caller gets the full result with metadata, orientation and damage.
    if (dynamic_cast<CheckedReading*>(handler))
        return ReadImageStream(stream, image, options);

    // A handler someone else registered: the toolkit's way, errors caught.
    ReadResult result;
    ToolkitErrorCapture capture(options.showWarnings);
    // Verbose is off, so errors come back through the capture instead of the handler's own
    // logging.
    result.ok = handler->LoadFile(&image, stream, false) && image.IsOk();
    result.error = capture.FirstError();
    if (!result.ok && result.error.empty())
        result.error = "not a readable " + handler->GetName().utf8_string();
    if (!result.ok)
        image.Destroy();
    result.error = Sanitized(result.error);
    return result;
}

void RegisterImageHandlers()
{
    // The TIFF handler is the first one inserted. Finding ours for TIFF means registration has
    // already run.
    if (dynamic_cast<CheckedReading*>(wxImage::FindHandler(wxBITMAP_TYPE_TIFF)))
        return;
    static const wxBitmapType kTypes[] = {wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_XPM, wxBITMAP_TYPE_PNG,
                                          wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF, wxBITMAP_TYPE_PNM,
                                          wxBITMAP_TYPE_TIFF};
    // The inner loop removes every handler of each type, including duplicates, so no toolkit
    // handler is left to answer for these types.
    for (wxBitmapType type : kTypes)
        while (wxImageHandler* h = wxImage::FindHandler(type))
            wxImage::RemoveHandler(h->GetName());
    // Inserted at the front, last first, so that they are asked before any
    // other handler and in this order.
    wxImage::InsertHandler(new CheckedHandler<wxTIFFHandler, ImageFormat::Tiff>);
    wxImage::InsertHandler(new CheckedHandler<wxPNMHandler, ImageFormat::Pnm>);
    wxImage::InsertHandler(new CheckedHandler<wxGIFHandler, ImageFormat::Gif>);
    wxImage::InsertHandler(new CheckedHandler<lmimage::FullQualityJpegHandler, ImageFormat::Jpeg>);
    wxImage::InsertHandler(new CheckedHandler<wxPNGHandler, ImageFormat::Png>);
    wxImage::InsertHandler(new CheckedHandler<wxXPMHandler, ImageFormat::Xpm>);
    wxImage::InsertHandler(new CheckedHandler<wxBMPHandler, ImageFormat::Bmp>);
}

}  // namespace lmtool
