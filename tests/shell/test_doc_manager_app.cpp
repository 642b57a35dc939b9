// The document manager inside the started application: files from the
// command line, saving each of them as every type, unreadable files, the
// print preview, Close All and Paste as new document through the menus.
#include "shell/lumenade_doc_manager.h"

#include "docview/clipboard_image_document.h"
#include "docview/image_document.h"
#include "docview/image_files.h"
#include "docview/image_handlers.h"
#include "docview/scripted_save_prompts.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_preview_frame.h"
#include "shell/main_window_frame.h"

#include "support/app_fixture.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/msgdlg.h>
#include <wx/prntbase.h>
#include <wx/testing.h>
#include <wx/toplevel.h>

namespace {

using lumenade_test::LogContains;
using lumenade_test::MakeTestImage;
using lumenade_test::WriteImage;

// Collects the manager's open documents in list order, cast to ImageDocument, so every document
// the manager holds is taken to be an ImageDocument. The tests compare these vectors pointer by
// pointer to tell whether documents were closed or reordered.
std::vector<ImageDocument*> ImageDocuments(LumenadeDocManager* manager)
{
    std::vector<ImageDocument*> docs;
    for (auto node = manager->GetDocuments().GetFirst(); node; node = node->GetNext())
        docs.push_back(static_cast<ImageDocument*>(node->GetData()));
    return docs;
}

// lumenade a.jpg b.png c.tif
class CommandLineFiles : public lumenade_test::AppFixture
{
protected:
    // Builds the file list on the first call only and returns that same list afterwards, so the
    // fixture's start and the tests see identical paths. The vector is mutable because this
    // override is const. The three valid 16x12 images come first and the unreadable file comes
    // last, so index 3 is always the one that fails to open.
    std::vector<std::string> StartArguments() const override
    {
        if (m_files.empty()) {
            InitImageHandlers();  // to write the files before the start
            const std::string dir = lumenade_test::MakeTempDir("start");
            const char* names[][2] = {
                {"a.jpg", "image/jpeg"}, {"b.png", "image/png"}, {"c.tif", "image/tiff"}};
            for (const auto& n : names) {
                const std::string path = dir + "/" + n[0];
                EXPECT_TRUE(WriteImage(MakeTestImage(16, 12), path, n[1]));
                m_files.push_back(path);
            }
            // The fourth file has a .png name but content that does not load as an image, so the
            // application must refuse it and log an error rather than open a document.
            m_files.push_back(dir + "/unreadable.png");
            EXPECT_TRUE(lumenade_test::WriteFile(m_files.back(), "\x89PNG but not really"));
        }
        return m_files;
    }
    // Filled lazily by StartArguments; the tests index it in the order the documents are expected
    // to open.
    mutable std::vector<std::string> m_files;
};

TEST_F(CommandLineFiles, OpenInOrderAndUnreadableOneIsReported)
{
    // Four paths were passed but only three documents should exist. Their order must match the
    // command line, and the unreadable file must leave only a logged error.
    const auto docs = ImageDocuments(DocManager());
    ASSERT_EQ(docs.size(), 3u);
    const char* types[] = {"image/jpeg", "image/png", "image/tiff"};
    for (size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(m_files[i]);
        EXPECT_EQ(docs[i]->GetFilename(), wxString::FromUTF8(m_files[i]));
        EXPECT_EQ(docs[i]->GetMimeType(), types[i]);
        EXPECT_EQ(docs[i]->GetImageCount(), 1);
        EXPECT_FALSE(docs[i]->IsImageModified());
    }
    // The expected message is the fixed text and the path joined by a newline; m_files[3] is the
    // unreadable file added last.
    EXPECT_TRUE(LogContains("Unable to open file\n" + m_files[3], wxLOG_Error));
}

TEST_F(CommandLineFiles, EachSavesAsEveryTypeAndReopensWithTheSamePixels)
{
    // Three documents times five types gives fifteen numbered files, 0.tif to 14.bmp, all in one
    // folder, so no save overwrites another.
    const std::string out = lumenade_test::MakeTempDir("saved");
    struct Type
    {
        const char* ext;
        const char* mime;
    };
    const Type types[] = {{"tif", "image/tiff"}, {"ppm", "image/pnm"}, {"png", "image/png"},
                          {"jpg", "image/jpeg"}, {"bmp", "image/x-bmp"}};
    int n = 0;
    for (ImageDocument* doc : ImageDocuments(DocManager())) {
        // The reference image is captured once per document, before any save. Every later
        // comparison for that document is made against this copy, even after the document's type
        // has changed several times.
        const wxImage original = *doc->GetCurrentImage();
        // Fixed from the type the document was opened with, so a JPEG source is checked with the
        // loose bound for every target type, not only for the JPEG target.
        const bool lossy = doc->GetMimeType() == "image/jpeg";
        for (const Type& t : types) {
            SCOPED_TRACE(doc->GetFilename() + " as " + t.mime);
            // A fresh scripted prompt object for each save answers the save dialog with the listed
            // path and filter choice, so no real dialog appears.
            auto prompts = std::make_shared<lumenade_test::ScriptedSavePrompts>();
            doc->SetSavePrompts(prompts);
            const std::string path = out + "/" + std::to_string(n++) + "." + t.ext;
            // "Determine from extension", second in the dialog after the
            // document's own type: the extension picks the type.
            const int determine = 1;
            prompts->files = {{wxString::FromUTF8(path), determine}};
            ASSERT_TRUE(doc->SaveAs());
            // The document takes on the type its extension chose. For example, the first
            // document's second save writes "1.ppm", after which its type is image/pnm.
            EXPECT_EQ(doc->GetMimeType(), t.mime);

            wxImage reread;
            ASSERT_TRUE(reread.LoadFile(wxString::FromUTF8(path)));
            // Any pairing that involves JPEG, as source or as target, only needs a mean difference
            // of at most 30; every other pairing must match pixel for pixel.
            if (lossy || wxString(t.mime) == "image/jpeg")
                EXPECT_LE(lumenade_test::MeanPixelDifference(reread, original), 30);
            else
                EXPECT_EQ(lumenade_test::MaxPixelDifference(reread, original), 0);
        }
    }
}

TEST_F(CommandLineFiles, PrintPreviewOpensAndClosesWithoutTouchingTheDocuments)
{
    auto docs = ImageDocuments(DocManager());
    ASSERT_EQ(docs.size(), 3u);
    // The second document gains a second image and is set back to image 0, so the checks after the
    // preview can tell whether it moved the index or dropped the image.
    docs[1]->AddImage(new wxImage(MakeTestImage(5, 5)));
    docs[1]->GoToImage(0);
    docs[1]->GetFirstView()->Activate(true);
    // Confirms that the second document's view is the current one before the preview command is
    // sent.
    ASSERT_EQ(DocManager()->GetCurrentView(), docs[1]->GetFirstView());

    ASSERT_TRUE(SendCommand(wxID_PREVIEW));
    LumenadePreviewFrame* preview = nullptr;
    // Scans every top-level window for a LumenadePreviewFrame until one is found and shown; if
    // several exist, the last one in the list is kept.
    ASSERT_TRUE(lumenade_test::PumpUntil([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* p = dynamic_cast<LumenadePreviewFrame*>(w))
                preview = p;
        return preview && preview->IsShown();
    }));
    EXPECT_EQ(preview->GetTitle(), "Print Preview");
    EXPECT_GT(preview->GetPreview()->GetZoom(), 0);
    EXPECT_TRUE(Frame()->IsEnabled()) << "the preview is modeless";
    // Waits for the preview canvas to reach the screen, so the close below happens on a fully
    // shown preview.
    ASSERT_TRUE(lumenade_test::PumpUntilOnScreen(preview->GetPreview()->GetCanvas()));
    preview->Close(true);
    // Closing counts as done once no wxPreviewFrame of any kind is left among the top-level
    // windows. This also covers the derived LumenadePreviewFrame.
    ASSERT_TRUE(lumenade_test::PumpUntil([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(w))
                return false;
        return true;
    }));

    // Pointer-by-pointer equality, so any document that was closed, replaced or reordered fails
    // here.
    EXPECT_EQ(ImageDocuments(DocManager()), docs);
    EXPECT_EQ(docs[1]->GetImageCount(), 2);
    EXPECT_EQ(docs[1]->GetCurrentImageIndex(), 0);
    for (ImageDocument* doc : docs)
        EXPECT_FALSE(doc->IsImageModified());
}

// A picture with a tool running on it refuses to close, without a word (any
// dialog fails the test): Close and its window's close box leave it, Close
// All closes the pictures before it and stops there.
TEST_F(CommandLineFiles, ClosingABusyPictureIsRefusedSilentlyAndCloseAllStopsThere)
{
    auto docs = ImageDocuments(DocManager());
    ASSERT_EQ(docs.size(), 3u);
    // The busy flag on the second document is what makes its close get refused.
    docs[1]->SetBusy(true);
    docs[1]->GetFirstView()->Activate(true);
    ASSERT_TRUE(SendCommand(wxID_CLOSE));
    // Refused: nothing is awaited, the pump only gives a wrong close its chance.
    lumenade_test::PumpEvents();
    EXPECT_EQ(ImageDocuments(DocManager()), docs);
    // Close(false) lets the frame veto, and a false return means it did.
    EXPECT_FALSE(docs[1]->GetFirstView()->GetFrame()->Close(false));
    lumenade_test::PumpEvents();  // as above
    EXPECT_EQ(ImageDocuments(DocManager()), docs);

    // Close All should close only the first document, the one ahead of the busy one, and leave the
    // busy one and the one after it open.
    const std::vector<ImageDocument*> afterCloseAll{docs[1], docs[2]};
    ASSERT_TRUE(SendCommand(ID_CLOSE_ALL));
    // First waits until the list changes at all; the pump and the check that follow then prove
    // that nothing further was closed.
    EXPECT_TRUE(lumenade_test::PumpUntil([&] { return ImageDocuments(DocManager()) != docs; }))
        << "Close All closed nothing";
    // Then it stops: nothing more is awaited.
    lumenade_test::PumpEvents();
    EXPECT_EQ(ImageDocuments(DocManager()), afterCloseAll);

    // Once the flag is cleared, a plain Close on the same picture succeeds, leaving only the third
    // document.
    docs[1]->SetBusy(false);
    docs[1]->GetFirstView()->Activate(true);
    ASSERT_TRUE(SendCommand(wxID_CLOSE));
    EXPECT_TRUE(lumenade_test::PumpUntil(
        [&] { return ImageDocuments(DocManager()) == std::vector<ImageDocument*>{docs[2]}; }))
        << "the picture no longer busy did not close";
}

class StartedApp : public lumenade_test::AppFixture
{
};

TEST_F(StartedApp, PasteAsNewDocumentTakesTheClipboardBitmap)
{
    // The clipboard must be opened to set data and closed afterwards, so that the paste command
    // can open it in turn.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(MakeTestImage())));
    wxTheClipboard->Close();
    ASSERT_TRUE(SendCommand(ID_PASTE_AS_NEW_DOCUMENT));
    const auto docs = ImageDocuments(DocManager());
    ASSERT_EQ(docs.size(), 1u);
    // Exactly one document must result, of the clipboard kind, with the same pixels as the default
    // test image and marked modified.
    EXPECT_TRUE(dynamic_cast<ClipboardImageDocument*>(docs[0]) != nullptr);
    EXPECT_EQ(lumenade_test::MaxPixelDifference(*docs[0]->GetCurrentImage(), MakeTestImage()), 0);
    EXPECT_TRUE(docs[0]->IsImageModified());
}

TEST_F(StartedApp, TIFFMessagesFollowTheProgramSetting)
{
    ProgramSettings& settings = App().GetSettings()->GetProgramSettings();
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        settings.m_ShowTIFFErrors = shown;
        // Cleared on each pass, so each check sees only the message from its own pass.
        lumenade_test::ClearLog();
        // Formatted through libtiff's printf-style warning hook. "Bad value %d" with 3 should
        // appear as "TIFFReadDirectory: Warning, Bad value 3." only while the setting is on.
        TIFFWarning("TIFFReadDirectory", "Bad value %d", 3);
        EXPECT_EQ(LogContains("TIFFReadDirectory: Warning, Bad value 3.", wxLOG_Warning), shown);
    }
}

}  // namespace
