// The image view's in-memory adjustments: while the dialog is open the views
// show its working image as an extra history version; OK keeps the result
// as the next version, Cancel leaves the document as it was.
#include <chrono>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "adjust/curves_dialog.h"
#include "adjust/curves_edit.h"
#include "adjust/levels_data.h"
#include "adjust/levels_dialog.h"
#include "adjust/variations_dialog.h"
#include "docview/image_canvas.h"
#include "support/control_clicks.h"
#include "docview/image_document.h"
#include "docview/image_view.h"
#include "docview/view_commands_fixture.h"
#include "shell/command_ids.h"
#include "shell/main_window_frame.h"
#include "support/gui_test.h"

namespace lumenade_test {
namespace {

/// Runs a step inside the modal dialog of type T and ends it with a result.
template <class T>
class RunInDialog : public wxExpectModalBase<T, RunInDialog<T>>
{
public:
    RunInDialog(std::function<void(T*)> step, int result)
        : m_step(std::move(step)), m_result(result)
    {
    }

protected:
    int OnInvoked(T* dialog) const override
    {
        m_step(dialog);
        return m_result;
    }

private:
    std::function<void(T*)> m_step;
    int m_result;
};

class ViewAdjustmentsTest : public ViewCommandsFixture
{
protected:
    /// Inverts the red curve in the dialog and checks that the document's
    /// current version is the working image the dialog writes.
    void InvertRedAndCheckTheViewsShowIt(CurvesDialog* dialog, int expectedCount)
    {
        EXPECT_EQ(dialog->GetTitle(), "Curves");
        EXPECT_EQ(dialog->GetParent(), static_cast<wxWindow*>(m_view->GetMainFrame()));
        EXPECT_EQ(m_doc->GetImageCount(), expectedCount);
        EXPECT_EQ(m_doc->GetCurrentImageIndex(), expectedCount - 1);
        SetCurve(dialog, 1, {{0, 255}, {255, 0}});
        EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(1, 0), 255 - 40);
    }

    unsigned char RedAt(int index, int x) const
    {
        m_doc->GoToImage(index);
        return m_doc->GetCurrentImage()->GetRed(x, 0);
    }
};

TEST_F(ViewAdjustmentsTest, CurvesOkKeepsTheWorkingImageAsTheNextVersion)
{
    wxTEST_DIALOG(Command(ID_CURVES),
                  RunInDialog<CurvesDialog>(
                      [this](CurvesDialog* d) { InvertRedAndCheckTheViewsShowIt(d, 2); },
                      wxID_OK));
    EXPECT_EQ(m_doc->GetImageCount(), 2);
    EXPECT_EQ(m_doc->GetCurrentImageIndex(), 1);
    EXPECT_TRUE(m_doc->IsImageModified());
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(1, 0), 255 - 40);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetGreen(1, 1), 60);
    EXPECT_EQ(RedAt(0, 1), 40);  // the source version is untouched
}

TEST_F(ViewAdjustmentsTest, CancelAfterAPreviewLeavesTheDocumentAsItWas)
{
    wxTEST_DIALOG(Command(ID_CURVES),
                  RunInDialog<CurvesDialog>(
                      [this](CurvesDialog* d) { InvertRedAndCheckTheViewsShowIt(d, 2); },
                      wxID_CANCEL));
    EXPECT_EQ(m_doc->GetImageCount(), 1);
    EXPECT_EQ(m_doc->GetCurrentImageIndex(), 0);
    EXPECT_FALSE(m_doc->IsImageModified());
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(1, 0), 40);
}

TEST_F(ViewAdjustmentsTest, FromAnEarlierVersionLaterOnesSurviveUntilOk)
{
    // Three versions, the first one current.
    for (int red : {1, 2}) {
        wxImage next = m_doc->GetCurrentImage()->Copy();
        next.SetRGB(0, 0, static_cast<unsigned char>(red), 0, 0);
        m_doc->AddImage(new wxImage(next));
    }
    m_doc->GoToImage(0);

    wxTEST_DIALOG(Command(ID_CURVES),
                  RunInDialog<CurvesDialog>(
                      [this](CurvesDialog* d) {
                          InvertRedAndCheckTheViewsShowIt(d, 4);
                          // The dialog adjusts the version that was current.
                          EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(0, 0), 255);
                      },
                      wxID_CANCEL));
    EXPECT_EQ(m_doc->GetImageCount(), 3);
    EXPECT_EQ(m_doc->GetCurrentImageIndex(), 0);
    EXPECT_EQ(RedAt(2, 0), 2);

    m_doc->GoToImage(0);
    wxTEST_DIALOG(Command(ID_CURVES),
                  RunInDialog<CurvesDialog>(
                      [this](CurvesDialog* d) { InvertRedAndCheckTheViewsShowIt(d, 4); },
                      wxID_OK));
    // The new version follows the one it was made from; the later ones go.
    EXPECT_EQ(m_doc->GetImageCount(), 2);
    EXPECT_EQ(m_doc->GetCurrentImageIndex(), 1);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(0, 0), 255);
    EXPECT_EQ(RedAt(0, 0), 0);
}

TEST_F(ViewAdjustmentsTest, LevelsOkKeepsThePreviewedImage)
{
    wxTEST_DIALOG(Command(ID_LEVELS),
                  RunInDialog<LevelsDialog>(
                      [this](LevelsDialog* dialog) {
                          EXPECT_EQ(dialog->GetTitle(), "Levels");
                          EXPECT_EQ(m_doc->GetImageCount(), 2);
                          // Red input white 200 turns a red of 40 into 51.
                          wxTextCtrl* white = dialog->GetLevels(1)->GetInputText(2);
                          white->ChangeValue("200");
                          wxCommandEvent enter(wxEVT_TEXT_ENTER, white->GetId());
                          enter.SetEventObject(white);
                          white->GetEventHandler()->ProcessEvent(enter);
                          EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(1, 0), 51);
                      },
                      wxID_OK));
    EXPECT_EQ(m_doc->GetImageCount(), 2);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(1, 0), 51);
    EXPECT_EQ(RedAt(0, 1), 40);
}

// A preview writes only the pixels the view shows; OK gives the whole
// picture the same change.
TEST_F(ViewAdjustmentsTest, APreviewWritesThePixelsOnViewAndOkTheWholePicture)
{
    wxImage wide(3000, 40);
    for (int y = 0; y < wide.GetHeight(); ++y)
        for (int x = 0; x < wide.GetWidth(); ++x)
            wide.SetRGB(x, y, 40, 60, 80);
    ImageView* view = OpenPicture(wide, "wide.bmp");
    ASSERT_NE(view, nullptr);
    ImageDocument* doc = view->GetImageDocument();
    view->GetCanvas()->SetScale(1.0, 1.0);
    view->GetCanvas()->Scroll(0, 0);
    PumpPending();
    ASSERT_LT(view->GetCanvas()->GetClientSize().x, 3000) << "the whole picture is on view";
    const int far = wide.GetWidth() - 1;

    const struct
    {
        const char* name;
        int command;
        std::function<void(wxDialog*)> change;
    } cases[] = {
        {"curves", ID_CURVES,
         [](wxDialog* d) { SetCurve(dynamic_cast<CurvesDialog*>(d), 1, {{0, 255}, {255, 0}}); }},
        {"variations", ID_VARIATIONS,
         [](wxDialog* d) { ClickRadio(dynamic_cast<VariationsDialog*>(d)->GetRadioButton(2)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char shown = 0;
        wxCommandEvent command(wxEVT_MENU, c.command);
        wxTEST_DIALOG(view->ProcessEvent(command),
                      RunInDialog<wxDialog>(
                          [&](wxDialog* dialog) {
                              c.change(dialog);
                              const wxImage* working = doc->GetCurrentImage();
                              shown = working->GetRed(0, 0);
                              EXPECT_NE(shown, 40);
                              EXPECT_EQ(working->GetRed(far, 39), 40);
                              ClickButton(dialog->FindWindow(wxID_OK));
                          },
                          wxID_OK));
        EXPECT_EQ(doc->GetCurrentImage()->GetRed(0, 0), shown);
        EXPECT_EQ(doc->GetCurrentImage()->GetRed(far, 39), shown);
        doc->GoToImage(0);
    }
}

TEST_F(ViewAdjustmentsTest, RefusedWhileAToolRunsOnTheDocument)
{
    m_doc->SetBusy(true);
    Command(ID_CURVES);  // no dialog: an unexpected one would fail the test
    m_doc->SetBusy(false);
    EXPECT_EQ(m_doc->GetImageCount(), 1);
}

}  // namespace
}  // namespace lumenade_test
