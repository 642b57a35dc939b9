// A photograph's orientation and metadata through reading, the tool programs
// and writing: upright pixels, the camera's tags kept, Orientation 1 and the
// saved picture's size in every JPEG, TIFF and PNG written.
#include "photo_samples.h"
#include "tool_test_support.h"

#include "imaging/image_reader.h"
#include "imaging/orientation.h"
#include "imaging/photo_metadata.h"
#include "tool_image.h"

#include "support/test_env.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <wx/mstream.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

using lumenade_test::MakeTempDir;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;
using namespace phototest;

namespace {

lmtool::ReadResult Read(const std::string& bytes, wxImage& image)
{
    // Called before every read, so a test can decode JPEG, TIFF and PNG no matter which tests ran
    // before it.
    lmtool::RegisterImageHandlers();
    // Reads from memory with default options. The result carries ok and error, the orientation
    // found in the file, the metadata kept, and in metadataDamage the reason metadata was left
    // out.
    return lmtool::ReadImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                 image, lmtool::ReadOptions());
}

// The picture written with its metadata in a format, as the application
// saves it.
std::string Save(const wxImage& image, wxBitmapType type, const lmimage::PhotoMetadata& metadata)
{
    // The picture is written into memory, so its tags and pixels can be read back without touching
    // a file.
    wxMemoryOutputStream out;
    std::string warning;
    EXPECT_TRUE(lmimage::SavePictureWithMetadata(image, out, type, metadata, &warning));
    // Every format these tests pass in must save without a warning.
    EXPECT_EQ(warning, "");
    // The string is sized from the stream's length first, so that CopyTo can fill it in place.
    std::string bytes(size_t(out.GetLength()), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// Each parameter is one source: an EXIF orientation together with the file type it is stored in.
class OrientedPhoto : public testing::TestWithParam<Source>
{
};

TEST_P(OrientedPhoto, OpensUprightAndSavesItsTagsWithOrientationOne)
{
    const Source source = GetParam();
    wxImage image;
    // The reader must report the file's own orientation and turn the pixels by it. ShowsBlocks
    // checks that they come out upright.
    const lmtool::ReadResult read = Read(CameraFile(source.orientation, source.type), image);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.orientation, source.orientation);
    EXPECT_EQ(read.metadataDamage, "");
    EXPECT_TRUE(ShowsBlocks(image));
    EXPECT_EQ(read.metadata.Tag("Exif.Image.Make"), kMake);
    EXPECT_EQ(read.metadata.Tag("Exif.Photo.DateTimeOriginal"), kDateTimeOriginal);

    // The sizes come from the turned picture, so for a quarter-turn orientation such as 6 the tags
    // must hold the upright 24 x 16, as the later tests expect.
    for (wxBitmapType type : {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_PNG}) {
        SCOPED_TRACE(type);
        const std::string saved = Save(image, type, read.metadata);
        ExpectCameraTags(ReadFileTags(saved), image.GetWidth(), image.GetHeight());
        // Read again, the picture stays as it is.
        wxImage again;
        const lmtool::ReadResult reread = Read(saved, again);
        ASSERT_TRUE(reread.ok) << reread.error;
        // Orientation 1 in the saved file means a second read turns nothing, so pixels already
        // turned are not turned twice.
        EXPECT_EQ(reread.orientation, 1);
        EXPECT_TRUE(ShowsBlocks(again));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, OrientedPhoto, testing::ValuesIn(AllSources()), SourceName);

// A tool's run in directory mode, as a batch runs it over the source file:
// the result comes from the upright picture and keeps the source's tags.
class OrientedToolRun : public testing::TestWithParam<Source>
{
};

TEST_P(OrientedToolRun, KeepsTheSourcesTagsInTheResult)
{
    const Source source = GetParam();
    const std::string dir = MakeTempDir("oriented-tool");
    // The tools write the name of their result into this private folder.
    tooltest::UsePrivateRetinexHome();
    // The extension follows the source type, because directory mode names the result after the
    // input, as in camera_neg.jpg.
    const std::string input =
        dir + (source.type == wxBITMAP_TYPE_JPEG ? "/camera.jpg" : "/camera.tif");
    ASSERT_TRUE(WriteFile(input, CameraFile(source.orientation, source.type)));
    // Each run gives the tool, its own switches, the result's expected name, whether the colours
    // are inverted, and the result's size. The quarter turn swaps 24 x 16 to 16 x 24.
    struct Run { const char* tool; std::vector<std::string> switches; const char* output; bool negated; int width, height; };
    const Run runs[] = {
        {"negative", {"-fJ"}, "/camera_neg.jpg", true, 24, 16},
        {"negative", {"-fT"}, "/camera_neg.tif", true, 24, 16},
        {"rotateim", {"-90", "-fJ"}, "/camera_rot90.jpg", false, 16, 24},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.output);
        std::vector<std::string> args = run.switches;
        // The common part follows the tool's switches, with -O so that the result lands in the
        // same folder under a derived name.
        args.insert(args.end(), {"-i", input, "-O", dir});
        const tooltest::RunResult r = tooltest::RunTool(run.tool, args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string bytes = ReadFile(dir + run.output);
        // The camera tags must survive the tool run, carrying the size of the result rather than
        // that of the source.
        ExpectCameraTags(ReadFileTags(bytes), run.width, run.height);
        const wxImage result = DecodeBytes(bytes);
        // A width of 24 marks an unturned result. The turned one is turned back a quarter
        // anticlockwise with Rotate90(false) before the blocks are checked.
        if (run.width == 24)
            EXPECT_TRUE(ShowsBlocks(result, 0, 0, run.negated));
        else  // turned a quarter clockwise by the tool
            EXPECT_TRUE(ShowsBlocks(result.Rotate90(false), 0, 0, run.negated));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, OrientedToolRun, testing::ValuesIn(AllSources()), SourceName);

TEST(PhotoMetadata, KeepsIptcXmpAndTheColourProfileAndDropsTheThumbnail)
{
    // Orientation 6 means the picture needs a turn, so the test shows that IPTC, XMP and the
    // profile all survive it.
    std::string file = CameraFile(6, wxBITMAP_TYPE_JPEG);
    {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(file.data()),
                                               long(file.size()));
        image->readMetadata();
        image->iptcData()["Iptc.Application2.Caption"] = "Harbour at dawn";
        image->xmpData()["Xmp.dc.title"] = "Harbour";
        // The XMP orientation of 6 agrees with the EXIF one; after saving, it must read 1.
        image->xmpData()["Xmp.tiff.Orientation"] = "6";
        // A profile's header gives its size and its signature "acsp".
        std::vector<Exiv2::byte> profile(600);
        // Exiv2::byte wraps, so each byte is i * 7 modulo 256. Byte 599 is 4193 mod 256 = 97, the
        // value checked after saving.
        for (size_t i = 0; i < profile.size(); ++i)
            profile[i] = Exiv2::byte(i * 7);
        // Bytes 0 to 3 hold the size big-endian: 600 is 0x0258, so the bytes are 0, 0, 2, 88.
        profile[0] = 0, profile[1] = 0, profile[2] = 600 >> 8, profile[3] = 600 & 0xff;
        std::copy_n("acsp", 4, profile.begin() + 36);
        Exiv2::DataBuf icc(profile.data(), long(profile.size()));
        image->setIccProfile(icc, false);
        const std::string thumbnail = CameraFile(1, wxBITMAP_TYPE_JPEG);
        // An orientation-1 camera JPEG serves as the EXIF thumbnail. The assertion after this
        // block confirms it is present before the save drops it.
        Exiv2::ExifThumb(image->exifData())
            .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.data()), long(thumbnail.size()));
        // writeMetadata rewrites the image inside its in-memory io. The bytes are mapped and
        // copied back into file before unmapping, and the end of the block ends the image's
        // lifetime.
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        file.assign(reinterpret_cast<const char*>(io.mmap()), size_t(io.size()));
        io.munmap();
    }
    ASSERT_TRUE(ReadFileTags(file).hasThumbnail);
    wxImage picture;
    const lmtool::ReadResult read = Read(file, picture);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.orientation, 6);

    for (wxBitmapType type : {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_PNG}) {
        SCOPED_TRACE(type);
        const std::string saved = Save(picture, type, read.metadata);
        const FileTags tags = ReadFileTags(saved);
        // 24 x 16 is the size of the picture after the turn that orientation 6 asks for.
        ExpectCameraTags(tags, 24, 16);
        EXPECT_FALSE(tags.hasThumbnail);
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(saved.data()),
                                               long(saved.size()));
        image->readMetadata();
        const Exiv2::IptcData& iptc = image->iptcData();
        const auto caption = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
        ASSERT_NE(caption, iptc.end());
        EXPECT_EQ(caption->toString(), "Harbour at dawn");
        const Exiv2::XmpData& xmp = image->xmpData();
        const auto title = xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
        ASSERT_NE(title, xmp.end());
        // Xmp.dc.title is a language alternative, so Exiv2 prints it with its x-default qualifier.
        EXPECT_EQ(title->toString(), "lang=\"x-default\" Harbour");
        const auto orientation = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
        ASSERT_NE(orientation, xmp.end());
        EXPECT_EQ(orientation->toString(), "1");
        ASSERT_TRUE(image->iccProfileDefined());
        // The size and the last byte together show that the whole profile was written back, not
        // only its header.
        EXPECT_EQ(image->iccProfile()->size_, 600);
        EXPECT_EQ(image->iccProfile()->pData_[599], Exiv2::byte(599 * 7));
    }
}

TEST(PhotoMetadata, FormatsWithoutMetadataAreWrittenPlain)
{
    wxImage picture;
    const lmtool::ReadResult read = Read(CameraFile(3, wxBITMAP_TYPE_JPEG), picture);
    // Because the metadata is not empty, equal lengths below show that it adds nothing to a BMP or
    // PNM file.
    ASSERT_FALSE(read.metadata.IsEmpty());
    for (wxBitmapType type : {wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_PNM}) {
        wxMemoryOutputStream plain, kept;
        ASSERT_TRUE(picture.SaveFile(plain, type));
        // A null warning pointer is passed here, and the save must still succeed.
        ASSERT_TRUE(lmimage::SavePictureWithMetadata(picture, kept, type, read.metadata, nullptr));
        EXPECT_EQ(plain.GetLength(), kept.GetLength());
    }
}

// A damaged EXIF block: the picture opens and saves. Metadata the library
// finds damaged is left out, and the reader says why; a loop the library
// steps out of by itself leaves sound metadata, written back without it.
struct Damage
{
    ExifDamage damage;
    // Whether the reader drops all metadata and reports why in metadataDamage, or keeps it.
    bool dropped;
};

class DamagedExif : public testing::TestWithParam<Damage>
{
};

TEST_P(DamagedExif, OpensAndSavesWithoutTheDamage)
{
    wxImage image;
    const lmtool::ReadResult read = Read(DamagedExifJpeg(GetParam().damage), image);
    ASSERT_TRUE(read.ok) << read.error;
    // Either the metadata is kept and no damage is reported, or it is empty and the damage text
    // says why; never both and never neither.
    EXPECT_EQ(read.metadata.IsEmpty(), GetParam().dropped);
    EXPECT_EQ(read.metadataDamage.empty(), !GetParam().dropped);
    for (wxBitmapType type : {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF}) {
        SCOPED_TRACE(type);
        const std::string saved = Save(image, type, read.metadata);
        const FileTags tags = ReadFileTags(saved);
        // Make is empty for every kind of damage, including the one whose metadata is kept.
        EXPECT_EQ(tags.make, "");
        EXPECT_LE(tags.orientation, 1);  // none, or the picture's own
        EXPECT_TRUE(DecodeBytes(saved).IsOk());
    }
}

// Only the subdirectory loop leaves metadata; the other three kinds are dropped.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedExif,
                         testing::Values(Damage{ExifDamage::Truncated, true},
                                         Damage{ExifDamage::HugeEntryCount, true},
                                         Damage{ExifDamage::LoopOfDirectories, true},
                                         Damage{ExifDamage::SubDirectoryLoop, false}));

TEST(DamagedExif, TheToolWarnsAndWritesItsResult)
{
    const std::string dir = MakeTempDir("damaged-tool");
    tooltest::UsePrivateRetinexHome();
    ASSERT_TRUE(WriteFile(dir + "/bad.jpg", DamagedExifJpeg(ExifDamage::LoopOfDirectories)));
    // The same loop damage in a tool run: the tool still exits 0 and puts a warning on standard
    // error.
    const tooltest::RunResult r = tooltest::RunTool("negative", {"-fJ", "-i", dir + "/bad.jpg", "-O", dir});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("negative: warning: the metadata of"), std::string::npos) << r.err;
    // The result is written without EXIF but is still inverted.
    EXPECT_FALSE(ReadFileTags(ReadFile(dir + "/bad_neg.jpg")).hasExif);
    EXPECT_TRUE(ShowsBlocks(DecodeBytes(ReadFile(dir + "/bad_neg.jpg")), 0, 0, true));
}

}  // namespace
