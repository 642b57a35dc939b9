// Image handlers: their order, and TIFF library messages shown to the user
// only when the setting asks for them.
#include "docview/document_fixture.h"
#include "docview/image_files.h"
#include "docview/image_handlers.h"

#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <wx/image.h>
#include <wx/wfstream.h>

namespace {

using lumenade_test::LogContains;

TEST(ImageHandlers, RegisteredOnceInRecognitionOrder)
{
    InitImageHandlers();
    InitImageHandlers();
    std::vector<std::string> mimes;
    for (auto node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext())
        mimes.push_back(static_cast<wxImageHandler*>(node->GetData())->GetMimeType().ToStdString());
    const std::vector<std::string> expected = {"image/x-bmp", "image/xpm", "image/png", "image/jpeg",
                                               "image/gif",   "image/pnm", "image/tiff"};
    EXPECT_EQ(mimes, expected);
}

class TIFFMessages : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        InitImageHandlers();
        SetShowTIFFMessagesQuery([this] { return GetParam(); });
        lumenade_test::ClearLog();
    }
    void TearDown() override { SetShowTIFFMessagesQuery(nullptr); }
};

TEST_P(TIFFMessages, LibraryMessagesFollowTheSetting)
{
    const bool shown = GetParam();
    TIFFWarning("TIFFReadDirectory", "Bad value %d for %s", 5, "tag");
    TIFFError("Mod%s", "Cannot read %s", "100%d.tif");
    EXPECT_EQ(LogContains("TIFFReadDirectory: Warning, Bad value 5 for tag.", wxLOG_Warning), shown);
    EXPECT_FALSE(LogContains("Bad value", wxLOG_Error)) << "a warning is not an error";
    // Module names and arguments are plain text, never formats of their own.
    EXPECT_EQ(LogContains("Mod%s: Error, Cannot read 100%d.tif.", wxLOG_Error), shown);
}

// A file the library reads with a warning (a tag it does not know): the
// picture opens either way; the warning is shown only when asked for.
TEST_P(TIFFMessages, PictureOpensAndWarningFollowsTheSetting)
{
    const std::string path = lumenade_test::MakeTempDir() + "/odd.tif";
    {
        static const TIFFFieldInfo custom[] = {
            {65000, 1, 1, TIFF_SHORT, FIELD_CUSTOM, 1, 0, const_cast<char*>("LumenadeTestTag")}};
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_TRUE(tif);
        TIFFMergeFieldInfo(tif, custom, 1);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
        TIFFSetField(tif, 65000, 7);
        unsigned char row[6] = {10, 20, 30, 40, 50, 60};
        TIFFWriteScanline(tif, row, 0, 0);
        TIFFWriteScanline(tif, row, 1, 0);
        TIFFClose(tif);
    }
    lumenade_test::ClearLog();
    wxImage image;
    EXPECT_TRUE(image.LoadFile(wxString::FromUTF8(path), "image/tiff"));
    EXPECT_EQ(image.GetRed(1, 1), 40);
    EXPECT_EQ(LogContains(": Warning, ", wxLOG_Warning), GetParam());
    EXPECT_EQ(LogContains("65000", wxLOG_Warning), GetParam());
}

INSTANTIATE_TEST_SUITE_P(ShownOrHidden, TIFFMessages, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Shown" : "Hidden";
                         });

// The files the fuzzers found, through the document's reading and through
// the handlers as anything else in the application loads images: a plain
// picture or a one-line reason, never a crash.
TEST(ImageHandlers, FuzzFoundFilesAreReadOrRefusedSafely)
{
    InitImageHandlers();
    const std::vector<std::string> files = lumenade_test::FilesIn(lumenade_test::DataDir() + "/fuzz");
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        wxImage image;
        wxFileInputStream file(wxString::FromUTF8(path));
        const PictureRead read = ReadDocumentPicture(file, wxString(), image);
        EXPECT_EQ(read.ok, image.IsOk());
        if (read.ok) {
            EXPECT_FALSE(image.HasAlpha());
            EXPECT_FALSE(image.HasMask());
        } else {
            EXPECT_FALSE(read.error.empty());
            EXPECT_EQ(read.error.Find('\n'), wxNOT_FOUND) << read.error;
        }
        wxLogNull quiet;
        wxImage loaded;
        EXPECT_EQ(loaded.LoadFile(wxString::FromUTF8(path)), read.ok);
    }
}

TEST(NormaliseLoadedImage, KeepsPlainPicturesAsTheyAre)
{
    wxImage image = lumenade_test::MakeTestImage();
    const wxImage before = image.Copy();
    NormaliseLoadedImage(image);
    EXPECT_EQ(lumenade_test::MaxPixelDifference(image, before), 0);
    EXPECT_FALSE(image.HasOption(wxIMAGE_OPTION_TIFF_SAMPLESPERPIXEL));
}

}  // namespace
