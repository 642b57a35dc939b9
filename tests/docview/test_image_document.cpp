// The image document: history bookkeeping on the toolkit's document, opening
// by content, and saving that never loses the file it replaces.
#include "docview/document_fixture.h"
#include "docview/image_files.h"

#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/cmdproc.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/imagpng.h>
#include <wx/imagtiff.h>

namespace {

using lumenade_test::DocumentFixture;
using lumenade_test::LogContains;
using lumenade_test::MakeTestImage;
using lumenade_test::MaxPixelDifference;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;
using lumenade_test::WriteImage;
using Answer = SavePrompts::Answer;

// Adds helpers to DocumentFixture for documents opened from PNG files the test writes itself, and
// for making a changed version of the current picture.
class ImageDocumentTest : public DocumentFixture
{
protected:
    /// A document opened from a fresh PNG file at name.
    ImageDocument* OpenPng(const std::string& name, std::string* path = nullptr)
    {
        // Writes MakeTestImage as PNG at m_dir/name and opens it. The path is handed back only
        // when the caller asks for it.
        const std::string p = m_dir + "/" + name;
        EXPECT_TRUE(WriteImage(MakeTestImage(), p, "image/png"));
        if (path)
            *path = p;
        return Open(p);
    }

    static wxImage* Changed(const ImageDocument* doc)
    {
        // The copy differs from the current picture only at pixel (0,0), which becomes (1,2,3).
        // The tests pass it straight to AddImage, and a reread red of 1 later shows that this
        // version was the one saved.
        auto* image = new wxImage(doc->GetCurrentImage()->Copy());
        image->SetRGB(0, 0, 1, 2, 3);
        return image;
    }
};

// Modified means the current index differs from the saved index. A file opens at 0 and is saved at
// 0, and AddImage moves to 1. Going back to 0 clears the flag, and index 2 of two images is
// refused. Removing every other image while at 1 drops the saved version, so the saved index
// becomes -1 and the document stays modified. The single image left cannot be removed.
TEST_F(ImageDocumentTest, ModifiedFlagFollowsTheHistory)
{
    ImageDocument* doc = OpenPng("a.png");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->IsImageModified());

    doc->AddImage(Changed(doc));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetCurrentImageIndex(), 1);

    EXPECT_TRUE(doc->GoToImage(0));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->GoToImage(2));
    EXPECT_FALSE(doc->IsModified()) << "a refused step changes nothing";

    EXPECT_TRUE(doc->GoToImage(1));
    EXPECT_TRUE(doc->RemoveAllOtherImages());
    EXPECT_EQ(doc->GetImageCount(), 1);
    EXPECT_EQ(doc->GetSavedImageIndex(), -1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->RemoveCurrentImage());
}

// A document with no picture refuses each history step, and saving it creates no file.
TEST_F(ImageDocumentTest, EmptyDocumentRefusesHistoryOperationsAndSaving)
{
    ImageDocument* doc = NewDocument();
    EXPECT_EQ(doc->GetCurrentImage(), nullptr);
    EXPECT_FALSE(doc->GoToImage(0));
    EXPECT_FALSE(doc->RemoveCurrentImage());
    EXPECT_FALSE(doc->RemoveAllOtherImages());
    const std::string target = m_dir + "/never.png";
    EXPECT_FALSE(doc->OnSaveDocument(wxString::FromUTF8(target)));
    EXPECT_FALSE(wxFileExists(target));
}

// Each file bears the extension of some other type, so opening must go by the bytes; GetMimeType
// reports the type actually read. A freshly opened file is at index 0, saved at 0 and marked
// saved.
TEST_F(ImageDocumentTest, OpensEveryReadableTypeByContents)
{
    struct Case
    {
        const char* writeAs;
        const char* name;  // deliberately misleading extensions
    };
    const Case cases[] = {
        {"image/png", "png-named.tif"}, {"image/jpeg", "jpeg-named.png"},
        {"image/x-bmp", "bmp-named.jpg"}, {"image/pnm", "pnm-named.bmp"},
        {"image/tiff", "tiff-named.ppm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writeAs);
        const std::string path = m_dir + "/" + c.name;
        ASSERT_TRUE(WriteImage(MakeTestImage(), path, c.writeAs));
        ImageDocument* doc = Open(path);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetMimeType(), c.writeAs);
        EXPECT_EQ(doc->GetCurrentImageIndex(), 0);
        EXPECT_EQ(doc->GetSavedImageIndex(), 0);
        EXPECT_FALSE(doc->IsImageModified());
        EXPECT_TRUE(doc->GetDocumentSaved());
        EXPECT_EQ(doc->GetFilename(), wxString::FromUTF8(path));
        EXPECT_FALSE(doc->GetCurrentImage()->HasAlpha());
    }
}

// The GIF sits in a .tif file. Its transparent pixel at (0,0) comes out opaque white, with no mask
// or alpha left.
TEST_F(ImageDocumentTest, GifOpensWithItsTransparencyFlattened)
{
    const std::string path = m_dir + "/dot.tif";
    ASSERT_TRUE(WriteFile(path, lumenade_test::TransparentGif()));
    ImageDocument* doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetMimeType(), "image/gif");
    const wxImage* image = doc->GetCurrentImage();
    EXPECT_FALSE(image->HasMask());
    EXPECT_FALSE(image->HasAlpha());
    EXPECT_EQ(image->GetRed(0, 0), 255);
    EXPECT_EQ(image->GetGreen(0, 0), 255);
    EXPECT_EQ(image->GetBlue(0, 0), 255);
}

// The type chosen in the open dialog does not decide how the file is read, but it stays the
// document's type and so decides how the picture is saved.
TEST_F(ImageDocumentTest, TypeChosenInOpenDialogStillOpensOtherContents)
{
    const std::string path = m_dir + "/photo.jpg";
    ASSERT_TRUE(WriteImage(MakeTestImage(), path, "image/jpeg"));
    ImageDocument* doc = NewDocument("image/png");
    ASSERT_TRUE(doc->OnOpenDocument(wxString::FromUTF8(path)));
    // Read as what it is, typed as chosen: it saves as PNG.
    EXPECT_EQ(doc->GetMimeType(), "image/png");
    ASSERT_NE(doc->GetCurrentImage(), nullptr);
    EXPECT_EQ(doc->GetCurrentImage()->GetSize(), MakeTestImage().GetSize());
}

// Garbage, a PNG cut to a third of its length, an empty file and a file never written all fail to
// open, and the error names the path under "Unable to open file".
TEST_F(ImageDocumentTest, UnreadableFilesFailWithTheMessage)
{
    std::string png;
    {
        wxImage image = MakeTestImage(64, 64);
        const std::string full = m_dir + "/full.png";
        ASSERT_TRUE(WriteImage(image, full, "image/png"));
        png = ReadFile(full);
    }
    struct Case
    {
        const char* name;
        std::string bytes;  // "-": not written at all
    };
    const Case cases[] = {
        {"garbage.png", "this is not a picture at all"},
        {"truncated.png", png.substr(0, png.size() / 3)},
        {"empty.tif", ""},
        {"missing.png", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lumenade_test::ClearLog();
        const std::string path = m_dir + "/" + c.name;
        // "-" marks the case whose file is deliberately left missing.
        if (c.bytes != "-") {
            ASSERT_TRUE(WriteFile(path, c.bytes));
        }
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_TRUE(LogContains("Unable to open file\n" + path, wxLOG_Error));
    }
}

// Files that would crash a decoder, take more memory than there is, or end
// before their picture does: refused, with the reason under the path,
// whatever their names say, and no window is made for them.
TEST_F(ImageDocumentTest, DamagedOrOversizedFilesAreRefusedWithTheReason)
{
    // Here the log line carries a third part: the path is followed by the decoder's reason. Only a
    // prefix of a whole GIF and a whole JPEG is kept, so the damage falls inside the data.
    const std::string gif = lumenade_test::TransparentGif();
    std::string jpeg;
    {
        const std::string full = m_dir + "/full.jpg";
        ASSERT_TRUE(WriteImage(MakeTestImage(64, 64), full, "image/jpeg"));
        jpeg = ReadFile(full);
    }
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // In huge.ppm the header alone claims 100000x100000 pixels, which is refused as too large. In
    // cut.ppm the 3x2 picture needs 18 sample bytes but has 9, and cut-plain.pgm has 3 of its 4
    // samples.
    const Case cases[] = {
        {"range0.jpg", std::string("P6\n2 2\n0\n\1\2\3\4\5\6\7\10\11\12\13\14", 21),
         "Unsupported PNM sample range 0."},
        {"plain.jpg", "P2\n6 5\n\n", "Truncated PNM data."},
        {"huge.ppm", "P6\n100000 100000\n255\n", "PNM image of 100000x100000 pixels is too large."},
        {"short.ppm", "P6\n20000 20000\n255\nab", "Truncated PNM data."},
        {"cut.gif", gif.substr(0, gif.size() / 2), "Truncated GIF data."},
        // Cut inside their pixel data: part of the picture is there.
        {"cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3), "Truncated JPEG data."},
        {"cut.ppm", std::string("P6 3 2 255\n\1\2\3\4\5\6\7\10\11\12", 20), "Truncated PNM data."},
        {"cut-plain.pgm", "P2 2 2 255\n1 2 3", "Truncated PNM data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lumenade_test::ClearLog();
        const std::string path = m_dir + "/" + c.name;
        ASSERT_TRUE(WriteFile(path, c.bytes));
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_TRUE(LogContains("Unable to open file\n" + path + "\n" + c.reason, wxLOG_Error));
        // A refused file must not also open with a warning about damage; it is refused outright.
        EXPECT_FALSE(LogContains("damaged", wxLOG_Warning));
    }
    // A whole bitmap beside them opens.
    const std::string pbm = m_dir + "/whole.pbm";
    // P4 packs one bit a pixel with a set bit black, so the three pixels fit in the one data byte
    // and the file is whole; its first pixel is black and its second white.
    ASSERT_TRUE(WriteFile(pbm, std::string("P4 3 1\n\xa0", 8)));
    ImageDocument* doc = Open(pbm);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetCurrentImage()->GetSize(), wxSize(3, 1));
    EXPECT_EQ(doc->GetCurrentImage()->GetRed(0, 0), 0);
    EXPECT_EQ(doc->GetCurrentImage()->GetRed(1, 0), 255);
}

// Each pixel is blended over white by its alpha. Fully transparent black becomes white, an opaque
// pixel keeps its colour, and black at alpha 128 becomes about 255 * (255-128)/255 = 127.
TEST_F(ImageDocumentTest, TransparencyIsFlattenedOntoWhite)
{
    wxImage image = MakeTestImage(4, 4);
    image.InitAlpha();
    image.SetRGB(1, 0, 0, 0, 0);
    image.SetAlpha(1, 0, 0);      // fully transparent black
    image.SetAlpha(2, 0, 255);    // opaque
    image.SetRGB(3, 0, 0, 0, 0);
    image.SetAlpha(3, 0, 128);    // half-transparent black
    const std::string path = m_dir + "/alpha.png";
    ASSERT_TRUE(WriteImage(image, path, "image/png"));

    ImageDocument* doc = Open(path);
    ASSERT_TRUE(doc);
    const wxImage* loaded = doc->GetCurrentImage();
    EXPECT_FALSE(loaded->HasAlpha());
    EXPECT_FALSE(loaded->HasMask());
    EXPECT_EQ(loaded->GetRed(1, 0), 255);
    EXPECT_EQ(loaded->GetGreen(1, 0), 255);
    EXPECT_EQ(loaded->GetRed(2, 0), image.GetRed(2, 0));
    EXPECT_NEAR(loaded->GetRed(3, 0), 127, 1);
}

// A grey TIFF remembers one sample a pixel; once the picture is changed to
// colour, saving it as TIFF must keep the colour.
TEST_F(ImageDocumentTest, RecolouredGreyTiffSavesInColour)
{
    // These options make the written TIFF a one-sample, 8-bit grey file.
    wxImage grey = MakeTestImage().ConvertToGreyscale();
    grey.SetOption(wxIMAGE_OPTION_TIFF_SAMPLESPERPIXEL, 1);
    grey.SetOption(wxIMAGE_OPTION_TIFF_BITSPERSAMPLE, 8);
    const std::string path = m_dir + "/grey.tif";
    ASSERT_TRUE(WriteImage(grey, path, "image/tiff"));

    ImageDocument* doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetMimeType(), "image/tiff");
    // The recoloured copy gets three different channel values at (2,2); a save that kept one
    // sample a pixel could not bring all three back.
    auto* colour = new wxImage(doc->GetCurrentImage()->Copy());
    colour->SetRGB(2, 2, 250, 10, 20);
    doc->AddImage(colour);
    const std::string out = m_dir + "/colour.tif";
    ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(out)));

    wxImage reread(wxString::FromUTF8(out));
    ASSERT_TRUE(reread.IsOk());
    EXPECT_EQ(reread.GetRed(2, 2), 250);
    EXPECT_EQ(reread.GetGreen(2, 2), 10);
    EXPECT_EQ(reread.GetBlue(2, 2), 20);
}

// Each case is saved through Save As with the filter index that the scripted dialog returns, and
// the result is reopened. Lossless types must bring back every byte unchanged. JPEG may differ by
// at most 6 on average.
TEST_F(ImageDocumentTest, SavesAsEachTypeAndReopensWithTheSamePixels)
{
    struct Case
    {
        int filterIndex;  // in a PNG document's dialog
        const char* name;
        const char* mime;
        double tolerance;  // largest byte difference; JPEG: mean difference
    };
    // Dialog order of a PNG document: PNG, Determine, TIFF, PPM, JPEG, BMP.
    const Case cases[] = {
        {2, "out.tif", "image/tiff", 0}, {3, "out.ppm", "image/pnm", 0},
        {0, "out.png", "image/png", 0},  {4, "out.jpg", "image/jpeg", 6},
        {5, "out.bmp", "image/x-bmp", 0},
    };
    // Smooth enough for JPEG to keep it close; the red corner shows a
    // swapped channel.
    wxImage smooth(32, 24, false);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            smooth.SetRGB(x, y, x * 8, y * 10, 128);
    // Had red and blue been swapped, the corner would come back blue; the exact comparison would
    // catch that.
    smooth.SetRGB(0, 0, 255, 0, 0);
    const std::string source = m_dir + "/source.png";
    ASSERT_TRUE(WriteImage(smooth, source, "image/png"));
    ImageDocument* doc = Open(source);
    ASSERT_TRUE(doc);
    const wxImage original = *doc->GetCurrentImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        // Each case starts from a fresh PNG document, so a type set by an earlier Save As does not
        // shift the filter order.
        ImageDocument* png = Open(source);
        ASSERT_TRUE(png);
        auto prompts = Script(png);
        const std::string out = m_dir + "/" + c.name;
        // The scripted save dialog hands back out with this filter index.
        prompts->files = {{wxString::FromUTF8(out), c.filterIndex}};
        ASSERT_TRUE(png->SaveAs());
        EXPECT_EQ(png->GetMimeType(), c.mime);
        EXPECT_EQ(png->GetFilename(), wxString::FromUTF8(out));
        EXPECT_EQ(png->GetTitle(), c.name);
        EXPECT_FALSE(png->IsImageModified());

        ImageDocument* reopened = Open(out);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->GetMimeType(), c.mime);
        const wxImage& pixels = *reopened->GetCurrentImage();
        if (wxString(c.mime) == "image/jpeg")
            EXPECT_LE(lumenade_test::MeanPixelDifference(pixels, original), c.tolerance);
        else
            EXPECT_EQ(MaxPixelDifference(pixels, original), 0);
    }
}

// The photo is rewritten with a 300 dpi resolution, opened, given a new version and saved again as
// JPEG.
TEST_F(ImageDocumentTest, ChangesKeepTheResolutionAndJpegSavesAtFullQuality)
{
    // A 300 dpi JPEG: every new version keeps its resolution, and saving it
    // as JPEG again writes quality 95 with colour at full resolution.
    wxImage photo(wxString::FromUTF8(lumenade_test::DataDir() + "/photo_small.jpg"));
    ASSERT_TRUE(photo.IsOk());
    photo.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    photo.SetOption(wxIMAGE_OPTION_RESOLUTIONX, 300);
    photo.SetOption(wxIMAGE_OPTION_RESOLUTIONY, 300);
    const std::string source = m_dir + "/dpi.jpg";
    ASSERT_TRUE(WriteImage(photo, source, "image/jpeg"));
    ImageDocument* doc = Open(source);
    ASSERT_TRUE(doc);
    const wxImage first = *doc->GetCurrentImage();
    // The new version is built bare, with pixels only and no options, as a tool's result would be.
    // The document must still give it the 300 dpi of the version before.
    auto* changed = new wxImage(first.GetWidth(), first.GetHeight(), false);  // as a tool result
    memcpy(changed->GetData(), first.GetData(), size_t(first.GetWidth()) * first.GetHeight() * 3);
    doc->AddImage(changed);
    ASSERT_EQ(doc->GetCurrentImageIndex(), 1);
    EXPECT_EQ(doc->GetCurrentImage()->GetOptionInt(wxIMAGE_OPTION_RESOLUTIONX), 300);
    EXPECT_EQ(doc->GetCurrentImage()->GetOptionInt(wxIMAGE_OPTION_RESOLUTIONY), 300);

    const std::string out = m_dir + "/saved.jpg";
    auto prompts = Script(doc);
    prompts->files = {{wxString::FromUTF8(out), 0}};
    ASSERT_TRUE(doc->SaveAs());
    const wxImage saved(wxString::FromUTF8(out), wxBITMAP_TYPE_JPEG);
    ASSERT_TRUE(saved.IsOk());
    EXPECT_EQ(saved.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONX), 300);
    // At quality 95 the resaved photo stays within a mean difference of 1 of the picture it came
    // from.
    EXPECT_LE(lumenade_test::MeanPixelDifference(saved, first), 1.0);
    const std::string bytes = ReadFile(out);
    // The frame header's first component (luma) samples colour 1x1.
    const size_t sof = bytes.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    EXPECT_EQ(static_cast<unsigned char>(bytes[sof + 11]), 0x11);
}

// PNG is compressed at the library's default level (the zlib header's level
// field: 2 for level 6), or at the one a picture asks for itself.
TEST_F(ImageDocumentTest, PngIsWrittenAtTheLibraryDefaultLevel)
{
    ImageDocument* doc = OpenPng("level.png");
    ASSERT_TRUE(doc);
    const struct
    {
        const char* name;
        int asked;  // 0: no level of its own
        int levelField;
    } cases[] = {{"default", 0, 2}, {"asked for 9", 9, 3}};
    // The cases run in order on one document, so the level of 9 is set only before the second
    // save.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asked)
            doc->GetCurrentImage()->SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, c.asked);
        const std::string out = m_dir + "/" + c.name + ".png";
        auto prompts = Script(doc);
        prompts->files = {{wxString::FromUTF8(out), 0}};
        ASSERT_TRUE(doc->SaveAs());
        const std::string bytes = ReadFile(out);
        const size_t idat = bytes.find("IDAT");
        ASSERT_NE(idat, std::string::npos);
        ASSERT_GT(bytes.size(), idat + 6);
        // The zlib stream starts right after the "IDAT" tag. Its second byte's top two bits are
        // the level field, which is 2 for level 6 and 3 for level 9.
        EXPECT_EQ(static_cast<unsigned char>(bytes[idat + 5]) >> 6, c.levelField);
    }
}

// A failed write keeps everything as it was: the file byte for byte, the
// document's name, title and type, the file history, the saved mark.
TEST_F(ImageDocumentTest, FailedSaveAsChangesNothing)
{
    // Each target cannot be written: a directory takes its name, or its folder is missing. The
    // scripted answer Yes lets the save go on as far as the write, which then fails.
    struct Case
    {
        const char* what;
        std::function<std::string(const std::string& dir)> prepareTarget;
        int filterIndex;
    };
    const Case cases[] = {
        {"directory in the way",
         [](const std::string& dir) {
             const std::string p = dir + "/taken.png";
             mkdir(p.c_str(), 0755);
             return p;
         },
         0},
        {"missing folder", [](const std::string& dir) { return dir + "/none/x.png"; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path;
        // The case's position goes into the file name, so each case opens a file of its own.
        ImageDocument* doc = OpenPng(std::string("orig-") + std::to_string(&c - cases) + ".png", &path);
        ASSERT_TRUE(doc);
        const std::string before = ReadFile(path);
        doc->AddImage(Changed(doc));
        const wxString title = doc->GetTitle();
        const size_t historyCount = m_manager->GetFileHistory()->GetCount();

        auto prompts = Script(doc);
        prompts->files = {{wxString::FromUTF8(c.prepareTarget(m_dir)), c.filterIndex}};
        prompts->answers = {Answer::Yes};  // overwrite whatever is there
        lumenade_test::ClearLog();
        EXPECT_FALSE(doc->SaveAs());
        EXPECT_TRUE(LogContains("could not be saved", wxLOG_Error));

        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(doc->GetFilename(), wxString::FromUTF8(path));
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_EQ(doc->GetMimeType(), "image/png");
        EXPECT_EQ(m_manager->GetFileHistory()->GetCount(), historyCount);
        EXPECT_EQ(doc->GetSavedImageIndex(), 0);
        EXPECT_TRUE(doc->IsModified());
        // Going back to version 0 clears the modified flag, which shows the failed save left the
        // saved index alone.
        EXPECT_TRUE(doc->GoToImage(0));
        EXPECT_FALSE(doc->IsModified()) << "the original is still the saved version";
    }
}

// 70000 rows is above the 65535 limit a JPEG's height field can hold. The save is answered Yes at
// its one warning, then the handler fails; the file stays byte for byte as it was, and the saved
// index stays at 0.
TEST_F(ImageDocumentTest, HandlerFailureInPlaceLeavesOriginalIntact)
{
    const std::string path = m_dir + "/tall.jpg";
    ASSERT_TRUE(WriteImage(MakeTestImage(), path, "image/jpeg"));
    ImageDocument* doc = Open(path);
    ASSERT_TRUE(doc);
    const std::string before = ReadFile(path);
    // Taller than any JPEG can be: the handler refuses to write it.
    auto* tall = new wxImage(1, 70000);
    doc->AddImage(tall);
    auto prompts = Script(doc);
    prompts->answers = {Answer::Yes};
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(prompts->Captions(), std::vector<std::string>{"Warning"});
    EXPECT_TRUE(prompts->questions[0].warning);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(doc->GetSavedImageIndex(), 0);
    EXPECT_TRUE(doc->IsImageModified());
}

TEST_F(ImageDocumentTest, TypeThatCannotBeWrittenIsRefusedWithAMessage)
{
    const std::string path = m_dir + "/anim.gif";
    ASSERT_TRUE(WriteFile(path, lumenade_test::TransparentGif()));
    ImageDocument* doc = Open(path);
    ASSERT_TRUE(doc);
    const std::string before = ReadFile(path);
    doc->AddImage(Changed(doc));
    auto prompts = Script(doc);
    prompts->answers = {Answer::Yes};
    EXPECT_FALSE(doc->Save());
    // GIF can be read but not written. The refusal names the type, and the file on disk is left as
    // it was.
    EXPECT_TRUE(LogContains("cannot write pictures of this type (image/gif)", wxLOG_Error));
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(ImageDocumentTest, SaveReplacesTheFileKeepingItsPermissions)
{
    std::string path;
    ImageDocument* doc = OpenPng("keep.png", &path);
    ASSERT_TRUE(doc);
    // 0604 is a mode no fresh file would get from the usual umask, so keeping it shows the
    // replaced file's mode was carried over.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    doc->AddImage(Changed(doc));
    auto prompts = Script(doc);
    prompts->answers = {Answer::Yes};
    ASSERT_TRUE(doc->Save());
    EXPECT_FALSE(doc->IsImageModified());
    EXPECT_EQ(doc->GetSavedImageIndex(), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    wxImage reread(wxString::FromUTF8(path));
    // Red 1 at (0,0) comes from Changed, showing the new version is what was written.
    EXPECT_EQ(reread.GetRed(0, 0), 1);
}

TEST_F(ImageDocumentTest, SaveAsksTheRightQuestions)
{
    struct Case
    {
        const char* what;
        bool change;
        Answer warning;
        bool fileDialogOpens;
        bool result;
    };
    // An unchanged document saves without asking anything and succeeds. A changed one asks a
    // warning: Cancel ends the save, and No opens the save dialog once instead. Neither of the
    // last two saves anything, and the file keeps its bytes either way.
    const Case cases[] = {
        {"unchanged: nothing to do", false, Answer::Cancel, false, true},
        {"changed, cancel: nothing saved", true, Answer::Cancel, false, false},
        {"changed, no: the save dialog opens", true, Answer::No, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path;
        ImageDocument* doc = OpenPng(std::string("q") + std::to_string(&c - cases) + ".png", &path);
        ASSERT_TRUE(doc);
        const std::string before = ReadFile(path);
        if (c.change)
            doc->AddImage(Changed(doc));
        auto prompts = Script(doc);
        prompts->answers = {c.warning};
        EXPECT_EQ(doc->Save(), c.result);
        EXPECT_EQ(prompts->fileDialogs.size(), c.fileDialogOpens ? 1u : 0u);
        EXPECT_EQ(prompts->Captions().empty(), !c.change);
        EXPECT_EQ(ReadFile(path), before);
    }
}

// A document that never had a file has Save As open the dialog, whose first filter decides the
// type from the extension, so .bmp makes it BMP. Save As alone adds the file to the history but
// leaves the saved flag clear, so the later Save opens the dialog a second time and only then
// marks the document saved.
TEST_F(ImageDocumentTest, NewImageGoesStraightToSaveAsAndOnlySaveMarksItSaved)
{
    ImageDocument* doc = NewDocument();
    doc->AddImage(new wxImage(MakeTestImage()));
    EXPECT_TRUE(doc->IsImageModified());
    auto prompts = Script(doc);
    const std::string out = m_dir + "/new.bmp";
    prompts->files = {{wxString::FromUTF8(out), 0}};
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_TRUE(prompts->fileDialogs[0].wildcard.StartsWith("Determine from extension"));
    EXPECT_EQ(doc->GetMimeType(), "image/x-bmp");
    EXPECT_FALSE(doc->GetDocumentSaved()) << "Save As alone leaves the saved flag";
    EXPECT_EQ(m_manager->GetFileHistory()->GetHistoryFile(0), wxString::FromUTF8(out));

    doc->AddImage(Changed(doc));
    prompts->files = {{wxString::FromUTF8(out), 0}};
    prompts->answers = {Answer::Yes};  // overwrite new.bmp
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(prompts->fileDialogs.size(), 2u) << "not yet saved: Save opens the dialog";
    EXPECT_TRUE(doc->GetDocumentSaved());
}

TEST_F(ImageDocumentTest, SubmittedPasteBecomesTheNextVersion)
{
    ImageDocument* doc = NewDocument();
    wxImage white(4, 4);
    white.SetRGB(wxRect(0, 0, 4, 4), 255, 255, 255);
    doc->AddImage(new wxImage(white));
    wxImage red(2, 2);
    red.SetRGB(wxRect(0, 0, 2, 2), 255, 0, 0);
    // The red 2x2 goes over pixels (1,1) to (2,2) of the white 4x4, so those read green 0 while
    // the corners stay 255.
    doc->SubmitPaste(wxPoint(1, 1), red);
    ASSERT_EQ(doc->GetImageCount(), 2);
    EXPECT_EQ(doc->GetCurrentImageIndex(), 1);
    const wxImage* pasted = doc->GetCurrentImage();
    EXPECT_EQ(pasted->GetGreen(1, 1), 0);
    EXPECT_EQ(pasted->GetGreen(2, 2), 0);
    EXPECT_EQ(pasted->GetGreen(0, 0), 255);
    EXPECT_EQ(pasted->GetGreen(3, 3), 255);
    // The document may have no command processor at all; either way no commands were recorded for
    // the paste.
    EXPECT_EQ(doc->GetCommandProcessor() ? doc->GetCommandProcessor()->GetCommands().GetCount() : 0u,
              0u)
        << "the history, not the command processor, keeps the versions";
}

TEST_F(ImageDocumentTest, BusyDocumentRefusesToClose)
{
    ImageDocument* doc = OpenPng("busy.png");
    ASSERT_TRUE(doc);
    doc->AddImage(Changed(doc));  // would ask about saving if it got that far
    // Busy is counted: two sets and one clear leave 1, and while the count is above zero Close
    // refuses without showing any dialog, even though the document is modified.
    doc->SetBusy(true);
    doc->SetBusy(true);
    doc->SetBusy(false);
    EXPECT_EQ(doc->GetBusyCount(), 1);
    EXPECT_FALSE(doc->Close());
    EXPECT_TRUE(lumenade_test::UnexpectedDialogs().empty());
}

}  // namespace
