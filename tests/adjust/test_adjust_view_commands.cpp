// The image view's Resize and View Statistics commands, from the menu
// command through the dialog to what the document gets.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include "adjust/image_statistics_dialog.h"
#include "adjust/resize_dialog.h"
#include "adjust/rotate_dialog.h"
#include "adjust/variations_dialog.h"
#include "controls/wx_spin_text_ctrl.h"
#include "docview/image_document.h"
#include "docview/view_commands_fixture.h"
#include "shell/command_ids.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"
#include "support/test_env.h"
#include "tools/progress_dialog_driver.h"

namespace {

using lumenade_test::ProgressDialogDriver;

using lumenade_test::FileLines;

/// Plays the user of the resize dialog: reads what it opened with, types a
/// width, picks a method and presses OK (or Cancel when width is empty).
class AnswerResize : public wxExpectModalBase<ResizeDialog, AnswerResize>
{
public:
    AnswerResize(std::string* opened, std::string width, int method)
        : m_opened(opened), m_width(std::move(width)), m_method(method)
    {
    }

protected:
    int OnInvoked(ResizeDialog* dialog) const override
    {
        dialog->TransferDataToWindow();
        *m_opened = dialog->GetField(lumenade::RESIZE_WIDTH)->GetValue().utf8_string() + "x" +
                    dialog->GetField(lumenade::RESIZE_HEIGHT)->GetValue().utf8_string();
        if (m_width.empty())
            return wxID_CANCEL;
        dialog->GetField(lumenade::RESIZE_WIDTH)->SetValue(wxString::FromUTF8(m_width));
        dialog->GetMethodBox()->SetSelection(m_method);
        return dialog->Validate() && dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    }

private:
    std::string* m_opened;
    std::string m_width;
    int m_method;
};

class AdjustViewCommandsTest : public lumenade_test::ViewCommandsFixture
{
};

TEST_F(AdjustViewCommandsTest, ResizeRunsTheToolWithTheSizeAndMethodChosen)
{
    InstallRecordingTool("interp.exe");
    std::string opened;
    {
        ProgressDialogDriver driver;
        wxTEST_DIALOG(Command(ID_RESIZE), AnswerResize(&opened, "3", 1));
    }
    EXPECT_EQ(opened, "6x4");
    // Height first, then width; 1 is Gaussian interpolation.
    const std::vector<std::string> args = FileLines(ArgumentsFile("interp.exe"));
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4),
              (std::vector<std::string>{"-G", "-S", "2", "3"}));
    EXPECT_EQ(m_doc->GetImageCount(), 2);
}

TEST_F(AdjustViewCommandsTest, ResizeCancelledRunsNothing)
{
    InstallRecordingTool("interp.exe");
    std::string opened;
    wxTEST_DIALOG(Command(ID_RESIZE), AnswerResize(&opened, "", 0));
    EXPECT_EQ(opened, "6x4");
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(ArgumentsFile("interp.exe"))));
    EXPECT_EQ(m_doc->GetImageCount(), 1);
}

/// Reads the figures the statistics dialog opened with, then presses OK.
class ReadStatistics : public wxExpectModalBase<ImageStatisticsDialog, ReadStatistics>
{
public:
    explicit ReadStatistics(lumenade::ImageStatistics* stats) : m_stats(stats) {}

protected:
    int OnInvoked(ImageStatisticsDialog* dialog) const override
    {
        *m_stats = dialog->GetStatistics();
        return wxID_OK;
    }

private:
    lumenade::ImageStatistics* m_stats;
};

TEST_F(AdjustViewCommandsTest, ViewStatisticsShowsTheCurrentPicture)
{
    lumenade::ImageStatistics stats;
    wxTEST_DIALOG(Command(ID_VIEW_STATISTICS), ReadStatistics(&stats));
    // The 6 x 4 picture: red 40 x column, green 60 x row, blue 90.
    EXPECT_EQ(stats.pixelCount, 24);
    EXPECT_EQ(stats.max[0], 200);
    EXPECT_EQ(stats.max[1], 180);
    EXPECT_EQ(stats.min[2], 90);
    EXPECT_EQ(stats.zeroCount[0], 4);
    EXPECT_DOUBLE_EQ(stats.mean[0], 100.0);
    EXPECT_EQ(m_doc->GetImageCount(), 1);
}

/// Plays the user of the rotate dialog: picks an operation and presses OK,
/// or Cancel when the code is negative.
class AnswerRotate : public wxExpectModalBase<RotateDialog, AnswerRotate>
{
public:
    explicit AnswerRotate(int code) : m_code(code) {}

protected:
    int OnInvoked(RotateDialog* dialog) const override
    {
        dialog->TransferDataToWindow();
        if (m_code < 0)
            return wxID_CANCEL;
        lumenade_test::ClickRadio(dialog->GetOrientationButton(m_code));
        return dialog->Validate() && dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    }

private:
    int m_code;
};

TEST_F(AdjustViewCommandsTest, RotateFlipAddsTheChosenTurnOfThePicture)
{
    wxTEST_DIALOG(Command(ID_ROTATE_FLIP), AnswerRotate(-1));
    EXPECT_EQ(m_doc->GetImageCount(), 1) << "cancelled";

    wxTEST_DIALOG(Command(ID_ROTATE_FLIP), AnswerRotate(RotateDialog::ROTATE_RIGHT));
    ASSERT_EQ(m_doc->GetImageCount(), 2);
    const wxImage turned = *m_doc->GetCurrentImage();
    const wxImage want = m_picture.Rotate90(true);
    ASSERT_EQ(turned.GetSize(), wxSize(4, 6));
    EXPECT_TRUE(std::equal(want.GetData(), want.GetData() + 4 * 6 * 3, turned.GetData()));

    // By degree, 45 counter-clockwise as the dialog starts: the 4 x 6
    // picture's corners span 6 x 6 pixels.
    wxTEST_DIALOG(Command(ID_ROTATE_FLIP), AnswerRotate(RotateDialog::ROTATE_BY_ANGLE));
    ASSERT_EQ(m_doc->GetImageCount(), 3);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetSize(), wxSize(6, 6));
}

/// Plays the user of the variations dialog: chooses Darker, records what
/// the document shows meanwhile, then presses OK or Cancel.
class AnswerVariations : public wxExpectModalBase<VariationsDialog, AnswerVariations>
{
public:
    AnswerVariations(ImageDocument* document, int* shownRed, int result)
        : m_document(document), m_shownRed(shownRed), m_result(result)
    {
    }

protected:
    int OnInvoked(VariationsDialog* dialog) const override
    {
        lumenade_test::ClickRadio(dialog->GetRadioButton(2));  // Darker
        *m_shownRed = m_document->GetCurrentImage()->GetRed(5, 0);
        return m_result;
    }

private:
    ImageDocument* m_document;
    int* m_shownRed;
    int m_result;
};

TEST_F(AdjustViewCommandsTest, VariationsKeepsTheChoiceOnlyAfterOk)
{
    // Pixel (5, 0) has red 200, which Darker (gamma 0.8) turns into 188.
    int shown = 0;
    wxTEST_DIALOG(Command(ID_VARIATIONS), AnswerVariations(m_doc, &shown, wxID_CANCEL));
    EXPECT_EQ(shown, 188) << "the views show the working image while the dialog is open";
    EXPECT_EQ(m_doc->GetImageCount(), 1);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(5, 0), 200);

    wxTEST_DIALOG(Command(ID_VARIATIONS), AnswerVariations(m_doc, &shown, wxID_OK));
    ASSERT_EQ(m_doc->GetImageCount(), 2);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(5, 0), 188);
    m_doc->GoToImage(0);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(5, 0), 200) << "the source is untouched";
}

TEST_F(AdjustViewCommandsTest, NoDialogOpensWhileAToolRunsOnTheDocument)
{
    // Sent directly, as a stale menu or an accelerator would: an unexpected
    // modal dialog fails the test.
    m_doc->SetBusy(true);
    for (int id : {ID_RESIZE, ID_ROTATE_FLIP, ID_VIEW_STATISTICS, ID_VARIATIONS})
        Command(id);
    m_doc->SetBusy(false);
    EXPECT_EQ(m_doc->GetImageCount(), 1);
}

}  // namespace
