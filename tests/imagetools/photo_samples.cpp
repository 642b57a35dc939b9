// Drawn photographs with orientation and camera tags, built with the
// toolkit's encoders and the metadata library directly.
#include "photo_samples.h"

#include "imaging/image_reader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <wx/mstream.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace phototest {

const char kMake[] = "Lumenade Test Camera";
const char kModel[] = "Drawn Eight";
const char kDateTimeOriginal[] = "2024:05:06 07:08:09";

namespace {

const unsigned char kColours[kRows][kColumns][3] = {
    {{220, 30, 30}, {30, 200, 40}, {30, 40, 210}},
    {{230, 220, 40}, {210, 40, 200}, {40, 210, 220}},
};

// On a failed encode the result is an empty string.
std::string Encode(const wxImage& image, wxBitmapType type)
{
    lmtool::RegisterImageHandlers();
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, type))
        return std::string();
    std::string bytes(size_t(out.GetLength()), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// A TIFF structure in little-endian order, as an EXIF block holds it.
class TiffBytes
{
public:
    // The TIFF header: "II" for little-endian, the magic 42, then a four-byte offset of 8, so the
    // first directory starts straight after these eight bytes.
    TiffBytes() { m_bytes = {'I', 'I', 42, 0, 8, 0, 0, 0}; }
    void U16(unsigned v) { m_bytes.push_back(char(v & 0xff)), m_bytes.push_back(char(v >> 8)); }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(char((v >> (8 * i)) & 0xff));
    }
    /// One directory entry of one SHORT or LONG value.
    void Entry(unsigned tag, unsigned type, uint32_t value)
    {
        // An entry is 12 bytes: tag, type, count, then a four-byte value field; a SHORT (type 3)
        // fills its first two bytes and is padded with zero, other types fill all four.
        U16(tag), U16(type), U32(1);
        if (type == 3)
            U16(value), U16(0);
        else
            U32(value);
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

}  // namespace

wxImage UprightPicture()
{
    // With 8-pixel blocks in a 3 by 2 grid the picture is 24 by 16.
    wxImage image(kColumns * kBlock, kRows * kBlock, false);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            // Integer division maps each pixel to its block: pixel (17, 9) lies in column 2, row
            // 1.
            const unsigned char* c = kColours[y / kBlock][x / kBlock];
            image.SetRGB(x, y, c[0], c[1], c[2]);
        }
    return image;
}

wxImage StoredPicture(int orientation)
{
    const wxImage up = UprightPicture();
    // Each case stores the upright picture turned the opposite way to what a viewer applies for
    // that tag: tag 6 is shown by turning clockwise, so the stored pixels are turned
    // anticlockwise. Cases 5 to 8 store a 16 by 24 picture; 1 and any value outside 2 to 8 store
    // it unchanged.
    switch (orientation) {
    case 2: return up.Mirror(true);
    case 3: return up.Rotate180();
    case 4: return up.Mirror(false);
    case 5: return up.Rotate90(true).Mirror(true);
    case 6: return up.Rotate90(false);
    case 7: return up.Rotate90(true).Mirror(false);
    case 8: return up.Rotate90(true);
    default: return up;
    }
}

std::string CameraFile(int orientation, wxBitmapType type)
{
    // The plain encoding carries no camera tags; the metadata library adds them in memory and
    // writeMetadata rewrites the whole file into its in-memory io.
    const std::string plain = Encode(StoredPicture(orientation), type);
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(plain.data()),
                                           long(plain.size()));
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = kMake;
    exif["Exif.Image.Model"] = kModel;
    // The orientation is written as an unsigned 16-bit value, the SHORT the Orientation tag holds.
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = kDateTimeOriginal;
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // The rewritten file is copied out of the mapped memory before munmap releases it.
    const Exiv2::byte* bytes = io.mmap();
    std::string file(reinterpret_cast<const char*>(bytes), size_t(io.size()));
    io.munmap();
    return file;
}

testing::AssertionResult ShowsBlocks(const wxImage& image, int firstColumn, int firstRow, bool negated)
{
    if (!image.IsOk())
        return testing::AssertionFailure() << "no picture";
    // The size must be whole blocks and, from the given start, stay inside the 3 by 2 grid: a 16
    // by 16 picture from column 1 covers columns 1 and 2 and rows 0 and 1.
    if (image.GetWidth() % kBlock || image.GetHeight() % kBlock ||
        firstColumn + image.GetWidth() / kBlock > kColumns || firstRow + image.GetHeight() / kBlock > kRows)
        return testing::AssertionFailure() << "a picture of " << image.GetWidth() << "x" << image.GetHeight();
    for (int by = 0; by < image.GetHeight() / kBlock; ++by)
        for (int bx = 0; bx < image.GetWidth() / kBlock; ++bx) {
            const unsigned char* want = kColours[firstRow + by][firstColumn + bx];
            // Only the centre pixel of each block is sampled, 4 pixels in from its edges, so
            // blurred block borders from lossy encoding do not count.
            const int x = bx * kBlock + kBlock / 2, y = by * kBlock + kBlock / 2;
            const int got[3] = {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
            for (int c = 0; c < 3; ++c) {
                const int expected = negated ? 255 - want[c] : want[c];
                // A channel may differ by up to 20 from the expected value, room for JPEG's loss;
                // negated expects 255 minus each channel.
                if (std::abs(got[c] - expected) > 20)
                    return testing::AssertionFailure()
                           << "block (" << bx << ", " << by << ") is " << got[0] << "," << got[1] << ","
                           << got[2];
            }
        }
    return testing::AssertionSuccess();
}

FileTags ReadFileTags(const std::string& bytes)
{
    FileTags tags;
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()),
                                           long(bytes.size()));
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    // Absent keys read as an empty string or 0.
    auto text = [&](const char* key) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        return it == exif.end() ? std::string() : it->toString();
    };
    auto number = [&](const char* key) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        return it == exif.end() ? 0L : it->toLong();
    };
    tags.hasExif = !exif.empty();
    tags.make = text("Exif.Image.Make");
    tags.model = text("Exif.Image.Model");
    tags.dateTimeOriginal = text("Exif.Photo.DateTimeOriginal");
    tags.orientation = number("Exif.Image.Orientation");
    tags.pixelWidth = number("Exif.Photo.PixelXDimension");
    tags.pixelHeight = number("Exif.Photo.PixelYDimension");
    for (const Exiv2::Exifdatum& d : exif)
        tags.hasThumbnail = tags.hasThumbnail || d.groupName() == "Thumbnail";
    return tags;
}

void ExpectCameraTags(const FileTags& tags, int width, int height)
{
    EXPECT_EQ(tags.make, kMake);
    EXPECT_EQ(tags.model, kModel);
    EXPECT_EQ(tags.dateTimeOriginal, kDateTimeOriginal);
    EXPECT_EQ(tags.orientation, 1);
    EXPECT_EQ(tags.pixelWidth, width);
    EXPECT_EQ(tags.pixelHeight, height);
}

std::vector<Source> AllSources()
{
    std::vector<Source> sources;
    // Sixteen sources: orientations 1 to 8 as JPEG, then the same as TIFF.
    for (wxBitmapType type : {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF})
        for (int orientation = 1; orientation <= 8; ++orientation)
            sources.push_back({orientation, type});
    return sources;
}

std::string SourceName(const testing::TestParamInfo<Source>& info)
{
    // For orientation 6 as JPEG the name is "Jpeg6".
    return std::string(info.param.type == wxBITMAP_TYPE_JPEG ? "Jpeg" : "Tiff") +
           std::to_string(info.param.orientation);
}

std::string DamagedExifJpeg(ExifDamage damage)
{
    TiffBytes tiff;
    switch (damage) {
    case ExifDamage::Truncated:
        // Ten entries announced, two there, and the block ends.
        tiff.U16(10);
        tiff.Entry(0x010f, 2, 0x41414141);
        tiff.Entry(0x0131, 3, 6);
        break;
    case ExifDamage::HugeEntryCount:
        // The count claims 65535 entries, but one follows, then a zero next offset.
        tiff.U16(0xffff);
        tiff.Entry(0x0131, 3, 6);
        tiff.U32(0);
        break;
    case ExifDamage::LoopOfDirectories:
        // The main directory's next is a second one, whose next is the first.
        tiff.U16(1);
        tiff.Entry(0x0131, 3, 6);
        // The first directory spans 8 to 25 (a 2-byte count, one 12-byte entry, a 4-byte next
        // offset), so 26 is where the second begins; its own next offset of 8 points back to the
        // first.
        tiff.U32(26);
        tiff.U16(1);
        tiff.Entry(0x0100, 3, 24);
        tiff.U32(8);
        break;
    case ExifDamage::SubDirectoryLoop:
        // The Exif directory's own Exif pointer leads back to it.
        tiff.U16(1);
        // A LONG entry (type 4) carries the offset 26, where a second directory holds the same
        // entry pointing to itself.
        tiff.Entry(0x8769, 4, 26);
        tiff.U32(0);
        tiff.U16(1);
        tiff.Entry(0x8769, 4, 26);
        tiff.U32(0);
        break;
    }
    // The APP1 payload starts with the six-byte "Exif" identifier and its two zero bytes, then the
    // TIFF structure; for LoopOfDirectories that is 6 plus 44 bytes.
    const std::string block = std::string("Exif\0\0", 6) + tiff.Bytes();
    const std::string plain = Encode(UprightPicture(), wxBITMAP_TYPE_JPEG);
    // The JPEG segment length counts its own two length bytes but not the marker, so the 50-byte
    // block above gives 52, stored big-endian.
    const size_t length = block.size() + 2;
    std::string segment = {char(0xff), char(0xe1), char(length >> 8), char(length & 0xff)};
    // The segment goes right after the two-byte start-of-image marker, ahead of everything the
    // encoder wrote.
    return plain.substr(0, 2) + segment + block + plain.substr(2);
}

wxImage DecodeBytes(const std::string& bytes)
{
    lmtool::RegisterImageHandlers();
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    // A failed load leaves the image not OK, which ShowsBlocks reports as "no picture".
    image.LoadFile(in);
    return image;
}

}  // namespace phototest
