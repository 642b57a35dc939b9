// The document manager: which template a file gets, New from the first
// template only, opening several files, Close All stopping at a refusal,
// Paste as new document, and the preview's fitting zoom.
#include "shell/lumenade_doc_manager.h"

#include "docview/clipboard_image_document.h"
#include "docview/image_document.h"
#include "docview/image_files.h"
#include "docview/image_handlers.h"
#include "shell/command_ids.h"
#include "shell/lumenade_preview_frame.h"

#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filehistory.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "docview/new_image_dialog.h"

namespace {

using lumenade_test::LogContains;
using lumenade_test::MakeTestImage;
using lumenade_test::WriteImage;

// A view without a window, so documents can be created through templates.
class WindowlessView : public wxView
{
public:
    // Each view made through a template counts itself here, so a test can snapshot s_made before
    // an open and compare afterwards to prove that no view was made.
    WindowlessView() { ++s_made; }
    void OnDraw(wxDC*) override {}
    static int s_made;  ///< views made so far
    wxDECLARE_DYNAMIC_CLASS(WindowlessView);
};
// The dynamic class lets a document template create this view from its class info, which is what
// AddImageTemplates is given.
wxIMPLEMENT_DYNAMIC_CLASS(WindowlessView, wxView);
// The counter is never reset between tests, so it is only ever read relative to an earlier
// snapshot.
int WindowlessView::s_made = 0;

class DocManagerTest : public testing::Test
{
protected:
    // Each test gets a fresh manager with the image templates, and the template the tests treat as
    // the clipboard one is kept for comparison. The log is cleared last, so messages from setting
    // up never satisfy a LogContains check.
    void SetUp() override
    {
        InitImageHandlers();
        m_manager = std::make_unique<LumenadeDocManager>(0, true);
        m_clipboardTemplate =
            lumenade_test::AddImageTemplates(*m_manager, CLASSINFO(WindowlessView));
        m_dir = lumenade_test::MakeTempDir("open");
        lumenade_test::ClearLog();
    }

    // A busy document refuses to close, and a modified one would ask to be saved. So busy counts
    // are drained and the modified flags cleared before the forced Clear, which then closes every
    // document without a dialog.
    void TearDown() override
    {
        // Close without questions: the tests leave documents modified.
        for (wxDocument* doc : Documents()) {
            auto* image = static_cast<ImageDocument*>(doc);
            // SetBusy nests, so it is undone once for each time it was set.
            while (image->GetBusyCount() > 0)
                image->SetBusy(false);
            image->Modify(false);
        }
        m_manager->Clear(true);
        m_manager.reset();
    }

    // The documents in the manager's list order, which is the order they were opened; the tests
    // index into this.
    std::vector<wxDocument*> Documents() const
    {
        std::vector<wxDocument*> docs;
        for (auto node = m_manager->GetDocuments().GetFirst(); node; node = node->GetNext())
            docs.push_back(static_cast<wxDocument*>(node->GetData()));
        return docs;
    }

    // Writes the test picture under the test's folder in the given type and returns its path.
    // EXPECT is used rather than ASSERT because the helper returns a value.
    std::string Picture(const std::string& name, const wxString& mime = "image/png")
    {
        const std::string path = m_dir + "/" + name;
        EXPECT_TRUE(WriteImage(MakeTestImage(), path, mime));
        return path;
    }

    // Opens new pictures of these names together, as File > Open does.
    std::vector<wxDocument*> OpenPictures(std::initializer_list<const char*> names)
    {
        wxArrayString paths;
        for (const char* name : names)
            paths.Add(wxString::FromUTF8(Picture(name)));
        // Filter index -1 means no filter was chosen, unlike the explicit indices 0 and 3 used
        // further on.
        m_manager->OpenFiles(paths, -1, nullptr);
        return Documents();
    }

    std::unique_ptr<LumenadeDocManager> m_manager;
    wxDocTemplate* m_clipboardTemplate = nullptr;
    std::string m_dir;
};

// Any name, whatever its extension, and one with none at all, resolves to the same last template.
TEST_F(DocManagerTest, EveryPathGoesToTheLastGenericTemplate)
{
    for (const char* path : {"/a/b.png", "/a/b.GIF", "/a/noext", "/a/b.tif"})
        EXPECT_EQ(m_manager->FindTemplateForPath(path), m_clipboardTemplate) << path;
}

TEST_F(DocManagerTest, SilentOpenFindsTheTypeFromContentsAndIsNeverANew)
{
    // The extension says TIFF but the contents are PNG, so a type taken from the contents shows up
    // as image/png.
    const std::string path = Picture("really-png.tif");
    wxDocument* doc = m_manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(wxDynamicCast(doc, ClipboardImageDocument) != nullptr);
    auto* image = static_cast<ImageDocument*>(doc);
    EXPECT_EQ(image->GetMimeType(), "image/png");
    EXPECT_EQ(image->GetImageCount(), 1);
    EXPECT_FALSE(image->IsImageModified());
    EXPECT_EQ(m_manager->GetFileHistory()->GetCount(), 1u);
    // A silent open must never fall back to creating a new image, which would raise the New Image
    // dialog.
    EXPECT_TRUE(lumenade_test::UnexpectedDialogs().empty()) << "no New Image dialog";
}

TEST_F(DocManagerTest, SilentOpenOfAnUnreadableFileLeavesNoDocument)
{
    const std::string path = m_dir + "/broken.jpg";
    ASSERT_TRUE(lumenade_test::WriteFile(path, "not a jpeg"));
    // The refusal leaves nothing behind: no document, no file history entry, and an error naming
    // the path.
    EXPECT_EQ(m_manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(m_manager->GetFileHistory()->GetCount(), 0u);
    EXPECT_TRUE(LogContains("Unable to open file\n" + path, wxLOG_Error));
}

// A file too large for memory, or with far less in it than its header
// says, is refused before a document or a view is made for it, by the Open
// command and by a silent open alike.
TEST_F(DocManagerTest, FilesThatCannotBeOpenedGetNoDocumentNorView)
{
    // A sound PNG whose header claims 100000 x 100000 pixels.
    std::string png = lumenade_test::ReadFile(Picture("sound.png"));
    // 100000 written big-endian as 0x000186a0. PNG keeps the width at byte 16 and the height at
    // byte 20, inside the IHDR chunk that follows the 8-byte signature, its length and its type.
    const std::string side("\0\x01\x86\xa0", 4);
    png.replace(16, 4, side).replace(20, 4, side);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"huge.ppm", "P6\n100000 100000\n255\n", "PNM image of 100000x100000 pixels is too large."},
        {"huge.png", png, "PNG image of 100000x100000 pixels is too large."},
        {"huge.gif", std::string("GIF89a\xff\xff\xff\xff\0\0\0,\0\0\0\0\xff\xff\xff\xff\0\x02\x01\x44\0;", 28),
         "GIF image of 65535x65535 pixels is too large."},
        {"short.ppm", "P6\n20000 20000\n255\nab", "Truncated PNM data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir + "/" + c.name;
        ASSERT_TRUE(lumenade_test::WriteFile(path, c.bytes));
        const wxString text = "Unable to open file\n" + wxString::FromUTF8(path) + "\n" + c.reason;
        // One snapshot covers both opens below, so the equality check at the end shows that
        // neither the Open command nor the silent open made a view.
        const int views = WindowlessView::s_made;

        // The log is cleared before each open, so each check sees only the message from that open.
        lumenade_test::ClearLog();
        m_manager->OpenFiles(wxArrayString(1, wxString::FromUTF8(path)), -1, nullptr);
        EXPECT_TRUE(LogContains(text.utf8_string(), wxLOG_Error));

        lumenade_test::ClearLog();
        EXPECT_EQ(m_manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
        EXPECT_TRUE(LogContains(text.utf8_string(), wxLOG_Error));

        EXPECT_TRUE(Documents().empty());
        EXPECT_EQ(WindowlessView::s_made, views);
        EXPECT_EQ(m_manager->GetFileHistory()->GetCount(), 0u);
    }
}

// A silent open of a file already open shows its document again, however
// the name is written, but nothing in a name is ever expanded: a "$NAME" is
// part of the file's name, not the variable's value, and "$(" raises no
// complaint.
TEST_F(DocManagerTest, SilentOpenFindsAnOpenFileWithoutExpandingItsName)
{
    // With the variable set, a name that was expanded would become xplain.png and find that
    // document again. Four distinct documents show that no expansion took place.
    ASSERT_EQ(::setenv("LUMENADE_TEST_PART", "plain", 1), 0);
    const std::string dollar = m_dir + "/x$LUMENADE_TEST_PART.png";
    const std::string braces = m_dir + "/x${LUMENADE_TEST_PART}.png";
    const std::string plain = m_dir + "/xplain.png";
    const std::string paren = m_dir + "/a$(b.png";
    for (const std::string& path : {dollar, braces, plain, paren})
        ASSERT_TRUE(WriteImage(MakeTestImage(), path, "image/png"));
    // The link leads to xplain.png, which is the third document opened (dollar, braces, plain,
    // paren), so it is expected to find Documents()[2].
    ASSERT_EQ(::symlink(plain.c_str(), (m_dir + "/link.png").c_str()), 0);
    auto open = [this](const std::string& path) {
        return m_manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
    };

    lumenade_test::ClearLog();
    wxDocument* first = open(dollar);
    ASSERT_TRUE(first);
    // Each of these names is a different file from the first, so each must get its own new
    // document.
    for (const std::string& other : {braces, plain, paren}) {
        SCOPED_TRACE(other);
        wxDocument* doc = open(other);
        ASSERT_TRUE(doc);
        EXPECT_NE(doc, first);
        EXPECT_EQ(doc->GetFilename(), wxString::FromUTF8(other));
    }
    EXPECT_EQ(Documents().size(), 4u);
    EXPECT_EQ(m_manager->GetFileHistory()->GetCount(), 4u);

    // The same files by other names.
    EXPECT_EQ(open(m_dir + "/./sub/../x$LUMENADE_TEST_PART.png"), first);
    // Both the doubled slash and the symlink lead to xplain.png, so no new document is made.
    EXPECT_EQ(open(m_dir + "//link.png"), Documents()[2]);
    EXPECT_EQ(open(paren), Documents()[3]);
    EXPECT_EQ(Documents().size(), 4u);
    // Every captured message must be less severe than a warning, so "$(" in a name raised no
    // warning or error.
    for (const lumenade_test::LoggedMessage& m : lumenade_test::CapturedLog())
        EXPECT_GT(m.level, wxLOG_Warning) << m.text;
    ::unsetenv("LUMENADE_TEST_PART");
}

TEST_F(DocManagerTest, OpenDialogFilesOpenInOrderAndMissingOnesAreReported)
{
    wxArrayString paths;
    paths.Add(wxString::FromUTF8(Picture("a.jpg", "image/jpeg")));
    paths.Add(wxString::FromUTF8(m_dir + "/gone.png"));
    paths.Add(wxString::FromUTF8(Picture("b.png")));
    paths.Add(wxString::FromUTF8(Picture("c.tif", "image/tiff")));
    // Index 0 is the "All Image Types" filter. The missing file raises exactly one message,
    // answered OK, and the other three files are still opened.
    wxTEST_DIALOG(m_manager->OpenFiles(paths, 0, nullptr),
                  wxExpectModal<wxMessageDialog>(wxOK).Describe("missing file"));
    const auto docs = Documents();
    ASSERT_EQ(docs.size(), 3u);
    const char* types[] = {"image/jpeg", "image/png", "image/tiff"};
    // The indices into paths of the three documents expected, skipping gone.png at index 1.
    const int order[] = {0, 2, 3};
    for (size_t i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(docs[i]->GetFilename(), paths[order[i]]);
        EXPECT_EQ(static_cast<ImageDocument*>(docs[i])->GetMimeType(), types[i]);
        EXPECT_EQ(docs[i]->GetDocumentTemplate()->GetDescription(), "All Image Types");
    }
    EXPECT_EQ(m_manager->GetFileHistory()->GetCount(), 3u);
    // The folder of the opened files becomes the last directory.
    EXPECT_EQ(m_manager->GetLastDirectory(), wxString::FromUTF8(m_dir));
}

TEST_F(DocManagerTest, ChosenFilterGivesItsTemplateAndTypeToEveryFile)
{
    wxArrayString paths;
    paths.Add(wxString::FromUTF8(Picture("photo.jpg", "image/jpeg")));
    paths.Add(wxString::FromUTF8(Picture("picture.bmp", "image/x-bmp")));
    // With a filter chosen, every file takes that filter's template and type, whatever it actually
    // contains.
    m_manager->OpenFiles(paths, 3, nullptr);  // "PNG Image"
    const auto docs = Documents();
    ASSERT_EQ(docs.size(), 2u);
    for (wxDocument* doc : docs) {
        SCOPED_TRACE(doc->GetFilename().utf8_string());
        EXPECT_EQ(doc->GetDocumentTemplate()->GetDescription(), "PNG Image");
        // The template's type, whatever the contents, so it saves as PNG.
        EXPECT_EQ(doc->GetDocumentName(), "image/png");
        EXPECT_EQ(static_cast<ImageDocument*>(doc)->GetMimeType(), "image/png");
        // The contents were read as what they are.
        const wxImage* image = static_cast<ImageDocument*>(doc)->GetCurrentImage();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->IsOk());
    }
}

// Types the size into the New Image dialog and accepts it.
class AcceptNewImage : public wxExpectModalBase<NewImageDialog>
{
protected:
    // The first two text fields in child order are taken as width and height; the test then
    // expects a width of 30. fields.at throws if the dialog has fewer than two text fields.
    int OnInvoked(NewImageDialog* dialog) const override
    {
        std::vector<wxTextCtrl*> fields;
        for (wxWindow* child : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                fields.push_back(text);
        fields.at(0)->ChangeValue("30");
        fields.at(1)->ChangeValue("20");
        // If the dialog's validation rejects the values, the dialog counts as cancelled.
        return dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    }
};

TEST_F(DocManagerTest, NewComesFromTheFirstTemplateWithoutATemplateChoice)
{
    wxDocument* doc = nullptr;
    wxTEST_DIALOG(doc = m_manager->CreateDocument(wxEmptyString, wxDOC_NEW), AcceptNewImage());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetDocumentTemplate()->GetDescription(), "All Image Types");
    auto* image = static_cast<ImageDocument*>(doc);
    ASSERT_EQ(image->GetImageCount(), 1);
    EXPECT_EQ(image->GetCurrentImage()->GetWidth(), 30);
    EXPECT_TRUE(image->IsImageModified());
    EXPECT_FALSE(doc->GetDocumentSaved());

    // A non-null marker, so that the later check for nullptr proves CreateDocument really returned
    // null rather than the variable being left unset.
    wxDocument* cancelled = reinterpret_cast<wxDocument*>(1);
    wxTEST_DIALOG(cancelled = m_manager->CreateDocument(wxEmptyString, wxDOC_NEW),
                  wxExpectDismissableModal<NewImageDialog>(wxID_CANCEL));
    EXPECT_EQ(cancelled, nullptr);
    EXPECT_EQ(Documents().size(), 1u);
}

// Close All closes the documents in order, each as soon as it agrees, and
// stops at the first that refuses: silently while a tool runs on it, or
// when its save question is cancelled. "No" closes a changed one unsaved.
TEST_F(DocManagerTest, CloseAllClosesInOrderAndStopsAtTheDocumentThatRefuses)
{
    // BUSY documents have a tool running on them and refuse silently; CHANGED documents ask their
    // save question, answered in order from answers.
    enum Kind { PLAIN, BUSY, CHANGED };
    const struct
    {
        const char* name;
        std::vector<Kind> kinds;
        std::vector<int> answers;  // to the save questions, in order
        std::vector<size_t> left;  // the documents still open, by index
    } cases[] = {
        {"a tool runs on the second", {PLAIN, BUSY, PLAIN}, {}, {1, 2}},
        {"a tool runs on the first", {BUSY, PLAIN}, {}, {0, 1}},
        {"No, then Cancel", {CHANGED, PLAIN, CHANGED}, {wxNO, wxCANCEL}, {2}},
        {"No to both", {CHANGED, PLAIN, CHANGED}, {wxNO, wxNO}, {}},
        {"No, then a tool runs", {CHANGED, BUSY}, {wxNO}, {1}},
    };
    // The counter runs across all cases, so each case opens files of new names.
    int picture = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxArrayString paths;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            paths.Add(wxString::FromUTF8(Picture("p" + std::to_string(picture++) + ".png")));
        m_manager->OpenFiles(paths, -1, nullptr);
        const auto docs = Documents();
        ASSERT_EQ(docs.size(), c.kinds.size());
        for (size_t i = 0; i < docs.size(); ++i) {
            auto* image = static_cast<ImageDocument*>(docs[i]);
            // Adding a copy of the current image is what makes a CHANGED document modified.
            if (c.kinds[i] == BUSY)
                image->SetBusy(true);
            else if (c.kinds[i] == CHANGED)
                image->AddImage(new wxImage(image->GetCurrentImage()->Copy()));
        }

        // Any other dialog (a message, a question too many) fails the test.
        bool all = false;
        {
            // Reserving ahead keeps each expectation at a fixed address while more are added,
            // because the hook holds references to them.
            std::vector<wxExpectModal<wxMessageDialog>> expected;
            expected.reserve(c.answers.size());
            // Any dialog beyond the expected save questions fails the test, and
            // CheckUnmetExpectations fails it if fewer questions were asked.
            wxTestingModalHook hook(__FILE__, __LINE__, __WXFUNCTION__);
            for (int answer : c.answers) {
                expected.emplace_back(answer);
                hook.AddExpectation(expected.back());
            }
            all = m_manager->CloseAll();
            hook.CheckUnmetExpectations();
        }
        std::vector<wxDocument*> left;
        for (size_t i : c.left)
            left.push_back(docs[i]);
        // CloseAll reports success only when every document was closed.
        EXPECT_EQ(all, left.empty());
        EXPECT_EQ(Documents(), left);
        for (size_t i : c.left) {
            auto* image = static_cast<ImageDocument*>(docs[i]);
            // Unanswered, or cancelled: still as it was.
            EXPECT_EQ(image->IsModified(), c.kinds[i] == CHANGED);
            // The remaining documents are set back to idle and unmodified, so the CloseAll at the
            // end of the case closes them without a dialog and the next case starts with none.
            while (image->GetBusyCount() > 0)
                image->SetBusy(false);
            image->Modify(false);
        }
        EXPECT_TRUE(m_manager->CloseAll());
    }
}

TEST_F(DocManagerTest, CloseAllCancelledAtTheFirstSaveQuestionClosesNothing)
{
    OpenPictures({"x.png", "y.png"});
    for (wxDocument* doc : Documents()) {
        auto* image = static_cast<ImageDocument*>(doc);
        image->AddImage(new wxImage(image->GetCurrentImage()->Copy()));
    }
    bool all = true;
    // Cancelling the first of the two save questions stops CloseAll before it closes anything.
    wxTEST_DIALOG(all = m_manager->CloseAll(), wxExpectModal<wxMessageDialog>(wxCANCEL));
    EXPECT_FALSE(all);
    EXPECT_EQ(Documents().size(), 2u);
}

TEST_F(DocManagerTest, PrintSettingsStartOnLetterPaper)
{
    // The default print data starts on US Letter.
    EXPECT_EQ(m_manager->GetPrintDialogData().GetPrintData().GetPaperId(), wxPAPER_LETTER);
}

TEST_F(DocManagerTest, PasteAsNewWithoutTheClipboardTemplateDoesNothing)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(MakeTestImage())));
    wxTheClipboard->Close();
    // The application has no templates here (it was not started).
    wxCommandEvent paste(wxEVT_MENU, ID_PASTE_AS_NEW_DOCUMENT);
    // The handler is called directly. This manager lacks the application's templates, so even a
    // bitmap on the clipboard produces no document.
    m_manager->OnPasteAsNew(paste);
    EXPECT_TRUE(Documents().empty());
}

TEST_F(DocManagerTest, ClipboardDocumentTakesTheBitmapOrRefuses)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(MakeTestImage())));
    wxTheClipboard->Close();
    // The document is made through the clipboard template itself, and its template is set before
    // OnNewDocument reads the clipboard.
    wxDocument* doc = m_clipboardTemplate->CreateDocument(wxEmptyString, 0);
    ASSERT_TRUE(doc);
    doc->SetDocumentTemplate(m_clipboardTemplate);
    ASSERT_TRUE(doc->OnNewDocument());
    auto* image = static_cast<ImageDocument*>(doc);
    ASSERT_EQ(image->GetImageCount(), 1);
    // The document holds the clipboard bitmap pixel for pixel and counts as unsaved new work.
    EXPECT_EQ(lumenade_test::MaxPixelDifference(*image->GetCurrentImage(), MakeTestImage()), 0);
    EXPECT_TRUE(image->IsImageModified());
    EXPECT_FALSE(doc->GetDocumentSaved());

    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("just text"));
    wxTheClipboard->Close();
    // With only text on the clipboard, OnNewDocument refuses. Deleting the views of the refused
    // document leaves the first document as the only one.
    wxDocument* none = m_clipboardTemplate->CreateDocument(wxEmptyString, 0);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->OnNewDocument());
    none->DeleteAllViews();
    EXPECT_EQ(Documents().size(), 1u);
}

TEST(PreviewZoom, FitsThePageInMultiplesOfFiveAndNeverDropsToZero)
{
    struct Case
    {
        double scale;
        int pageW, pageH, clientW, clientH;
        int zoom;
    };
    // The expected zoom is the fitting percentage rounded down to a multiple of five, for example
    // 202.02 gives 200 and 101.01 gives 100. It is never below 10, and it is 0 when the scale or
    // the page width is 0.
    const Case cases[] = {
        {1.0, 210, 297, 1020, 700, 200},   // a = 202.02, b = 476.19
        {2.0, 210, 297, 1020, 700, 100},   // a = 101.01
        {1.0, 1000, 100, 520, 2000, 50},   // width decides
        {1.0, 210, 297, 100, 90, 10},      // smaller than the control bar's room
        {1.0, 5000, 7000, 400, 300, 10},   // fit below 10 %
        {0.0, 210, 297, 1020, 700, 0},     // no page known yet
        {1.0, 0, 297, 1020, 700, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.pageW << "x" << c.pageH << " in "
                                        << c.clientW << "x" << c.clientH);
        EXPECT_EQ(LumenadePreviewFrame::FittingZoom(c.scale, c.pageW, c.pageH, c.clientW,
                                                    c.clientH),
                  c.zoom);
    }
}

}  // namespace
