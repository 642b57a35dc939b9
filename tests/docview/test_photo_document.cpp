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

    /// Saves the document's current version as JPEG and as TIFF, and expects
    /// the camera's tags and the blocks from column firstColumn on in both.
    void ExpectSavedWithTags(ImageDocument* doc, int firstColumn, bool negated)
    {
        const wxImage* current = doc->GetCurrentImage();
        for (const char* mime : {"image/jpeg", "image/tiff"}) {
            SCOPED_TRACE(mime);
            const std::string path = m_dir + "/saved";
            doc->SetDocumentName(mime);
            ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(path)));
            const std::string saved = ReadFile(path);
            ExpectCameraTags(ReadFileTags(saved), current->GetWidth(), current->GetHeight());
            EXPECT_TRUE(ShowsBlocks(DecodeBytes(saved), firstColumn, 0, negated));
        }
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
    ExpectSavedWithTags(doc, 0, false);

    // A tool's version, then a crop of the right two columns of blocks.
    {
        lumenade_test::ProgressDialogDriver driver;
        NegativeCommand negative(doc);
        ASSERT_TRUE(negative.Do());
        ASSERT_EQ(negative.GetResult(), 0);
    }
    ASSERT_TRUE(CropCommand(doc, wxRect(kBlock, 0, 2 * kBlock, 2 * kBlock)).Do());
    ASSERT_TRUE(ShowsBlocks(*doc->GetCurrentImage(), 1, 0, true));
    EXPECT_EQ(doc->GetCurrentImage()->GetWidth(), 2 * kBlock);
    ExpectSavedWithTags(doc, 1, true);
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, PhotoDocument, testing::ValuesIn(AllSources()), SourceName);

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
