// Reading and writing a photograph's metadata through Exiv2.
#include "imaging/photo_metadata.h"

#include "imaging/image_probe.h"

#include <climits>
#include <cstdint>
#include <mutex>

#include <wx/mstream.h>
#include <wx/stream.h>

// Exiv2 0.27 declares its owning pointers as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace lmimage {

// The four blocks kept for one photograph. PhotoMetadata holds them through a shared pointer to
// const, so once ReadPhotoMetadata hands them over they do not change, and every copy of a
// PhotoMetadata points at the same blocks.
struct MetadataBlocks
{
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::vector<unsigned char> icc;
};

// PhotoMetadata makes this struct a friend. Through it, the reader installs blocks and the writer
// reads them, without the public header exposing any library type.
struct MetadataAccess
{
    static const MetadataBlocks* Blocks(const PhotoMetadata& m) { return m.m_blocks.get(); }
    static void Set(PhotoMetadata& m, std::shared_ptr<const MetadataBlocks> blocks)
    {
        m.m_blocks = std::move(blocks);
    }
};

// These members are defaulted here, where MetadataBlocks is a complete type. Copying only copies
// the shared pointer, so copying a PhotoMetadata never duplicates the blocks.
PhotoMetadata::PhotoMetadata() = default;
PhotoMetadata::~PhotoMetadata() = default;
PhotoMetadata::PhotoMetadata(const PhotoMetadata&) = default;
PhotoMetadata& PhotoMetadata::operator=(const PhotoMetadata&) = default;

// Empty means no blocks were installed. ReadPhotoMetadata installs them only when at least one of
// the four holds something, so a file whose blocks are all blank also reads as empty.
bool PhotoMetadata::IsEmpty() const
{
    return !m_blocks;
}

// The key's prefix chooses the block to search, so "Exif.Image.Make" searches the EXIF block. Any
// other prefix, such as "exif.Image.Make", returns empty. The library throws for a key string it
// cannot parse, and the catch turns that into an empty result too.
std::string PhotoMetadata::Tag(const std::string& key) const
{
    if (!m_blocks)
        return std::string();
    try {
        if (key.compare(0, 5, "Exif.") == 0) {
            const auto it = m_blocks->exif.findKey(Exiv2::ExifKey(key));
            return it == m_blocks->exif.end() ? std::string() : it->toString();
        }
        if (key.compare(0, 5, "Iptc.") == 0) {
            const auto it = m_blocks->iptc.findKey(Exiv2::IptcKey(key));
            return it == m_blocks->iptc.end() ? std::string() : it->toString();
        }
        if (key.compare(0, 4, "Xmp.") == 0) {
            const auto it = m_blocks->xmp.findKey(Exiv2::XmpKey(key));
            return it == m_blocks->xmp.end() ? std::string() : it->toString();
        }
    } catch (const std::exception&) {
        // not a key the library knows
    }
    return std::string();
}

// Returns a copy of the bytes, which the caller may keep after the PhotoMetadata is gone.
std::vector<unsigned char> PhotoMetadata::IccProfile() const
{
    return m_blocks ? m_blocks->icc : std::vector<unsigned char>();
}

namespace {

// The first error the library reports while one read or write runs on this
// thread; its warnings are no damage.
thread_local std::string* t_firstError = nullptr;

// Messages below error level are dropped, as are messages when no ErrorCapture is active on this
// thread and messages after the first error. Trailing line breaks and spaces are trimmed. A
// message that trims to nothing still records a general text, so the capture cannot stay empty
// after an error.
void OnLibraryMessage(int level, const char* text)
{
    if (level < Exiv2::LogMsg::error || !t_firstError || !t_firstError->empty())
        return;
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    *t_firstError = line.empty() ? "the metadata library reported an error" : line;
}

// Runs its setup once per process, on whichever thread calls it first. Both the reader and the
// writer call it before using the library, so the handler is in place before any message can
// arrive.
void InitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
        Exiv2::LogMsg::setHandler(OnLibraryMessage);
        Exiv2::XmpParser::initialize();
    });
}

// Collects the library's first error while it lives.
class ErrorCapture
{
public:
    // Points the thread's error target at its own string and remembers the previous target. A
    // nested capture therefore collects its errors separately, and the destructor puts the outer
    // capture back.
    ErrorCapture() : m_previous(t_firstError) { t_firstError = &m_error; }
    ~ErrorCapture() { t_firstError = m_previous; }
    // Records an exception's text only when no logged error came first, so the earliest cause
    // wins. A null or empty text becomes a general message.
    void Fail(const char* what)
    {
        if (m_error.empty())
            m_error = what && *what ? what : "the metadata library failed";
    }
    const std::string& Error() const { return m_error; }

private:
    std::string m_error;
    std::string* m_previous;
};

bool CarriesMetadata(lmtool::ImageFormat format)
{
    return format == lmtool::ImageFormat::Jpeg || format == lmtool::ImageFormat::Tiff ||
           format == lmtool::ImageFormat::Png;
}

// The library's image of the given format over bytes in memory (read from
// in place; a write makes the new file in a buffer of its own).
std::unique_ptr<Exiv2::Image> OpenImage(lmtool::ImageFormat format, const unsigned char* data,
                                        size_t size)
{
    // The library takes the size as a long, which is why the reader refuses sizes above LONG_MAX.
    // Formats other than these three give no image.
    Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo(data, long(size)));
    switch (format) {
    case lmtool::ImageFormat::Jpeg: return std::make_unique<Exiv2::JpegImage>(io, false);
    case lmtool::ImageFormat::Tiff: return std::make_unique<Exiv2::TiffImage>(io, false);
    case lmtool::ImageFormat::Png: return std::make_unique<Exiv2::PngImage>(io, false);
    default: return nullptr;
    }
}

// Reads the orientation from the full EXIF, before KeptExif filters it. A missing or empty tag
// gives 1, and so does any value outside 1..8: both 0 and 9 give 1.
int OrientationOf(const Exiv2::ExifData& exif)
{
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == exif.end() || it->count() < 1)
        return 1;
    const long value = it->toLong(0);
    return value >= 1 && value <= 8 ? int(value) : 1;
}

// Tags of the main picture's directory that describe how a file stores its
// pixels (size, samples, compression, strips and tiles, the old JPEG-in-TIFF
// tags, the colour coding), which the file written decides itself. The ICC
// profile travels on its own.
bool IsStorageTag(uint16_t tag)
{
    // This list is consulted only for the "Image" group in KeptExif; the same numbers in other
    // groups are kept.
    switch (tag) {
    case 0x00fe: case 0x00ff: case 0x0100: case 0x0101: case 0x0102: case 0x0103:
    case 0x0106: case 0x0107: case 0x0108: case 0x0109: case 0x010a: case 0x0111:
    case 0x0115: case 0x0116: case 0x0117: case 0x0118: case 0x0119: case 0x011c:
    case 0x0122: case 0x0123: case 0x0124: case 0x0125: case 0x013d: case 0x0140:
    case 0x0142: case 0x0143: case 0x0144: case 0x0145: case 0x014a: case 0x0152:
    case 0x0153: case 0x0154: case 0x0155: case 0x015b: case 0x0200: case 0x0201:
    case 0x0202: case 0x0203: case 0x0205: case 0x0206: case 0x0207: case 0x0208:
    case 0x0209: case 0x0211: case 0x0212: case 0x0213: case 0x0214: case 0x8773:
        return true;
    default:
        return false;
    }
}

// The EXIF of the picture itself: its main directory without the storage
// tags, the Exif, GPS and interoperability directories and the maker's
// note. The thumbnail (which shows the picture as stored, not as it is
// now), further pages and sub-images are left out.
Exiv2::ExifData KeptExif(const Exiv2::ExifData& exif)
{
    // Groups are matched by name. The five picture groups are kept whole, "Image" is kept without
    // its storage tags, and every group not named here is dropped.
    Exiv2::ExifData kept;
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string group = datum.groupName();
        const bool picture = group == "Photo" || group == "GPSInfo" || group == "Iop" ||
                             group == "MakerNote" || Exiv2::ExifTags::isMakerGroup(group);
        if (picture || (group == "Image" && !IsStorageTag(datum.tag())))
            kept.add(datum);
    }
    return kept;
}

// Changes only properties the XMP already has, so the writer never adds orientation or size
// properties that the source lacked.
void SetIfPresent(Exiv2::XmpData& xmp, const char* key, const std::string& value)
{
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end())
        it->setValue(value);
}

}  // namespace

MetadataRead ReadPhotoMetadata(const unsigned char* data, size_t size)
{
    MetadataRead read;
    const lmtool::ImageFormat format = lmtool::SniffFormat(data, size);
    // The format is sniffed from the bytes themselves. Other formats, and sizes too large for a
    // long, return the default read: empty metadata, orientation 1 and no damage.
    if (!CarriesMetadata(format) || size > size_t(LONG_MAX))
        return read;
    InitLibrary();
    // The capture must exist before the library runs, so that logged errors and thrown exceptions
    // end up in one place.
    ErrorCapture capture;
    auto blocks = std::make_shared<MetadataBlocks>();
    try {
        std::unique_ptr<Exiv2::Image> image = OpenImage(format, data, size);
        // A failing readMetadata is recorded but does not skip the next step. The orientation is
        // still taken from whatever EXIF the library parsed before it stopped.
        try {
            image->readMetadata();
        } catch (const std::exception& e) {
            capture.Fail(e.what());
        }
        read.orientation = OrientationOf(image->exifData());
        // Blocks are copied only when nothing went wrong. On any logged or thrown error, all
        // metadata is dropped and only the reason is returned.
        if (capture.Error().empty()) {
            blocks->exif = KeptExif(image->exifData());
            blocks->iptc = image->iptcData();
            blocks->xmp = image->xmpData();
            // The profile is copied out of the library's buffer because the image object is
            // destroyed at the end of the try.
            if (const Exiv2::DataBuf* icc = image->iccProfile(); icc && icc->pData_ && icc->size_ > 0)
                blocks->icc.assign(icc->pData_, icc->pData_ + icc->size_);
        }
    } catch (const std::exception& e) {
        capture.Fail(e.what());
    }
    if (!capture.Error().empty()) {
        read.damage = capture.Error();
        return read;
    }
    // Installs the blocks only when one of them holds something, so IsEmpty stays true for a file
    // whose blocks are all blank.
    if (!blocks->exif.empty() || !blocks->iptc.empty() || !blocks->xmp.empty() || !blocks->icc.empty())
        MetadataAccess::Set(read.metadata, std::move(blocks));
    return read;
}

bool EmbedPhotoMetadata(const PhotoMetadata& metadata, std::vector<unsigned char>& file, int width,
                        int height, std::string* error)
{
    // When there is no metadata, or the bytes are not one of the three formats, the file is left
    // as it is and the call counts as a success.
    const MetadataBlocks* blocks = MetadataAccess::Blocks(metadata);
    const lmtool::ImageFormat format = lmtool::SniffFormat(file.data(), file.size());
    if (!blocks || !CarriesMetadata(format))
        return true;
    InitLibrary();
    ErrorCapture capture;
    std::vector<unsigned char> written;
    try {
        std::unique_ptr<Exiv2::Image> image = OpenImage(format, file.data(), file.size());
        // Works on copies because the kept blocks are shared and unchanging. An empty EXIF stays
        // empty rather than gaining just these three tags. Width 3000 and height 4000 become
        // PixelXDimension 3000 and PixelYDimension 4000.
        Exiv2::ExifData exif = blocks->exif;
        if (!exif.empty()) {
            exif["Exif.Image.Orientation"] = uint16_t(1);
            exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
            exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
        }
        Exiv2::XmpData xmp = blocks->xmp;
        SetIfPresent(xmp, "Xmp.tiff.Orientation", "1");
        SetIfPresent(xmp, "Xmp.tiff.ImageWidth", std::to_string(width));
        SetIfPresent(xmp, "Xmp.tiff.ImageLength", std::to_string(height));
        SetIfPresent(xmp, "Xmp.exif.PixelXDimension", std::to_string(width));
        SetIfPresent(xmp, "Xmp.exif.PixelYDimension", std::to_string(height));
        image->setExifData(exif);
        image->setIptcData(blocks->iptc);
        image->setXmpData(xmp);
        if (!blocks->icc.empty()) {
            Exiv2::DataBuf icc(blocks->icc.data(), long(blocks->icc.size()));
            image->setIccProfile(icc, false);
        }
        // After the write, the bytes are taken only if no error was logged. A logged error with a
        // normal return still fails the embed, and munmap runs either way.
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        const Exiv2::byte* bytes = io.mmap();
        const long size = io.size();
        if (capture.Error().empty() && bytes && size > 0)
            written.assign(bytes, bytes + size);
        io.munmap();
    } catch (const std::exception& e) {
        capture.Fail(e.what());
    }
    // A write that logged nothing but produced no bytes also fails, so the caller's file is never
    // swapped for an empty one.
    if (capture.Error().empty() && written.empty())
        capture.Fail("the metadata library wrote no file");
    if (!capture.Error().empty()) {
        if (error)
            *error = capture.Error();
        return false;
    }
    // The caller's file is replaced only here. On any failure it keeps the encoder's bytes.
    file.swap(written);
    return true;
}

bool SavePictureWithMetadata(const wxImage& image, wxOutputStream& stream, wxBitmapType type,
                             const PhotoMetadata& metadata, std::string* warning)
{
    // This check is on the requested type. EmbedPhotoMetadata sniffs the encoded bytes again.
    const bool carries = type == wxBITMAP_TYPE_JPEG || type == wxBITMAP_TYPE_TIFF || type == wxBITMAP_TYPE_PNG;
    if (metadata.IsEmpty() || !carries)
        return image.SaveFile(stream, type);
    std::vector<unsigned char> file;
    {
        // The picture is first encoded into memory, because the metadata must be merged into the
        // finished file before anything reaches the stream.
        wxMemoryOutputStream memory;
        if (!image.SaveFile(memory, type))
            return false;
        file.resize(size_t(memory.GetLength()));
        memory.CopyTo(file.data(), file.size());
    }
    std::string error;
    // A failed embed only sets the warning. The file then still holds the encoder's bytes, which
    // are written without metadata.
    if (!EmbedPhotoMetadata(metadata, file, image.GetWidth(), image.GetHeight(), &error) && warning)
        *warning = error;
    stream.Write(file.data(), file.size());
    // Success needs the whole buffer to have been written and the stream to be in a good state
    // afterwards.
    return stream.LastWrite() == file.size() && stream.IsOk();
}

}  // namespace lmimage
