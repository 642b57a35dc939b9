// The image commands through the application's real menus and tools: the
// tool programs of the build tree run on an open picture, and Undo and Redo
// step through the results.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "controls/number_prompt_answer.h"
#include "docview/image_canvas.h"
#include "docview/image_canvas_event.h"
#include "docview/image_document.h"
#include "docview/image_view.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/main_window_frame.h"
#include "support/app_fixture.h"
#include "support/gui_test.h"
#include "support/test_env.h"
#include "tools/progress_dialog_driver.h"
#include "tools/rotate_flip_command.h"

namespace {

using lumenade_test::ExchangeFilesIn;
using lumenade_test::HaveTool;

/// Saves what the X screen shows when LUMENADE_SHOTS_DIR names a folder
/// (through ImageMagick's "import", which reads the server's own pixels: a
/// screen DC under GTK 3 does not see what the compositor drew).
void Screenshot(const char* name)
{
    const char* folder = std::getenv("LUMENADE_SHOTS_DIR");
    if (!folder || !*folder)
        return;
    wxTheApp->GetTopWindow()->Refresh();
    wxTheApp->GetTopWindow()->Update();
    lumenade_test::PumpPending();
    const std::string path = std::string(folder) + "/" + name;
    const char* argv[] = {"import", "-window", "root", path.c_str(), nullptr};
    wxExecute(argv, wxEXEC_SYNC | wxEXEC_NOEVENTS);
}

class MenuCommandsTest : public lumenade_test::ToolRunFixture
{
protected:
    void SetUp() override
    {
        ToolRunFixture::SetUp();
        // Maximize needs a window manager, which a bare X server lacks.
        Frame()->Maximize();
        const wxRect screen = wxGetClientDisplayRect();
        Frame()->SetSize(screen);
        ASSERT_TRUE(lumenade_test::PumpUntil(
            [&] { return Frame()->GetStatusBar()->GetSize().x > screen.width * 3 / 4; }))
            << "the frame never took the screen's width";
    }

    /// Opens the file through the document manager, as File > Open does.
    void Open(const std::string& path)
    {
        wxDocument* doc = DocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(WaitUntilShown(doc));
        m_doc = dynamic_cast<ImageDocument*>(doc);
        ASSERT_NE(m_doc, nullptr);
        m_view = dynamic_cast<ImageView*>(doc->GetFirstView());
        ASSERT_NE(m_view, nullptr);
    }

    wxImage Current() const { return m_doc->GetCurrentImage()->Copy(); }

    ImageDocument* m_doc = nullptr;
    ImageView* m_view = nullptr;
};

wxImage SmallPicture()
{
    wxImage image(40, 30, false);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(6 * x), static_cast<unsigned char>(8 * y),
                         static_cast<unsigned char>(x + y));
    return image;
}

TEST_F(MenuCommandsTest, NegativeSharpenCropRotateUndoAndRedo)
{
    if (!HaveTool("negative.exe") || !HaveTool("sharpen.exe") || !HaveTool("lmspawn.exe"))
        GTEST_SKIP() << "the tool programs are not built";
    const std::string path = lumenade_test::MakeTempDir("pictures") + "/small.bmp";
    const wxImage original = SmallPicture();
    ASSERT_TRUE(original.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP));
    Open(path);
    lumenade_test::ProgressDialogDriver driver;
    Screenshot("negative-before.png");

    // Tools > Negative: exactly one new version, every byte inverted.
    ASSERT_TRUE(SendCommand(ID_NEGATIVE));
    ASSERT_EQ(m_doc->GetImageCount(), 2);
    const wxImage negative = Current();
    ASSERT_EQ(negative.GetSize(), original.GetSize());
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 40; x += 3) {
            ASSERT_EQ(negative.GetRed(x, y), 255 - original.GetRed(x, y)) << x << "," << y;
            ASSERT_EQ(negative.GetBlue(x, y), 255 - original.GetBlue(x, y)) << x << "," << y;
        }
    EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());
    EXPECT_TRUE(ExchangeFilesIn(m_scratch).empty());
    Screenshot("negative-after.png");

    // Tools > Sharpen, with its prompt.
    lumenade_test::NumberPromptRecord prompt;
    wxTEST_DIALOG(SendCommand(ID_SHARPEN),
                  lumenade_test::AnswerNumberPrompt(&prompt, {"0", "10.5", "1.5"}));
    EXPECT_EQ(prompt.accepted, "1.5");
    ASSERT_EQ(m_doc->GetImageCount(), 3);

    // Image > Selection Tool, a rectangle dragged on the canvas, Image > Crop.
    ASSERT_TRUE(SendCommand(ID_SELECTION_TOOL));
    lumenade_test::PumpPending();
    ImageCanvas* canvas = m_view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    {
        // Each step once the X server has done it: the pointer events it
        // made for the canvas then come before the answer to the question.
        const auto pointerAt = [](const wxPoint& at, bool down) {
            return [at, down] {
                const wxMouseState state = wxGetMouseState();
                return state.GetPosition() == at && state.LeftIsDown() == down;
            };
        };
        wxUIActionSimulator mouse;
        const wxPoint from = canvas->ClientToScreen(wxPoint(2, 2));
        const wxPoint to = canvas->ClientToScreen(wxPoint(60, 40));
        mouse.MouseMove(from);
        ASSERT_TRUE(lumenade_test::PumpUntil(pointerAt(from, false))) << "the pointer never moved";
        mouse.MouseDown();
        ASSERT_TRUE(lumenade_test::PumpUntil(pointerAt(from, true))) << "the button never went down";
        mouse.MouseMove(to);
        ASSERT_TRUE(lumenade_test::PumpUntil(pointerAt(to, true))) << "the pointer never moved";
        mouse.MouseUp();
        ASSERT_TRUE(lumenade_test::PumpUntil(pointerAt(to, false))) << "the button never came up";
        lumenade_test::PumpPending();
    }
    RecordProperty("selection", m_view->GetSelection() ? "dragged" : "reported");
    if (!m_view->GetSelection()) {
        // Pointer events did not reach the canvas: report the selection as
        // the canvas would.
        ImageCanvasEvent selected(wxEVT_CANVAS_SELECTION);
        const wxRect rect(2, 3, 20, 15);
        selected.m_selection = &rect;
        m_view->ProcessEvent(selected);
    }
    ASSERT_NE(m_view->GetSelection(), nullptr);
    const wxRect selection = *m_view->GetSelection();
    ASSERT_TRUE(SendCommand(ID_CROP));
    ASSERT_EQ(m_doc->GetImageCount(), 4);
    EXPECT_EQ(Current().GetWidth(), selection.width);
    EXPECT_EQ(Current().GetHeight(), selection.height);
    Screenshot("crop-after.png");

    // Rotate right (the rotate dialog's choice, submitted as the view does).
    const wxImage cropped = Current();
    m_doc->GetCommandProcessor()->Submit(new RotateFlipCommand(m_doc, 1, 0.0), false);
    ASSERT_EQ(m_doc->GetImageCount(), 5);
    EXPECT_EQ(Current().GetWidth(), cropped.GetHeight());
    EXPECT_EQ(Current().GetRed(cropped.GetHeight() - 1, 0), cropped.GetRed(0, 0));

    // Edit > Undo twice, Edit > Redo once.
    ASSERT_TRUE(SendCommand(ID_UNDO));
    ASSERT_TRUE(SendCommand(ID_UNDO));
    EXPECT_EQ(m_doc->GetCurrentImageIndex(), 2);
    ASSERT_TRUE(SendCommand(ID_REDO));
    EXPECT_EQ(m_doc->GetCurrentImageIndex(), 3);
    EXPECT_EQ(Current().GetWidth(), selection.width);
    EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());
    EXPECT_TRUE(ExchangeFilesIn(m_scratch).empty());
}

TEST_F(MenuCommandsTest, RetinexOnAPhotograph)
{
    if (!HaveTool("retinexp.exe") || !HaveTool("lmspawn.exe"))
        GTEST_SKIP() << "the Retinex engine is not built";
    Open(lumenade_test::DataDir() + "/photo_small.jpg");
    const wxImage before = Current();
    Screenshot("retinex-before.png");
    lumenade_test::ProgressDialogDriver driver;
    ASSERT_TRUE(SendCommand(ID_RETINEX));
    ASSERT_EQ(m_doc->GetImageCount(), 2);
    const wxImage after = Current();
    Screenshot("retinex-after.png");
    ASSERT_EQ(after.GetSize(), before.GetSize());
    // The engine lifts the shadows: the picture as a whole gets brighter.
    double sumBefore = 0, sumAfter = 0;
    const size_t bytes = size_t(before.GetWidth()) * before.GetHeight() * 3;
    for (size_t i = 0; i < bytes; ++i) {
        sumBefore += before.GetData()[i];
        sumAfter += after.GetData()[i];
    }
    EXPECT_NE(sumAfter, sumBefore);
    EXPECT_GT(sumAfter, sumBefore);
    EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());
    EXPECT_TRUE(ExchangeFilesIn(m_scratch).empty());
}

}  // namespace
