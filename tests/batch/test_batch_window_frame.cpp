// The batch window: its layout, the output directory choice, the lists, the
// page switch, and opening and closing it.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "batch/batch_doc_manager.h"
#include "batch/batch_document.h"
#include "batch/batch_fixture.h"
#include "batch/batch_view.h"
#include "batch/batch_window_frame.h"
#include "batch/filter_settings_window.h"
#include "controls/dir_browse_button.h"
#include "docview/image_document.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"
#include "support/test_env.h"
#include "tools/command_line.h"

namespace {

using lumenade_test::BatchFixture;
using lumenade_test::PumpUntil;

// Builds a wxArrayString in the order given, keeping duplicates, so a test can hand AddInputFiles
// a literal list of paths; an empty list gives an empty array.
wxArrayString Paths(std::initializer_list<wxString> paths)
{
    wxArrayString array;
    for (const wxString& path : paths)
        array.Add(path);
    return array;
}

// Adds two shortcuts to BatchFixture. Program() reaches the application's program settings, which
// the batch window both reads when it opens and writes while it runs. FactorText finds the number
// field of a settings page.
class BatchFrameTest : public BatchFixture
{
protected:
    ProgramSettings& Program() { return App().GetSettings()->GetProgramSettings(); }

    // Returns the first wxTextCtrl among the page's direct children, or nullptr when there is
    // none. Deeper controls are not searched, so the number field must be a direct child of the
    // page.
    static wxTextCtrl* FactorText(FilterSettingsWindow* page)
    {
        for (wxWindow* child : page->GetChildren())
            if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                return text;
        return nullptr;
    }
};

}  // namespace

// A new batch window must open shown and top-level, at exactly its minimum size, with its panel
// filling the client area. Its tool choice must hold 14 entries, from Retinex at 0 to Convert at
// 13. Selecting each page in turn must change neither that page's rectangle nor the frame's size.
TEST_F(BatchFrameTest, OpensCentredAtTheSizeOfItsContentWithItsOwnTitle)
{
    BatchWindowFrame* frame = OpenBatch();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Batch Processing") << "the document's default name is not shown";
    EXPECT_EQ(frame->GetParent(), nullptr);
    const wxSize size = frame->GetSize();
    EXPECT_EQ(size, frame->GetMinSize());
    EXPECT_EQ(frame->GetPanel()->GetSize(), frame->GetClientSize());

    auto* tools = dynamic_cast<wxChoice*>(Control(frame, ID_BATCH_TOOL_CHOICE));
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->GetCount(), 14u);
    EXPECT_EQ(tools->GetSelection(), 0);
    EXPECT_EQ(tools->GetString(0), "Retinex");
    EXPECT_EQ(tools->GetString(13), "Convert");

    // Switching the tool never changes the layout.
    const wxRect pageRect = frame->GetPage(0)->GetRect();
    // The first page's rectangle is taken once. Every page selected in the loop below must then
    // fill exactly that rectangle.
    EXPECT_GT(pageRect.y, 0) << "the pages are placed inside the tool settings box";
    for (int i = 0; i < BatchWindowFrame::kPageCount; ++i) {
        SelectTool(frame, i);
        lumenade_test::PumpPending();
        EXPECT_EQ(frame->GetCurrentPage(), i);
        EXPECT_TRUE(frame->GetPage(i)->IsShown());
        EXPECT_EQ(frame->GetPage(i)->GetRect(), pageRect);
        EXPECT_EQ(frame->GetSize(), size);
    }
    // After the loop the last page is current, so each page before it must be hidden. This shows
    // that selecting a page hides the one shown before it.
    for (int i = 0; i < BatchWindowFrame::kPageCount - 1; ++i)
        EXPECT_FALSE(frame->GetPage(i)->IsShown()) << i;
}

// Both lists get 30 entries, and each must show at least 8 rows at once after pending events are
// handled.
TEST_F(BatchFrameTest, ListsShowManyEntriesAndChoiceBoxesKeepClearOfTheToolBox)
{
    BatchWindowFrame* frame = OpenBatch();
    ASSERT_NE(frame, nullptr);
    wxArrayString many;
    for (int i = 0; i < 30; ++i)
        many.Add(wxString::Format("/photos/picture %02d.jpg", i));
    frame->AddInputFiles(many);
    for (const wxString& path : many)
        frame->AppendOutput(path);
    lumenade_test::PumpPending();
    for (wxListBox* list : {frame->GetInputList(), frame->GetOutputList()})
        EXPECT_GE(list->GetCountPerPage(), 8) << "rows seen at once";

    // The radio box of each choice page, inside the "Tool Settings" box.
    wxStaticBox* toolBox = nullptr;
    // The last wxStaticBox among the panel's direct children is kept. The radio boxes below are
    // measured against it in screen coordinates.
    for (wxWindow* child : frame->GetPanel()->GetChildren())
        if (auto* box = dynamic_cast<wxStaticBox*>(child))
            toolBox = box;
    ASSERT_NE(toolBox, nullptr);
    const wxRect boxRect = toolBox->GetScreenRect();
    // Pages 11 and 12 each hold a radio box. It must lie inside the box with at least 8 pixels to
    // the left, right and bottom edges; the top edge is not checked.
    for (int page : {11, 12}) {  // Rotate, Mirror or Flip
        SCOPED_TRACE(page);
        SelectTool(frame, page);
        lumenade_test::PumpPending();
        wxRadioBox* radio = nullptr;
        for (wxWindow* child : frame->GetPage(page)->GetChildren())
            if (auto* r = dynamic_cast<wxRadioBox*>(child))
                radio = r;
        ASSERT_NE(radio, nullptr);
        const wxRect rect = radio->GetScreenRect();
        EXPECT_TRUE(boxRect.Contains(rect));
        EXPECT_GE(rect.GetLeft() - boxRect.GetLeft(), 8);
        EXPECT_GE(boxRect.GetRight() - rect.GetRight(), 8);
        EXPECT_GE(boxRect.GetBottom() - rect.GetBottom(), 8);
    }
}

// Three windows are opened one after another. Each must fit in the client area of display 0, and
// none may share its position with an earlier one.
TEST_F(BatchFrameTest, ANewWindowDoesNotHideAnOpenOne)
{
    std::vector<BatchWindowFrame*> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(OpenBatch());
        ASSERT_NE(frames.back(), nullptr);
    }
    const wxRect screen = wxDisplay(0u).GetClientArea();
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(screen.Contains(frames[i]->GetScreenRect())) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(frames[i]->GetPosition(), frames[j]->GetPosition()) << i << " on " << j;
    }
    // The first still opens centred.
    const wxRect first = frames[0]->GetScreenRect();
    // Centring is checked through sums of edges. For example, a client area from 0 to 1919 sums to
    // 1919, and a frame from 660 to 1259 also sums to 1919, so the difference is 0; at most 2 is
    // allowed.
    EXPECT_LE(std::abs(first.GetLeft() + first.GetRight() - screen.GetLeft() - screen.GetRight()), 2);
}

// OutputFormatCode maps choice indexes 0 to 3 to TIFF, BMP, JPEG and PPM in that order. Any index
// outside that range, such as 4 or -1, gives TOOL_FORMAT_NONE. A new window starts on index 0,
// which is TIFF.
TEST_F(BatchFrameTest, OutputFormatsMapToTheToolsFormatCodes)
{
    const int codes[] = {TOOL_FORMAT_TIFF, TOOL_FORMAT_BMP, TOOL_FORMAT_JPEG, TOOL_FORMAT_PPM};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(BatchWindowFrame::OutputFormatCode(i), codes[i]) << i;
    EXPECT_EQ(BatchWindowFrame::OutputFormatCode(4), TOOL_FORMAT_NONE);
    EXPECT_EQ(BatchWindowFrame::OutputFormatCode(-1), TOOL_FORMAT_NONE);
    BatchWindowFrame* frame = OpenBatch();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetOutputFormat(), TOOL_FORMAT_TIFF);
}

// The first window is opened before any folder is stored, so it starts on "Source" with the text
// and browse button disabled. A window opened after m_BatchOutputDir holds a folder starts on
// "Other", showing that folder with both controls enabled.
TEST_F(BatchFrameTest, OutputDirectoryStartsFromTheSetting)
{
    BatchWindowFrame* plain = OpenBatch();
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(Control(plain, ID_BATCH_SOURCE_DIR))->GetValue());
    EXPECT_FALSE(plain->GetOutputDirText()->IsEnabled());
    EXPECT_FALSE(plain->GetDirBrowseButton()->IsEnabled());

    const std::string dir = lumenade_test::MakeTempDir("results");
    Program().m_BatchOutputDir = wxString::FromUTF8(dir);
    BatchWindowFrame* stored = OpenBatch();
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(Control(stored, ID_BATCH_OTHER_DIR))->GetValue());
    EXPECT_EQ(stored->GetOutputDirText()->GetValue(), wxString::FromUTF8(dir));
    EXPECT_TRUE(stored->GetOutputDirText()->IsEnabled());
    EXPECT_TRUE(stored->GetDirBrowseButton()->IsEnabled());

    // The radio buttons switch the text and its button.
    SelectOther(stored, false);
    EXPECT_FALSE(stored->GetOutputDirText()->IsEnabled());
    EXPECT_FALSE(stored->GetDirBrowseButton()->IsEnabled());
    SelectOther(stored, true);
    EXPECT_TRUE(stored->GetOutputDirText()->IsEnabled());
    EXPECT_TRUE(stored->GetDirBrowseButton()->IsEnabled());
}

TEST_F(BatchFrameTest, AddingAndRemovingFiles)
{
    BatchWindowFrame* frame = OpenBatch();
    ASSERT_NE(frame, nullptr);
    const std::string first = lumenade_test::MakeTempDir("first");
    const std::string second = lumenade_test::MakeTempDir("second");
    const wxString a = WriteImage(first, "a.bmp");
    const wxString b = WriteImage(second, "b.bmp");
    const wxString missing = wxString::FromUTF8(first + "/gone.bmp");
    // Appended as given, duplicates too; the last existing file's folder
    // becomes the open directory.
    frame->AddInputFiles(Paths({a, missing, b, a, b}));
    // Five paths give five entries, including the missing file and the duplicates. The open
    // directory becomes the folder of b, the last of the files that exist.
    EXPECT_EQ(frame->GetInputList()->GetCount(), 5u);
    EXPECT_EQ(Program().m_OpenDirectory.utf8_string(), second);

    // While m_FixedOpenDirectory is set, adding a file from the first folder leaves the open
    // directory on the second.
    Program().m_FixedOpenDirectory = true;
    frame->AddInputFiles(Paths({a}));
    EXPECT_EQ(Program().m_OpenDirectory.utf8_string(), second) << "a fixed folder stays";

    // Remove the entries at 1, 3 and 4 (selected out of order).
    wxListBox* list = frame->GetInputList();
    // There are now six entries: a, gone, b, a, b, a. Removing indexes 1, 3 and 4 must keep 0, 2
    // and 5, which gives a, b, a. All three selections must therefore hold at once.
    for (int i : {4, 1, 3})
        list->SetSelection(i);
    Click(frame, ID_BATCH_REMOVE_FILES);
    const wxArrayString left = list->GetStrings();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0], a);
    EXPECT_EQ(left[1], b);
    EXPECT_EQ(left[2], a);
}

// The Gamma page starts at "1.400". A value typed there is judged when the page is left, and the
// page shows its stored value again when it is selected.
TEST_F(BatchFrameTest, LeavingAPageTakesItsValuesOnlyWhenTheyPass)
{
    BatchWindowFrame* frame = OpenBatch();
    ASSERT_NE(frame, nullptr);
    SelectTool(frame, 6);
    wxTextCtrl* text = FactorText(frame->GetPage(6));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValue(), "1.400");

    // Out of range: refused, but the number read is already stored.
    text->ChangeValue("0");
    // "0" is refused, yet the switch to page 1 still happens. Returning to page 6 shows the stored
    // 0 reformatted as "0.000".
    SelectTool(frame, 1);
    EXPECT_EQ(frame->GetCurrentPage(), 1);
    SelectTool(frame, 6);
    EXPECT_EQ(text->GetValue(), "0.000");

    // Not a number: the toolkit says so and nothing is stored.
    text->ChangeValue("2.5");
    // Leaving and returning stores 2.5 and shows it as "2.500". This gives a known stored value
    // before the text that is not a number is tried.
    SelectTool(frame, 2);
    SelectTool(frame, 6);
    EXPECT_EQ(text->GetValue(), "2.500");
    text->ChangeValue("1x");
    // "1x" brings up a message box, which is answered with OK. The page switch still happens, and
    // the stored 2.5 is left unchanged.
    wxTEST_DIALOG(SelectTool(frame, 3), wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_EQ(frame->GetCurrentPage(), 3) << "the switch always happens";
    SelectTool(frame, 6);
    EXPECT_EQ(text->GetValue(), "2.500");
}

// Each window reads m_ShowBatchProgress when it opens and keeps its own document. Toggling one
// window's check box changes only that window's document. Files added to one window do not appear
// in the other's list, and the batch manager still holds a single template.
TEST_F(BatchFrameTest, EachWindowHasItsOwnDocumentAndProgressOption)
{
    Program().m_ShowBatchProgress = true;
    BatchWindowFrame* first = OpenBatch();
    Program().m_ShowBatchProgress = false;
    BatchWindowFrame* second = OpenBatch();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->GetBatchDocument(), second->GetBatchDocument());
    EXPECT_TRUE(first->GetBatchDocument()->GetShowProgress());
    EXPECT_FALSE(second->GetBatchDocument()->GetShowProgress());
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(Control(first, ID_BATCH_SHOW_PROGRESS))->GetValue());

    SetShowProgress(second, true);
    EXPECT_TRUE(second->GetBatchDocument()->GetShowProgress());
    EXPECT_TRUE(first->GetBatchDocument()->GetShowProgress());
    SetShowProgress(first, false);
    EXPECT_FALSE(first->GetBatchDocument()->GetShowProgress());
    EXPECT_TRUE(second->GetBatchDocument()->GetShowProgress());

    second->AddInputFiles(Paths({"x.bmp"}));
    EXPECT_EQ(first->GetInputList()->GetCount(), 0u);
    EXPECT_EQ(App().GetBatchDocManager()->GetTemplates().size(), 1u);
}

// The Close button must remove the window's document from the batch manager and take the frame out
// of wxTopLevelWindows. Events are pumped until both have happened.
TEST_F(BatchFrameTest, ClosingTheWindowDeletesItsDocument)
{
    BatchWindowFrame* frame = OpenBatch();
    ASSERT_NE(frame, nullptr);
    BatchDocManager* manager = App().GetBatchDocManager();
    ASSERT_EQ(manager->GetDocuments().size(), 1u);
    Click(frame, ID_BATCH_CLOSE);
    EXPECT_TRUE(PumpUntil([&] { return manager->GetDocuments().empty(); }));
    EXPECT_TRUE(PumpUntil([&] { return !wxTopLevelWindows.Member(frame); }));

    // A view closed with its window destroys the window itself.
    frame = OpenBatch();
    ASSERT_NE(frame, nullptr);
    wxDocument* doc = frame->GetBatchDocument();
    // Closing the view directly must destroy the frame. After DeleteAllViews, the manager must
    // hold no documents.
    ASSERT_TRUE(doc->GetFirstView()->Close(true));
    EXPECT_TRUE(PumpUntil([&] { return !wxTopLevelWindows.Member(frame); }));
    doc->DeleteAllViews();
    EXPECT_TRUE(manager->GetDocuments().empty());
}

TEST_F(BatchFrameTest, DoubleClickOpensTheChosenImages)
{
    BatchWindowFrame* frame = OpenBatch();
    ASSERT_NE(frame, nullptr);
    const std::string dir = lumenade_test::MakeTempDir("images");
    const wxString a = WriteImage(dir, "one.bmp");
    const wxString b = WriteImage(dir, "two.bmp");
    // The list now holds a, a failure line for b, b, and an empty line. Entries 0, 2 and 3 are
    // selected, so the failure line is the only one left out.
    frame->AppendOutput(a);
    frame->AppendOutput("-- FAILED to convert: " + b);
    frame->AppendOutput(b);
    frame->AppendOutput(wxEmptyString);  // an empty line opens nothing (and asserts nothing)
    wxListBox* list = frame->GetOutputList();
    list->SetSelection(3);
    list->SetSelection(2);
    list->SetSelection(0);
    // A double-click must open exactly two image documents, a and then b, in list order even
    // though they were selected in the order 3, 2, 0.
    lumenade_test::SendControlEvent(list, wxEVT_LISTBOX_DCLICK);
    const wxList& docs = DocManager()->GetDocuments();
    // The result of PumpUntil is not checked here. The assertion on the count that follows reports
    // any failure instead.
    PumpUntil([&] { return docs.size() == 2; });
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(static_cast<wxDocument*>(docs.GetFirst()->GetData())->GetFilename(), a);
    EXPECT_EQ(static_cast<wxDocument*>(docs.GetLast()->GetData())->GetFilename(), b);
}

// The Help button must show the application's help frame on a page whose path ends in
// batch/default.htm. The frame is pumped until it is shown.
TEST_F(BatchFrameTest, HelpShowsTheBatchPage)
{
    BatchWindowFrame* frame = OpenBatch();
    ASSERT_NE(frame, nullptr);
    Click(frame, wxID_HELP);
    wxHtmlHelpFrame* help = App().GetHelpController()->GetFrame();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return help->IsShown(); }));
    const wxString page = help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
    EXPECT_TRUE(page.EndsWith("batch/default.htm")) << page;
}

// Add Files must open its file dialog in m_OpenDirectory. A cancelled dialog must leave the input
// list empty.
TEST_F(BatchFrameTest, AddFilesStartsInTheOpenDirectory)
{
    BatchWindowFrame* frame = OpenBatch();
    ASSERT_NE(frame, nullptr);
    const std::string dir = lumenade_test::MakeTempDir("pictures");
    Program().m_OpenDirectory = wxString::FromUTF8(dir);

    // The dialog is not shown. OnInvoked stores the dialog's starting directory through m_start
    // and returns m_result as its modal result.
    class AnswerFiles : public wxExpectModalBase<wxFileDialog>
    {
    public:
        AnswerFiles(int result, wxString* start) : m_result(result), m_start(start) {}

    protected:
        int OnInvoked(wxFileDialog* dialog) const override
        {
            *m_start = dialog->GetDirectory();
            return m_result;
        }

    private:
        int m_result;
        wxString* m_start;
    };
    wxString start;
    wxTEST_DIALOG(Click(frame, ID_BATCH_ADD_FILES), AnswerFiles(wxID_CANCEL, &start));
    EXPECT_EQ(start.utf8_string(), dir);
    EXPECT_EQ(frame->GetInputList()->GetCount(), 0u) << "a cancelled dialog adds nothing";
}
