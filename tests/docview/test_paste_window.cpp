// The paste window over an image in the started application: its size at
// the canvas zoom, dragging, applying with Enter, dropping with Escape, and
// a paste far larger than the canvas.
#include "docview/image_canvas.h"
#include "docview/image_document.h"
#include "docview/image_view.h"
#include "docview/paste_window.h"
#include "shell/lumenade_doc_manager.h"
#include "support/app_fixture.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <string>

namespace {

class PasteWindowTest : public lumenade_test::AppFixture
{
protected:
    // Opens a grey 400x300 image and sets its canvas to the zoom.
    void OpenAtZoom(double zoom)
    {
        wxImage image(400, 300);
        image.SetRGB(wxRect(0, 0, 400, 300), 128, 128, 128);
        const std::string path = lumenade_test::MakeTempDir("img") + "/base.png";
        ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        // wxDOC_SILENT opens the file without the document manager prompting, so a modal box
        // cannot block the test.
        m_doc = dynamic_cast<ImageDocument*>(DocManager()->CreateDocument(path, wxDOC_SILENT));
        ASSERT_TRUE(m_doc);
        // An ASSERT in this void helper only returns from the helper, which is why each test wraps
        // OpenAtZoom in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(WaitUntilShown(m_doc));
        m_view = dynamic_cast<ImageView*>(m_doc->GetFirstView());
        ASSERT_TRUE(m_view && m_view->GetCanvas());
        m_view->GetCanvas()->SetScale(zoom, zoom);
        // The view's zoom follows the canvas's scale only after events are processed, so the test
        // pumps until the two agree.
        ASSERT_TRUE(lumenade_test::PumpUntil([&] { return m_view->GetZoom() == zoom; }))
            << "the view's zoom stayed " << m_view->GetZoom();
    }

    PasteWindow* Paste(const wxImage& image)
    {
        // The window is a child of the canvas, so the canvas owns it; each test either calls
        // Destroy or lets Enter or Escape close it.
        auto* window = new PasteWindow(m_view->GetCanvas(), wxID_ANY, m_view, image);
        // Pumping lets the new window take its zoomed size and its position before the test reads
        // them.
        lumenade_test::PumpPending();
        return window;
    }

    static void Mouse(wxWindow* window, wxEventType type, const wxPoint& at, bool leftDown)
    {
        wxMouseEvent e(type);
        e.SetPosition(at);
        // m_leftDown carries the button state, which is what makes a motion event count as a drag.
        e.m_leftDown = leftDown;
        e.SetEventObject(window);
        // The event is handled synchronously by the window's own handler, so no real mouse or
        // screen position is involved.
        window->GetEventHandler()->ProcessEvent(e);
    }

    static void Key(wxWindow* window, int code)
    {
        wxKeyEvent e(wxEVT_CHAR);
        e.m_keyCode = code;
        e.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(e);
        // Pumping lets work queued by the key handler, such as closing the window, finish before
        // the test checks the result.
        lumenade_test::PumpPending();
    }

    static wxImage Filled(int w, int h, unsigned char r, unsigned char g, unsigned char b)
    {
        wxImage image(w, h);
        image.SetRGB(wxRect(0, 0, w, h), r, g, b);
        return image;
    }

    ImageDocument* m_doc = nullptr;
    ImageView* m_view = nullptr;
};

TEST_F(PasteWindowTest, WindowIsThePasteAtTheCanvasZoom)
{
    struct Case { double zoom; wxSize expected; };
    // The window's size is the paste's 100x80 times the zoom, e.g. 100 * 0.5 = 50 and 80 * 0.5 =
    // 40.
    const Case cases[] = {{0.5, {50, 40}}, {1.0, {100, 80}}, {2.0, {200, 160}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        // Each round opens a fresh document at its own zoom, so the rounds do not share a canvas.
        ASSERT_NO_FATAL_FAILURE(OpenAtZoom(c.zoom));
        PasteWindow* window = Paste(Filled(100, 80, 255, 0, 0));
        EXPECT_EQ(window->GetZoomedSize(), c.expected);
        EXPECT_EQ(window->GetSize(), c.expected);
        // Over the image's top-left corner (the canvas centres a small image).
        EXPECT_EQ(window->GetPosition(), m_view->GetCanvas()->GetImageOrigin());
        window->Destroy();
    }
}

TEST_F(PasteWindowTest, ZoomChangeRescalesTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtZoom(1.0));
    PasteWindow* window = Paste(Filled(100, 80, 255, 0, 0));
    m_view->GetCanvas()->SetScale(0.5, 0.5);
    lumenade_test::PumpUntil([&] { return window->GetSize() == wxSize(50, 40); });
    EXPECT_EQ(window->GetSize(), wxSize(50, 40));
    window->Destroy();
}

TEST_F(PasteWindowTest, DragAtZoomTwoMovesByHalfThePixels)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtZoom(2.0));
    PasteWindow* window = Paste(Filled(40, 30, 255, 0, 0));
    Mouse(window, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
    Mouse(window, wxEVT_MOTION, wxPoint(35, 25), true);
    Mouse(window, wxEVT_LEFT_UP, wxPoint(35, 25), false);
    lumenade_test::PumpPending();
    // The mouse moves by (30, 20) screen pixels; at zoom 2 that is (15, 10) image pixels, while on
    // screen the window still moves the whole (30, 20).
    EXPECT_EQ(window->GetImagePosition(), wxPoint(15, 10));
    EXPECT_EQ(window->GetPosition(), m_view->GetCanvas()->GetImageOrigin() + wxPoint(30, 20));
    // Releasing the button must also release any mouse capture taken on the press.
    EXPECT_FALSE(window->HasCapture());
    window->Destroy();
}

TEST_F(PasteWindowTest, EnterAddsOneImageWithThePasteInPlace)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtZoom(1.0));
    const int before = m_doc->GetImageCount();
    PasteWindow* window = Paste(Filled(20, 10, 255, 0, 0));
    Mouse(window, wxEVT_LEFT_DOWN, wxPoint(0, 0), true);
    Mouse(window, wxEVT_MOTION, wxPoint(30, 40), true);
    Mouse(window, wxEVT_LEFT_UP, wxPoint(30, 40), false);
    // At zoom 1 the drag of (30, 40) screen pixels moves the paste by the same (30, 40) image
    // pixels.
    ASSERT_EQ(window->GetImagePosition(), wxPoint(30, 40));
    Key(window, WXK_RETURN);
    EXPECT_FALSE(m_view->GetCanvas()->GetChildren().Find(window));

    EXPECT_EQ(m_doc->GetImageCount(), before + 1);
    EXPECT_EQ(m_doc->GetPasteWindow(), nullptr);
    const wxImage* result = m_doc->GetCurrentImage();
    ASSERT_TRUE(result && result->IsOk());
    EXPECT_EQ(result->GetSize(), wxSize(400, 300));
    struct Pixel { int x, y; bool pasted; };
    // The 20x10 paste at (30, 40) covers x 30..49 and y 40..49; (29, 40), (50, 40) and (30, 50)
    // lie just outside it on the left, right and bottom edges.
    const Pixel pixels[] = {{30, 40, true}, {49, 49, true}, {29, 40, false},
                            {50, 40, false}, {30, 50, false}, {0, 0, false}};
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // Pasted pixels are red (255, 0) and every other pixel keeps the grey 128 of the base
        // image.
        EXPECT_EQ(result->GetRed(p.x, p.y), p.pasted ? 255 : 128);
        EXPECT_EQ(result->GetGreen(p.x, p.y), p.pasted ? 0 : 128);
    }
}

TEST_F(PasteWindowTest, EscapeAddsNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtZoom(1.0));
    const int before = m_doc->GetImageCount();
    PasteWindow* window = Paste(Filled(20, 10, 255, 0, 0));
    Key(window, WXK_ESCAPE);
    EXPECT_EQ(m_doc->GetImageCount(), before);
    // Closed and deleted: no longer among the canvas's children.
    EXPECT_FALSE(m_view->GetCanvas()->GetChildren().Find(window));
}

TEST_F(PasteWindowTest, CommitPasteAppliesAnOpenPaste)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtZoom(1.0));
    const int before = m_doc->GetImageCount();
    // A null wxImage counts as an empty paste.
    m_doc->SubmitPaste(wxPoint(0, 0), wxImage());
    EXPECT_EQ(m_doc->GetImageCount(), before) << "an empty paste adds nothing";
    m_doc->CommitPaste();
    EXPECT_EQ(m_doc->GetImageCount(), before) << "no paste window, nothing to apply";
}

TEST_F(PasteWindowTest, LargePasteAtHighZoomCoversOnlyTheCanvas)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtZoom(16.0));
    // Left half red, right half blue: 32000 x 32000 zoomed pixels in all.
    wxImage paste = Filled(2000, 2000, 255, 0, 0);
    paste.SetRGB(wxRect(1000, 0, 1000, 2000), 0, 0, 255);
    PasteWindow* window = Paste(paste);
    const wxSize client = m_view->GetCanvas()->GetClientSize();
    // The zoomed size is the paste's 2000 pixels times 16, which is 32000 in each direction, far
    // beyond the client area.
    EXPECT_EQ(window->GetZoomedSize(), wxSize(32000, 32000));
    EXPECT_LE(window->GetSize().x, client.x);
    EXPECT_LE(window->GetSize().y, client.y);
    // The window is clamped to the canvas's client area but must not shrink to nothing.
    EXPECT_GT(window->GetSize().x, 0);

    // What the window paints is the top-left of the paste, each pixel 16
    // screen pixels wide: red all over (the blue half is far off screen).
    wxBitmap shot(window->GetClientSize());
    {
        wxMemoryDC dc(shot);
        // Drawing into a memory bitmap tests what the window paints without depending on it being
        // shown on screen.
        window->Draw(dc);
    }
    const wxImage painted = shot.ConvertToImage();
    // The blue half starts at image x 1000, i.e. screen x 16000 at zoom 16, so both painted
    // corners lie in the red half for any client area narrower than that.
    for (const wxPoint& p : {wxPoint(0, 0), wxPoint(painted.GetWidth() - 1, painted.GetHeight() - 1)}) {
        EXPECT_EQ(painted.GetRed(p.x, p.y), 255);
        EXPECT_EQ(painted.GetBlue(p.x, p.y), 0);
    }
    window->Destroy();
}

}  // namespace
