// The image view's in-memory adjustments: while the dialog is open the views
// show its working image as an extra history version; OK keeps the result
// as the next version, Cancel leaves the document as it was.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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
    // wxTEST_DIALOG uses this object when a modal dialog of type T is shown. OnInvoked runs the
    // step while the dialog is open, and its return value becomes ShowModal's result.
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

// The tests here expect the fixture document to start with one version that has red 40 at (1,0)
// and green 60 at (1,1).
class ViewAdjustmentsTest : public ViewCommandsFixture
{
protected:
    /// Inverts the red curve in the dialog and checks that the document's
    /// current version is the working image the dialog writes.
    void InvertRedAndCheckTheViewsShowIt(CurvesDialog* dialog, int expectedCount)
    {
        EXPECT_EQ(dialog->GetTitle(), "Curves");
        EXPECT_EQ(dialog->GetParent(), static_cast<wxWindow*>(m_view->GetMainFrame()));
        // While the dialog is open, the working image is an extra last version, and it is the
        // current one.
        EXPECT_EQ(m_doc->GetImageCount(), expectedCount);
        EXPECT_EQ(m_doc->GetCurrentImageIndex(), expectedCount - 1);
        // The curve maps v to 255 - v on channel 1, so the red 40 at (1,0) becomes 215.
        SetCurve(dialog, 1, {{0, 255}, {255, 0}});
        EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(1, 0), 255 - 40);
    }

    // This changes the document's current version as a side effect, so callers that need another
    // version go back with GoToImage.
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
    // Two versions remain: the original and the kept result. Only the red curve changed, so green
    // stays 60.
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
    // Cancel removes the working version and makes version 0 current again.
    EXPECT_EQ(m_doc->GetImageCount(), 1);
    EXPECT_EQ(m_doc->GetCurrentImageIndex(), 0);
    EXPECT_FALSE(m_doc->IsImageModified());
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(1, 0), 40);
}

TEST_F(ViewAdjustmentsTest, FromAnEarlierVersionLaterOnesSurviveUntilOk)
{
    // Three versions, the first one current.
    for (int red : {1, 2}) {
        // Each copy gets red 1, then 2, at (0,0), so versions 1 and 2 can be told apart from
        // version 0, whose red there is 0.
        wxImage next = m_doc->GetCurrentImage()->Copy();
        next.SetRGB(0, 0, static_cast<unsigned char>(red), 0, 0);
        m_doc->AddImage(new wxImage(next));
    }
    m_doc->GoToImage(0);

    wxTEST_DIALOG(Command(ID_CURVES),
                  RunInDialog<CurvesDialog>(
                      [this](CurvesDialog* d) {
                          // There are four versions: three plus the working one. The working one
                          // comes from version 0, so its red at (0,0) is inverted from 0 to 255.
                          InvertRedAndCheckTheViewsShowIt(d, 4);
                          // The dialog adjusts the version that was current.
                          EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(0, 0), 255);
                      },
                      wxID_CANCEL));
    EXPECT_EQ(m_doc->GetImageCount(), 3);
    EXPECT_EQ(m_doc->GetCurrentImageIndex(), 0);
    // RedAt leaves version 2 current, so the next line goes back to version 0 before the second
    // dialog.
    EXPECT_EQ(RedAt(2, 0), 2);

    m_doc->GoToImage(0);
    wxTEST_DIALOG(Command(ID_CURVES),
                  RunInDialog<CurvesDialog>(
                      [this](CurvesDialog* d) { InvertRedAndCheckTheViewsShowIt(d, 4); },
                      wxID_OK));
    // The new version follows the one it was made from; the later ones go.
    EXPECT_EQ(m_doc->GetImageCount(), 2);
    // The result sits at index 1, right after its source, and the old versions 1 and 2 are gone.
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
                          // ChangeValue sends no text event, so the dialog reacts only to the
                          // Enter event that is sent to the control's handler next.
                          white->ChangeValue("200");
                          wxCommandEvent enter(wxEVT_TEXT_ENTER, white->GetId());
                          enter.SetEventObject(white);
                          white->GetEventHandler()->ProcessEvent(enter);
                          EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(1, 0), 51);
                      },
                      wxID_OK));
    EXPECT_EQ(m_doc->GetImageCount(), 2);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(1, 0), 51);
    // The source version keeps its red of 40.
    EXPECT_EQ(RedAt(0, 1), 40);
}

namespace {

/// Types a number into a field of a levels channel and presses Enter there.
void EnterLevel(LevelsDialog* dialog, int channel, bool output, int field, const char* text)
{
    // Channel and field pick the box, and output chooses between the output boxes and the input
    // boxes.
    LevelsData* levels = dialog->GetLevels(channel);
    wxTextCtrl* box = output ? levels->GetOutputText(field) : levels->GetInputText(field);
    box->ChangeValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
    enter.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(enter);
}

}  // namespace

// A preview writes the whole picture, also where the view does not show it,
// and OK keeps it.
TEST_F(ViewAdjustmentsTest, APreviewWritesTheWholePicture)
{
    // Every pixel is the same, so any pixel of the result can be compared with pixel (0,0).
    wxImage wide(3000, 40);
    for (int y = 0; y < wide.GetHeight(); ++y)
        for (int x = 0; x < wide.GetWidth(); ++x)
            wide.SetRGB(x, y, 40, 60, 80);
    ImageView* view = OpenPicture(wide, "wide.bmp");
    ASSERT_NE(view, nullptr);
    ImageDocument* doc = view->GetImageDocument();
    // At scale 1 and scrolled to the origin, a canvas narrower than 3000 pixels leaves the right
    // end of the picture off screen; the assertion checks this.
    view->GetCanvas()->SetScale(1.0, 1.0);
    view->GetCanvas()->Scroll(0, 0);
    PumpPending();
    ASSERT_LT(view->GetCanvas()->GetClientSize().x, 3000) << "the whole picture is on view";
    // The far corner is (2999, 39), the last column and row, which is not on view.
    const int far = wide.GetWidth() - 1;

    // The steps are run in a RunInDialog<wxDialog>, which handles any dialog, so each change casts
    // the dialog to its own type.
    const struct
    {
        const char* name;
        int command;
        std::function<void(wxDialog*)> change;
    } cases[] = {
        {"curves", ID_CURVES,
         [](wxDialog* d) { SetCurve(dynamic_cast<CurvesDialog*>(d), 1, {{0, 255}, {255, 0}}); }},
        {"levels", ID_LEVELS,
         [](wxDialog* d) { EnterLevel(dynamic_cast<LevelsDialog*>(d), 1, false, 2, "200"); }},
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
                              // The first pixel is no longer 40, so the change took effect, and
                              // the pixel off screen got the same value.
                              EXPECT_NE(shown, 40);
                              EXPECT_EQ(working->GetRed(far, 39), shown);
                              // The step clicks OK itself, so the dialog's handler for that button
                              // runs before wxID_OK is returned as the modal result.
                              ClickButton(dialog->FindWindow(wxID_OK));
                          },
                          wxID_OK));
        EXPECT_EQ(doc->GetCurrentImage()->GetRed(0, 0), shown);
        EXPECT_EQ(doc->GetCurrentImage()->GetRed(far, 39), shown);
        // The next dialog starts from version 0. Its OK then drops the version kept here, as
        // FromAnEarlierVersionLaterOnesSurviveUntilOk shows.
        doc->GoToImage(0);
    }
}

namespace {

/// A picture with many different values in every channel.
wxImage Gradient(int width, int height)
{
    // Red is (x+y)%256, green is 3x%256 and blue is (5y+x/7)%256. At (300,10) this gives 54, 132
    // and 92.
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>((x + y) % 256),
                         static_cast<unsigned char>((3 * x) % 256),
                         static_cast<unsigned char>((5 * y + x / 7) % 256));
    return image;
}

/// Each byte of the picture through the function.
wxImage Mapped(const wxImage& source, const std::function<int(int channel, int value)>& map)
{
    // The copy leaves source unchanged. Bytes run R, G, B, so i%3 gives channel 0, 1 or 2. Maps
    // must return 0 to 255, because the result is cast to a byte.
    wxImage out = source.Copy();
    unsigned char* p = out.GetData();
    const std::size_t bytes = std::size_t(3) * out.GetWidth() * out.GetHeight();
    for (std::size_t i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(map(static_cast<int>(i % 3), p[i]));
    return out;
}

/// Where two pictures differ: the count of differing pixels and the first
/// such pixel's place, or nothing.
std::string Differences(const wxImage& a, const wxImage& b)
{
    // Pictures of different sizes are not compared pixel by pixel.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return "another size";
    const std::size_t pixels = std::size_t(a.GetWidth()) * a.GetHeight();
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    std::size_t count = 0, first = 0;
    // p and q step 3 bytes per pixel, and first keeps the index of the first pixel that differs.
    // With a width of 1800, index 3605 is reported as "5,2". An empty result means no pixel
    // differs.
    for (std::size_t i = 0; i < pixels; ++i, p += 3, q += 3)
        if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
            if (count++ == 0)
                first = i;
    if (count == 0)
        return std::string();
    return std::to_string(count) + " pixels, first at " + std::to_string(first % a.GetWidth()) +
           "," + std::to_string(first / a.GetWidth());
}

}  // namespace

// Whatever the views showed between two steps (another zoom, a smaller
// window, another scroll position, a second view), each view shows the
// picture the step gives, OK gives the whole picture what the last step
// gives (also when that is the picture as it was), and Cancel leaves the
// document as it was.
TEST_F(ViewAdjustmentsTest, TheWholePictureTakesTheLastStepWhateverTheViewsShowedBetween)
{
    const wxImage source = Gradient(1800, 1200);
    ImageView* view = OpenPicture(source, "large.bmp");
    ASSERT_NE(view, nullptr);
    ImageDocument* doc = view->GetImageDocument();
    ImageCanvas* canvas = view->GetCanvas();
    wxWindow* mainFrame = view->GetMainFrame();
    // The window's new size reaches the canvas through the X server: waited
    // for, unless the window has that size already.
    const auto resize = [&](int width, int height) {
        const wxSize was = canvas->GetClientSize();
        const bool changes = mainFrame->GetSize() != wxSize(width, height);
        mainFrame->SetSize(width, height);
        if (changes) {
            EXPECT_TRUE(PumpUntil([&] { return canvas->GetClientSize() != was; }))
                << "the canvas kept its size in a window of " << width << "x" << height;
        }
        PumpPending();
    };
    resize(1000, 800);
    // The picture must be larger than the view, so some pixels are not shown and the whole-picture
    // checks mean something.
    ASSERT_LT(canvas->GetClientSize().x, 1200) << "the view shows too much of the picture";

    const auto invert = [](int, int v) { return 255 - v; };
    // (v*255+100)/200 rounds v*255/200. 40 gives 51 and 201 gives 256, which is clamped to 255.
    const auto redWhite200 = [](int c, int v) {
        return c == 0 ? std::min(255, (v * 255 + 100) / 200) : v;  // rounded
    };
    wxImage moreRed = source.Copy();
    VariationsDialog::ApplyGammaTables(source, moreRed, 1.2, 1.0, 1.0);
    wxImage darker = source.Copy();
    VariationsDialog::ApplyGammaTables(source, darker, 0.8, 0.8, 0.8);

    // A step is one change made in a dialog, together with the whole picture expected after it.
    struct Step
    {
        const char* name;
        std::function<void(wxDialog*)> apply;
        wxImage result;
    };
    // Each dialog has one first step and two last steps. One of them brings back the source
    // picture, so OK is also tested with the picture unchanged.
    const struct
    {
        const char* name;
        int command;
        Step first;
        std::vector<Step> last;
    } dialogs[] = {
        {"variations", ID_VARIATIONS,
         {"darker",
          [](wxDialog* d) { ClickRadio(dynamic_cast<VariationsDialog*>(d)->GetRadioButton(2)); },
          darker},
         {{"original",
           [](wxDialog* d) {
               ClickRadio(dynamic_cast<VariationsDialog*>(d)->GetRadioButton(0));
           },
           source},
          {"more red",
           [](wxDialog* d) {
               ClickRadio(dynamic_cast<VariationsDialog*>(d)->GetRadioButton(3));
           },
           moreRed}}},
        {"curves", ID_CURVES,
         {"red inverted",
          [](wxDialog* d) {
              SetCurve(dynamic_cast<CurvesDialog*>(d), 1, {{0, 255}, {255, 0}});
          },
          Mapped(source, [](int c, int v) { return c == 0 ? 255 - v : v; })},
         {{"reset all", [](wxDialog* d) { ClickButton(d->FindWindow(194)); }, source},
          {"value inverted",
           [](wxDialog* d) {
               // The button comes first, so the curve on channel 0 applies to the dialog's state
               // after that click. The expected result is every channel inverted.
               ClickButton(d->FindWindow(194));
               SetCurve(dynamic_cast<CurvesDialog*>(d), 0, {{0, 255}, {255, 0}});
           },
           Mapped(source, invert)}}},
        {"levels", ID_LEVELS,
         {"red input white 200",
          [](wxDialog* d) { EnterLevel(dynamic_cast<LevelsDialog*>(d), 1, false, 2, "200"); },
          Mapped(source, redWhite200)},
         {{"reset all", [](wxDialog* d) { ClickButton(d->FindWindow(198)); }, source},
          {"value inverted",
           [](wxDialog* d) {
               auto* levels = dynamic_cast<LevelsDialog*>(d);
               ClickButton(d->FindWindow(198));
               // Output 255 at field 0 and output 0 at field 1 of channel 0 give every channel
               // inverted, as the expected picture says.
               EnterLevel(levels, 0, true, 0, "255");
               EnterLevel(levels, 0, true, 1, "0");
           },
           Mapped(source, invert)}}},
    };

    // Only the "a second view" change sets this; it stays null otherwise, and checkViewsShow skips
    // it then.
    ImageView* second = nullptr;
    // before runs ahead of each dialog and again after each run, to restore the view state.
    // between runs between the first step and the last.
    const struct
    {
        const char* name;
        std::function<void()> before;   // before the dialog opens
        std::function<void()> between;  // between the two steps
    } viewChanges[] = {
        {"another zoom", [&] { canvas->SetScale(1.0, 1.0); canvas->Scroll(0, 0); },
         [&] { canvas->SetScale(0.3, 0.3); }},
        {"a smaller window",
         [&] {
             resize(1000, 800);
             canvas->AutoZoom();
         },
         [&] {
             const double before = canvas->GetXScale();
             mainFrame->SetSize(700, 560);
             PumpUntil([&] { return canvas->GetXScale() != before; });
             ASSERT_NE(canvas->GetXScale(), before) << "the zoom did not follow the window";
         }},
        {"another scroll position", [&] { canvas->SetScale(1.0, 1.0); canvas->Scroll(0, 0); },
         [&] { canvas->Scroll(100000, 100000); }},
        {"a second view",
         [&] {
             canvas->SetScale(1.0, 1.0);
             canvas->Scroll(0, 0);
             // A second view of the same document. The wait that follows makes sure its canvas is
             // on screen before it is scaled and scrolled.
             second = dynamic_cast<ImageView*>(
                 doc->GetDocumentTemplate()->CreateView(doc, wxDOC_SILENT));
             ASSERT_NE(second, nullptr);
             ASSERT_TRUE(PumpUntilOnScreen(second->GetCanvas()));
             second->GetCanvas()->SetScale(1.0, 1.0);
             second->GetCanvas()->Scroll(0, 0);
         },
         [&] { second->GetCanvas()->Scroll(100000, 100000); }},
    };

    // What the views show: the working image at the pixels each draws.
    const auto checkViewsShow = [&](const wxImage& expected) {
        for (ImageView* v : {view, second}) {
            if (!v)
                continue;
            // The buffer is refreshed first, so the canvas image holds the current working image.
            // Only the picture pixels the canvas reports as drawn are compared, at the same
            // coordinates in expected.
            v->GetCanvas()->UpdateBuffer();
            const wxImage& shown = v->GetCanvas()->GetImage();
            std::vector<int> columns, rows;
            v->GetCanvas()->GetShownPixels(columns, rows);
            int wrong = 0;
            for (int y : rows)
                for (int x : columns)
                    if (shown.GetRed(x, y) != expected.GetRed(x, y) ||
                        shown.GetGreen(x, y) != expected.GetGreen(x, y) ||
                        shown.GetBlue(x, y) != expected.GetBlue(x, y))
                        ++wrong;
            EXPECT_EQ(wrong, 0) << "of " << rows.size() * columns.size() << " pixels on view";
        }
    };

    // 4 view changes × 3 dialogs × 2 last steps × OK and Cancel make 48 dialog runs.
    for (const auto& change : viewChanges) {
        SCOPED_TRACE(change.name);
        change.before();
        PumpPending();
        for (const auto& d : dialogs) {
            SCOPED_TRACE(d.name);
            for (const Step& last : d.last) {
                SCOPED_TRACE(last.name);
                for (const int result : {wxID_OK, wxID_CANCEL}) {
                    SCOPED_TRACE(result == wxID_OK ? "OK" : "Cancel");
                    wxCommandEvent command(wxEVT_MENU, d.command);
                    wxTEST_DIALOG(view->ProcessEvent(command),
                                  RunInDialog<wxDialog>(
                                      [&](wxDialog* dialog) {
                                          d.first.apply(dialog);
                                          checkViewsShow(d.first.result);
                                          change.between();
                                          // After the views change, they must still show the first
                                          // step's result, before the last step replaces it.
                                          checkViewsShow(d.first.result);
                                          last.apply(dialog);
                                          checkViewsShow(last.result);
                                          if (result == wxID_OK)
                                              ClickButton(dialog->FindWindow(wxID_OK));
                                      },
                                      result));
                    if (result == wxID_OK) {
                        // After OK, the kept result is version 2 of 2. Removing it lets every run
                        // start from the single source version.
                        ASSERT_EQ(doc->GetImageCount(), 2);
                        EXPECT_EQ(Differences(*doc->GetCurrentImage(), last.result), "");
                        doc->RemoveCurrentImage();
                    }
                    ASSERT_EQ(doc->GetImageCount(), 1);
                    EXPECT_EQ(Differences(*doc->GetCurrentImage(), source), "");
                    // before runs again so the view state is the same at the start of each dialog
                    // run.
                    change.before();
                    PumpPending();
                }
            }
        }
        if (second) {
            // The view alone: closing it would close the document.
            if (wxWindow* frame = second->GetFrame())
                frame->Destroy();
            delete second;
            // Cleared so later view changes and checks no longer use it.
            second = nullptr;
            PumpPending();
        }
    }
}

TEST_F(ViewAdjustmentsTest, RefusedWhileAToolRunsOnTheDocument)
{
    m_doc->SetBusy(true);
    Command(ID_CURVES);  // no dialog: an unexpected one would fail the test
    m_doc->SetBusy(false);
    // No working version was added, and the document keeps its one version.
    EXPECT_EQ(m_doc->GetImageCount(), 1);
}

}  // namespace
}  // namespace lumenade_test
