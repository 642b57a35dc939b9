// A photograph in a document: opened upright by its EXIF orientation, and
// its camera tags written back, with Orientation 1 and the saved picture's
// size, into the JPEG and TIFF files saved after a tool run and a crop.
#include "docview/document_fixture.h"

#include "imagetools/photo_samples.h"
#include "support/gui_test.h"
#include "support/test_env.h"
#include "tools/crop_command.h"
#include "tools/progress_dialog_driver.h"
#include "tools/tool_commands.h"
#include "tools/tool_environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using lumenade_test::DocumentFixture;
using lumenade_test::LogContains;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;
using namespace phototest;

struct Source
{
    int orientation;
    wxBitmapType type;
};

class PhotoDocument : public DocumentFixture, public testing::WithParamInterface<Source>
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        const std::string bin = lumenade_test::BinDir() + "/";
        if (::access((bin + "lmspawn.exe").c_str(), X_OK) != 0 ||
            ::access((bin + "negative.exe").c_str(), X_OK) != 0)
            GTEST_SKIP() << "the spawner and tool programs are not built";
        ToolEnvironment env;
        const wxString tools = wxString::FromUTF8(bin);
        const wxString work = lumenade_test::MakeTempDir("maskdir") + "/";
        env.toolDirectory = [tools] { return tools; };
        env.workingDirectory = [work] { return work; };
        SetToolEnvironment(env);
    }
    void TearDown() override
    {
        SetToolEnvironment(ToolEnvironment());
        DocumentFixture::TearDown();
    }

    /// Saves the document's current version as type and returns the bytes.
    std::string SaveAs(ImageDocument* doc, const char* mime, const std::string& name)
    {
        const std::string path = m_dir + "/" + name;
        doc->SetDocumentName(mime);
        EXPECT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(path)));
        return ReadFile(path);
    }
};

TEST_P(PhotoDocument, OpensUprightAndKeepsItsTagsThroughAToolACropAndSaving)
{
    const Source source = GetParam();
    const std::string path = m_dir + (source.type == wxBITMAP_TYPE_JPEG ? "/camera.jpg" : "/camera.tif");
    ASSERT_TRUE(WriteFile(path, CameraFile(source.orientation, source.type)));
    ImageDocument* doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(ShowsBlocks(*doc->GetCurrentImage()));
    EXPECT_EQ(doc->GetAppliedOrientation(), source.orientation);
    EXPECT_FALSE(doc->IsImageModified());

    // The whole picture saved as it opened.
    for (const char* mime : {"image/jpeg", "image/tiff"}) {
        SCOPED_TRACE(mime);
        const std::string saved = SaveAs(doc, mime, "whole");
        const FileTags tags = ReadFileTags(saved);
        EXPECT_EQ(tags.make, kMake);
        EXPECT_EQ(tags.model, kModel);
        EXPECT_EQ(tags.dateTimeOriginal, kDateTimeOriginal);
        EXPECT_EQ(tags.orientation, 1);
        EXPECT_EQ(tags.pixelWidth, 24);
        EXPECT_EQ(tags.pixelHeight, 16);
        EXPECT_TRUE(ShowsBlocks(DecodeBytes(saved)));
    }

    // A tool's version, then a crop of the right two columns of blocks.
    {
        lumenade_test::ProgressDialogDriver driver;
        NegativeCommand negative(doc);
        ASSERT_TRUE(negative.Do());
        ASSERT_EQ(negative.GetResult(), 0);
    }
    ASSERT_TRUE(CropCommand(doc, wxRect(kBlock, 0, 2 * kBlock, 2 * kBlock)).Do());
    ASSERT_TRUE(ShowsBlocks(*doc->GetCurrentImage(), 1, 0, true));
    for (const char* mime : {"image/jpeg", "image/tiff"}) {
        SCOPED_TRACE(mime);
        const std::string saved = SaveAs(doc, mime, "cropped");
        const FileTags tags = ReadFileTags(saved);
        EXPECT_EQ(tags.make, kMake);
        EXPECT_EQ(tags.model, kModel);
        EXPECT_EQ(tags.dateTimeOriginal, kDateTimeOriginal);
        EXPECT_EQ(tags.orientation, 1);
        EXPECT_EQ(tags.pixelWidth, 16);
        EXPECT_EQ(tags.pixelHeight, 16);
        EXPECT_TRUE(ShowsBlocks(DecodeBytes(saved), 1, 0, true));
    }
}

std::vector<Source> AllSources()
{
    std::vector<Source> sources;
    for (wxBitmapType type : {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF})
        for (int orientation = 1; orientation <= 8; ++orientation)
            sources.push_back({orientation, type});
    return sources;
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, PhotoDocument, testing::ValuesIn(AllSources()),
                         [](const testing::TestParamInfo<Source>& info) {
                             return std::string(info.param.type == wxBITMAP_TYPE_JPEG ? "Jpeg" : "Tiff") +
                                    std::to_string(info.param.orientation);
                         });

class DamagedPhotoDocument : public DocumentFixture
{
};

TEST_F(DamagedPhotoDocument, OpensWithAWarningAndSavesWithoutMetadata)
{
    for (ExifDamage damage : {ExifDamage::Truncated, ExifDamage::HugeEntryCount,
                              ExifDamage::LoopOfDirectories}) {
        SCOPED_TRACE(int(damage));
        lumenade_test::ClearLog();
        const std::string path = m_dir + "/damaged.jpg";
        ASSERT_TRUE(WriteFile(path, DamagedExifJpeg(damage)));
        ImageDocument* doc = Open(path);
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->GetMetadata().IsEmpty());
        EXPECT_TRUE(LogContains(path + "\nThe photograph's metadata is damaged (", wxLOG_Warning));
        const std::string out = m_dir + "/saved.jpg";
        doc->SetDocumentName("image/jpeg");
        ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(out)));
        EXPECT_FALSE(ReadFileTags(ReadFile(out)).hasExif);
        EXPECT_TRUE(DecodeBytes(ReadFile(out)).IsOk());
    }
}

}  // namespace
