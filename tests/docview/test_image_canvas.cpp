// The image canvas in a real window: auto-zoom and centring, scroll units,
// selections made by injected mouse drags, the events it reports, and that
// what it draws at each client pixel is the pixel it reports there.
#include "docview/image_canvas.h"
#include "docview/image_canvas_event.h"
#include "support/gui_test.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

namespace {

// Collects what the canvas reports, as its view would.
class EventRecorder : public wxEvtHandler
{
public:
    // A copy of what each canvas event carried, kept so that checks can run after the event is
    // gone; a missing selection is stored as an empty wxRect with hasSelection false.
    struct Report
    {
        wxEventType type;
        double xScale;
        bool autoZoom;
        bool hasSelection;
        wxRect selection;
        int pixelX, pixelY;
        wxColour colour;
    };

    EventRecorder()
    {
        Bind(wxEVT_CANVAS_ZOOM, &EventRecorder::OnCanvasEvent, this);
        Bind(wxEVT_CANVAS_SELECTION, &EventRecorder::OnCanvasEvent, this);
        Bind(wxEVT_CANVAS_STATUS, &EventRecorder::OnCanvasEvent, this);
    }

    std::vector<Report> reports;

    // Searches from the newest report backwards; returns null when no event of that type was
    // recorded, so callers assert on the result before dereferencing it.
    const Report* Last(wxEventType type) const
    {
        for (auto it = reports.rbegin(); it != reports.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }
    int Count(wxEventType type) const
    {
        int n = 0;
        for (const Report& r : reports)
            n += r.type == type;
        return n;
    }

private:
    // The selection pointer is dereferenced only when the event has one.
    void OnCanvasEvent(ImageCanvasEvent& e)
    {
        reports.push_back({e.GetEventType(), e.m_xScale, e.m_autoZoom, e.m_selection != nullptr,
                           e.m_selection ? *e.m_selection : wxRect(), e.m_pixelX, e.m_pixelY,
                           e.m_colour});
    }
};

// A small image whose every pixel tells its position.
wxImage PatternImage(int w, int h)
{
    // Red holds x, green holds y and blue mixes both, so while both sides are at most 256 each
    // pixel tells where it lies; for example, pixel (7,9) is (7, 9, 66) because 7*3 + 9*5 = 66.
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                         static_cast<unsigned char>((x * 3 + y * 5) & 0xFF));
    return image;
}

// Each test gets a shown frame holding a borderless canvas whose events go to m_events, with a
// client area of 500x500 before the test body runs.
class ImageCanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "canvas");
        m_canvas = new ImageCanvas(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxBORDER_NONE);
        m_canvas->SetEventTarget(&m_events);
        m_frame->Show();
        SetClientSize(500, 500);
    }
    void TearDown() override
    {
        lumenade_test::DestroyAndWait(m_frame);
    }

    void SetClientSize(int w, int h)
    {
        m_frame->SetClientSize(w, h);
        // A frame resize reaches the canvas only through queued size events, so events are pumped
        // until the canvas has the asked size. A failed ASSERT leaves only this helper, but it
        // still marks the test failed.
        ASSERT_TRUE(lumenade_test::PumpUntil([&] { return m_canvas->GetClientSize() == wxSize(w, h); }))
            << "canvas client size " << m_canvas->GetClientSize().x << "x"
            << m_canvas->GetClientSize().y;
    }

    // Sends a mouse event at a client position as the window system would.
    void Mouse(wxEventType type, int x, int y, bool leftDown)
    {
        // The event goes straight to the canvas's handler, so no real pointer or window-system
        // state is involved; m_leftDown tells the canvas whether the button is held during motion.
        wxMouseEvent e(type);
        e.SetEventObject(m_canvas);
        e.SetPosition(wxPoint(x, y));
        e.m_leftDown = leftDown;
        m_canvas->GetEventHandler()->ProcessEvent(e);
    }

    // Client position of the centre of an image pixel.
    wxPoint ClientOf(int ix, int iy) const
    {
        // The pixel centre is scaled and truncated. For example, a 40x30 image at 4x is 160x120,
        // centred in 500x500 at origin (170,190), so pixel 10 lies at x = 170 + int(10.5*4) = 212.
        const wxPoint o = m_canvas->GetImageOrigin();
        return wxPoint(o.x + static_cast<int>((ix + 0.5) * m_canvas->GetXScale()),
                       o.y + static_cast<int>((iy + 0.5) * m_canvas->GetYScale()));
    }

    // Four mouse events per drag: down, motion to the midpoint, motion to the end, and up. Each
    // gives one status report, which is why the drag test expects four.
    void Drag(wxPoint from, wxPoint to)
    {
        Mouse(wxEVT_LEFT_DOWN, from.x, from.y, true);
        Mouse(wxEVT_MOTION, (from.x + to.x) / 2, (from.y + to.y) / 2, true);
        Mouse(wxEVT_MOTION, to.x, to.y, true);
        Mouse(wxEVT_LEFT_UP, to.x, to.y, false);
    }

    wxFrame* m_frame = nullptr;
    ImageCanvas* m_canvas = nullptr;
    EventRecorder m_events;
};

// The fit factor is the smaller ratio of client size to image size. A 2000x1000 image gives
// min(500/2000, 500/1000) = 0.25, so it is 500x250, centred at (0,125). A 100x50 image would fit
// at 5.0, but AutoZoomMax caps it at 100 %, so it stays 100x50 and is centred at (200,225).
TEST_F(ImageCanvasTest, AutoZoomFitsAndCentresTheImage)
{
    // No settings in this process: AutoZoomMax takes its default of 100.
    struct Case { int iw, ih; double factor; wxSize zoomed; wxPoint offset; } cases[] = {
        {2000, 1000, 0.25, {500, 250}, {0, 125}},
        {100, 50, 1.0, {100, 50}, {200, 225}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iw << "x" << c.ih);
        const wxImage image(c.iw, c.ih);
        // Cleared so that Last finds the zoom event sent by this SetImage and not one left from
        // the case before.
        m_events.reports.clear();
        m_canvas->SetImage(&image);
        EXPECT_TRUE(m_canvas->IsAutoZoom());
        EXPECT_DOUBLE_EQ(m_canvas->GetXScale(), c.factor);
        EXPECT_DOUBLE_EQ(m_canvas->GetYScale(), c.factor);
        EXPECT_EQ(m_canvas->GetZoomedSize(), c.zoomed);
        EXPECT_EQ(m_canvas->GetOffset(), c.offset);
        // Nothing is scrolled here, so the image origin equals the centring offset.
        EXPECT_EQ(m_canvas->GetImageOrigin(), c.offset);
        const EventRecorder::Report* zoom = m_events.Last(wxEVT_CANVAS_ZOOM);
        ASSERT_TRUE(zoom);
        EXPECT_DOUBLE_EQ(zoom->xScale, c.factor);
        EXPECT_TRUE(zoom->autoZoom);
    }

    // A resize of an auto-zoomed canvas fits again.
    const wxImage image(2000, 1000);
    m_canvas->SetImage(&image);
    // Here the fit is min(400/2000, 300/1000) = 0.2, giving 400x200, centred vertically at
    // (300-200)/2 = 50.
    SetClientSize(400, 300);
    EXPECT_DOUBLE_EQ(m_canvas->GetXScale(), 0.2);
    EXPECT_EQ(m_canvas->GetZoomedSize(), wxSize(400, 200));
    EXPECT_EQ(m_canvas->GetOffset(), wxPoint(0, 50));
}

TEST_F(ImageCanvasTest, FixedZoomKeepsItsFactorAndScrollsInUnitsOfTen)
{
    const wxImage image(100, 40);
    m_canvas->SetImage(&image);
    // Setting an explicit scale leaves auto-zoom; 100 * 1/3 = 33.3 shows as 33 pixels wide.
    m_canvas->SetScale(1.0 / 3, 1.0 / 3);
    EXPECT_FALSE(m_canvas->IsAutoZoom());
    EXPECT_EQ(m_canvas->GetZoomedSize().x, 33);

    // A new image keeps the fixed factor.
    const wxImage wide(617, 100);
    m_canvas->SetImage(&wide);
    m_canvas->SetScale(2.0, 2.0);
    // 617 * 2 = 1234 pixels. At 10 pixels a scroll unit that needs 124 units, because the last
    // partial unit of 4 pixels still counts.
    EXPECT_EQ(m_canvas->GetZoomedSize().x, 1234);
    int ux = 0, uy = 0;
    m_canvas->GetScrollPixelsPerUnit(&ux, &uy);
    EXPECT_EQ(ux, 10);
    EXPECT_EQ(m_canvas->GetScrollLines(wxHORIZONTAL), 124);
    // Going back to the first image keeps the fixed factor of 2 and does not fit again.
    m_canvas->SetImage(&image);
    EXPECT_DOUBLE_EQ(m_canvas->GetXScale(), 2.0);

    // A factor of 0 shows nothing and is reported as it is.
    m_canvas->SetScale(0.0, 0.0);
    EXPECT_EQ(m_canvas->GetZoomedSize(), wxSize(0, 0));
    ASSERT_TRUE(m_events.Last(wxEVT_CANVAS_ZOOM));
    EXPECT_DOUBLE_EQ(m_events.Last(wxEVT_CANVAS_ZOOM)->xScale, 0.0);
}

TEST_F(ImageCanvasTest, DragsMakeSelectionsInImagePixels)
{
    const wxImage image = PatternImage(40, 30);
    m_canvas->SetImage(&image);
    // 40x30 at 4x is 160x120 in the 500x500 client, so the image spans client x 170..329 and y
    // 190..309.
    m_canvas->SetScale(4.0, 4.0);  // 160x120, centred in 500x500
    m_canvas->SetRectangleSelection(true);
    // Turning selection mode on reports at once, with no selection yet.
    ASSERT_TRUE(m_events.Last(wxEVT_CANVAS_SELECTION));
    EXPECT_FALSE(m_events.Last(wxEVT_CANVAS_SELECTION)->hasSelection);

    // Selections include both end pixels. From (10,10) to (5,20) covers x 5..10 and y 10..20, so
    // it is 6 wide and 11 high. Client (490,495) lies past the image and clamps to pixel (39,29),
    // giving 10x5 from (30,25). Client (2,3) lies before the origin and clamps to (0,0), giving
    // 4x3.
    struct Case { const char* name; wxPoint from, to; wxRect selection; } cases[] = {
        {"a drag up and right is normalised", ClientOf(10, 10), ClientOf(5, 20), {5, 10, 6, 11}},
        {"beyond the right and bottom edges stops at the last pixel", ClientOf(30, 25),
         wxPoint(490, 495), {30, 25, 10, 5}},
        {"beyond the left and top edges stops at 0", ClientOf(3, 2), wxPoint(2, 3),
         {0, 0, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_events.reports.clear();
        Drag(c.from, c.to);
        ASSERT_TRUE(m_canvas->GetSelection());
        EXPECT_EQ(*m_canvas->GetSelection(), c.selection);
        // The canvas-space selection must be exactly the image selection mapped through
        // ImageRectToCanvas.
        EXPECT_EQ(*m_canvas->GetCanvasSelection(), m_canvas->ImageRectToCanvas(c.selection));
        const EventRecorder::Report* sel = m_events.Last(wxEVT_CANVAS_SELECTION);
        ASSERT_TRUE(sel);
        EXPECT_TRUE(sel->hasSelection);
        EXPECT_EQ(sel->selection, c.selection);
        EXPECT_EQ(m_events.Count(wxEVT_CANVAS_STATUS), 4);  // one per mouse event
        EXPECT_FALSE(m_canvas->HasCapture());
        EXPECT_FALSE(m_canvas->IsDragging());
    }

    // A click without motion keeps the selection, and its release reports it.
    m_events.reports.clear();
    // A press and release at one spot leaves the last selection (0,0,4,3) in place, and the
    // release reports it again.
    const wxPoint p = ClientOf(1, 1);
    Mouse(wxEVT_LEFT_DOWN, p.x, p.y, true);
    Mouse(wxEVT_LEFT_UP, p.x, p.y, false);
    ASSERT_TRUE(m_events.Last(wxEVT_CANVAS_SELECTION));
    EXPECT_EQ(m_events.Last(wxEVT_CANVAS_SELECTION)->selection, wxRect(0, 0, 4, 3));

    // Leaving selection mode drops the selection and reports none.
    m_canvas->SetRectangleSelection(false);
    EXPECT_FALSE(m_canvas->GetSelection());
    EXPECT_FALSE(m_events.Last(wxEVT_CANVAS_SELECTION)->hasSelection);

    // Outside selection mode a drag selects nothing, but the release reports.
    m_events.reports.clear();
    // Without selection mode the drag changes nothing, yet its release still sends exactly one
    // selection event, which carries no selection.
    Drag(ClientOf(1, 1), ClientOf(8, 8));
    EXPECT_FALSE(m_canvas->GetSelection());
    EXPECT_EQ(m_events.Count(wxEVT_CANVAS_SELECTION), 1);
}

TEST_F(ImageCanvasTest, StatusReportsTheClampedPixelAndItsColour)
{
    const wxImage image = PatternImage(40, 30);
    m_canvas->SetImage(&image);
    m_canvas->SetScale(4.0, 4.0);
    // Client (499,250) lies right of the image end at x 330, so the column clamps to 39; the row
    // is (250-190)/4 = 15. Client (0,0) lies before the origin and clamps to pixel (0,0).
    struct Case { wxPoint client; int x, y; } cases[] = {
        {ClientOf(7, 9), 7, 9},
        {wxPoint(499, 250), 39, 15},  // right of the image: last column
        {wxPoint(0, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Mouse(wxEVT_MOTION, c.client.x, c.client.y, false);
        const EventRecorder::Report* status = m_events.Last(wxEVT_CANVAS_STATUS);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->pixelX, c.x);
        EXPECT_EQ(status->pixelY, c.y);
        ASSERT_TRUE(status->colour.IsOk());
        EXPECT_EQ(status->colour.Red(), image.GetRed(c.x, c.y));
        EXPECT_EQ(status->colour.Green(), image.GetGreen(c.x, c.y));
        EXPECT_EQ(status->colour.Blue(), image.GetBlue(c.x, c.y));
    }

    // Without an image the status carries no pixel and no colour.
    m_canvas->SetImage(nullptr);
    Mouse(wxEVT_MOTION, 10, 10, false);
    EXPECT_FALSE(m_events.Last(wxEVT_CANVAS_STATUS)->colour.IsOk());
}

TEST_F(ImageCanvasTest, ADragEndsWhenTheSelectionIsResetOrTheCaptureIsLost)
{
    const wxImage image = PatternImage(40, 30);
    m_canvas->SetImage(&image);
    m_canvas->SetScale(4.0, 4.0);
    m_canvas->SetRectangleSelection(true);

    const wxPoint a = ClientOf(2, 2), b = ClientOf(6, 6);
    Mouse(wxEVT_LEFT_DOWN, a.x, a.y, true);
    Mouse(wxEVT_MOTION, b.x, b.y, true);
    ASSERT_TRUE(m_canvas->IsDragging());
    EXPECT_TRUE(m_canvas->HasCapture());
    // Selection mode is set again while a drag is going on; that ends the drag, releases the mouse
    // capture and drops the selection.
    m_canvas->SetRectangleSelection(true);  // e.g. the document changed
    EXPECT_FALSE(m_canvas->IsDragging());
    EXPECT_FALSE(m_canvas->HasCapture());
    EXPECT_FALSE(m_canvas->GetSelection());
    // Later motion with the button still held selects nothing.
    Mouse(wxEVT_MOTION, a.x, a.y, true);
    EXPECT_FALSE(m_canvas->GetSelection());
    Mouse(wxEVT_LEFT_UP, a.x, a.y, false);

    // Capture lost: the drag ends with the selection it had, which is reported.
    Mouse(wxEVT_LEFT_DOWN, a.x, a.y, true);
    Mouse(wxEVT_MOTION, b.x, b.y, true);
    m_events.reports.clear();
    // The capture is released first, then the capture-lost event is delivered as the window system
    // would deliver it. The drag from (2,2) to (6,6) then ends with its 5x5 selection.
    m_canvas->ReleaseMouse();
    wxMouseCaptureLostEvent lost(m_canvas->GetId());
    lost.SetEventObject(m_canvas);
    m_canvas->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(m_canvas->IsDragging());
    ASSERT_TRUE(m_events.Last(wxEVT_CANVAS_SELECTION));
    EXPECT_EQ(m_events.Last(wxEVT_CANVAS_SELECTION)->selection, wxRect(2, 2, 5, 5));
    // After a lost capture, later motion with the button held leaves the selection where it ended.
    Mouse(wxEVT_MOTION, ClientOf(9, 9).x, ClientOf(9, 9).y, true);
    EXPECT_EQ(*m_canvas->GetSelection(), wxRect(2, 2, 5, 5));
}

// Renders what a paint of the whole client area shows.
wxImage Paint(ImageCanvas* canvas)
{
    // The 24-bit bitmap is cleared to pure green first, so any pixel the canvas does not paint
    // reads as margin. DoPrepareDC applies the scroll position just as a real paint would.
    const wxSize size = canvas->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxGREEN_BRUSH);
        dc.Clear();
        canvas->DoPrepareDC(dc);
        canvas->OnDraw(dc);
    }
    return bitmap.ConvertToImage();
}

// Client pixels are sampled every third column and every seventh row. Inside the zoomed image, the
// colour painted there must be the colour the status event reports for that same client point.
// Outside the image, the green background must be left as it was. Zooms such as 1/3 and 2/3 check
// that rounding in drawing and in hit-testing agree.
TEST_F(ImageCanvasTest, EveryDrawnPixelIsThePixelReportedThere)
{
    const wxImage image = PatternImage(200, 150);
    m_canvas->SetImage(&image);
    struct Case { double zoom; int scrollX, scrollY; } cases[] = {
        {8.0, 13, 7}, {1.0 / 3, 0, 0}, {2.0 / 3, 0, 0}, {1.5, 5, 3}, {0.25, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom);
        m_canvas->SetScale(c.zoom, c.zoom);
        // Scroll positions are in units of 10 pixels, so (13,7) moves the view 130 pixels right
        // and 70 pixels down when the zoomed image is large enough to scroll.
        m_canvas->Scroll(c.scrollX, c.scrollY);
        const wxImage shown = Paint(m_canvas);
        const wxPoint origin = m_canvas->GetImageOrigin();
        const wxSize zoomed = m_canvas->GetZoomedSize();
        for (int y = 0; y < shown.GetHeight(); y += 7) {
            for (int x = 0; x < shown.GetWidth(); x += 3) {
                const bool inImage = x >= origin.x && x < origin.x + zoomed.x &&
                                     y >= origin.y && y < origin.y + zoomed.y;
                if (!inImage) {
                    // PatternImage green is y, which stays below 255 in a 200x150 image, so a
                    // green of 255 can only be the background showing through.
                    ASSERT_EQ(shown.GetGreen(x, y), 255) << "margin at " << x << "," << y;
                    continue;
                }
                Mouse(wxEVT_MOTION, x, y, false);
                const EventRecorder::Report* s = m_events.Last(wxEVT_CANVAS_STATUS);
                ASSERT_TRUE(s && s->colour.IsOk());
                ASSERT_TRUE(shown.GetRed(x, y) == s->colour.Red() &&
                            shown.GetGreen(x, y) == s->colour.Green() &&
                            shown.GetBlue(x, y) == s->colour.Blue())
                    << "client " << x << "," << y << " shows (" << int(shown.GetRed(x, y))
                    << "," << int(shown.GetGreen(x, y)) << ") but reports pixel " << s->pixelX
                    << "," << s->pixelY;
            }
        }
    }
}

TEST_F(ImageCanvasTest, TheSelectionOutlineIsDrawnByThePaint)
{
    // A 50x50 black image at 4x is 200x200. The drag below selects pixels 5..14 by 5..9, which is
    // 10x5 image pixels.
    const wxImage image(50, 50);  // black
    m_canvas->SetImage(&image);
    m_canvas->SetScale(4.0, 4.0);
    m_canvas->SetRectangleSelection(true);
    Drag(ClientOf(5, 5), ClientOf(14, 9));
    ASSERT_TRUE(m_canvas->GetCanvasSelection());
    const wxRect outline = *m_canvas->GetCanvasSelection();
    const wxPoint o = m_canvas->GetImageOrigin();
    const wxImage shown = Paint(m_canvas);

    // A white line under black dashes: the outline shows on a black image,
    // and the inside is left alone.
    int white = 0;
    for (int x = outline.x; x <= outline.GetRight(); ++x)
        white += shown.GetRed(o.x + x, o.y + outline.y) == 255;
    // The top edge mixes white and black dashes, so only a share of its pixels is white; more than
    // a sixth of the outline width being white shows the line was drawn. A point 5 pixels inside
    // the corner must stay the image's black.
    EXPECT_GT(white, outline.width / 6);
    EXPECT_EQ(shown.GetRed(o.x + outline.x + 5, o.y + outline.y + 5), 0);

    // Once the selection is dropped the paint shows no outline.
    m_canvas->SetRectangleSelection(false);
    const wxImage after = Paint(m_canvas);
    // The check stops at x = 200, the zoomed image width, so it never reads beyond the image.
    for (int x = outline.x; x <= outline.GetRight() && x < 200; ++x)
        ASSERT_EQ(after.GetRed(o.x + x, o.y + outline.y), 0);
}

}  // namespace
