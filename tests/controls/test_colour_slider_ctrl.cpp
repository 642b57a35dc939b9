// The colour slider: marker choice, dragging with the changing event's veto
// and correction, the changed event on release, and its size.
#include "controls/colour_slider_ctrl.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "controls/send_mouse.h"
#include "support/gui_test.h"

namespace {

// A shown frame logs every changing and changed event as index and value, in order. m_onChanging
// lets a test veto or correct changing events before the slider acts on them.
class ColourSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "slider");
        // The frame is shown so the slider can reach the screen in MakeSlider.
        m_frame->Show();
        // Both handlers sit on the frame, so they see only the slider events that travel up to it.
        m_frame->Bind(wxEVT_COLOURSLIDER_CHANGING, [this](ColourSliderEvent& event) {
            m_changing.push_back({event.GetInt(), event.GetValue()});
            if (m_onChanging)
                m_onChanging(event);
        });
        // Every changed event must name the slider as its object and carry its id.
        m_frame->Bind(wxEVT_COLOURSLIDER_CHANGED, [this](ColourSliderEvent& event) {
            m_changed.push_back({event.GetInt(), event.GetValue()});
            EXPECT_EQ(event.GetEventObject(), m_slider);
            EXPECT_EQ(event.GetId(), m_slider->GetId());
        });
    }

    void TearDown() override
    {
        // A drag a test left running would still hold the mouse, so the capture is released before
        // destroying.
        if (m_slider && m_slider->HasCapture())
            m_slider->ReleaseMouse();
        lumenade_test::DestroyAndWait(m_frame);
    }

    // Each marker reads and writes through its int pointer, so a test's ints follow the slider.
    // Each marker's range is 0 to 255.
    void MakeSlider(std::vector<int*> values)
    {
        ColourSliderMarkerArray markers;
        for (int* value : values)
            markers.push_back(ColourSliderMarker{0, 255, value, *wxBLACK});
        m_slider = new ColourSliderCtrl();
        ASSERT_TRUE(m_slider->Create(m_frame, 321, markers, 16));
        ASSERT_TRUE(lumenade_test::PumpUntilOnScreen(m_slider));
    }

    // All events go to y 20, and x maps straight onto a value. For example, Press(15) sets a
    // marker to 15, and x past either end clamps to 0 or 255.
    void Mouse(wxEventType type, int x, bool leftDown)
    {
        lumenade_test::SendMouse(m_slider, type, wxPoint(x, 20), leftDown);
    }
    void Press(int x) { Mouse(wxEVT_LEFT_DOWN, x, true); }
    void Drag(int x) { Mouse(wxEVT_MOTION, x, true); }
    void Release(int x) { Mouse(wxEVT_LEFT_UP, x, false); }

    wxFrame* m_frame = nullptr;
    ColourSliderCtrl* m_slider = nullptr;
    std::vector<std::pair<int, int>> m_changing;  // index, proposed value
    std::vector<std::pair<int, int>> m_changed;   // index, final value
    std::function<void(ColourSliderEvent&)> m_onChanging;
};

// 256 pixels give one column per value from 0 to 255.
TEST_F(ColourSliderTest, ClientAreaSpansTheRangeAboveTheMarkers)
{
    int a = 0, b = 255;
    MakeSlider({&a, &b});
    EXPECT_EQ(m_slider->GetClientSize(), wxSize(256, 26));
    // Sizers give it the same room.
    EXPECT_EQ(m_slider->GetBestSize(), m_slider->GetSize());
}

// 15 is as far from 10 as from 20, so the later marker, index 1, moves. A changing event fires for
// the press and for each drag, and one changed event fires on release.
TEST_F(ColourSliderTest, PressMovesTheNearestMarkerAndDragsItWithinItsRange)
{
    int a = 10, b = 20;
    MakeSlider({&a, &b});
    Press(15);  // equally far from both: the later marker
    EXPECT_TRUE(m_slider->IsDragging());
    EXPECT_EQ(m_slider->GetDragIndex(), 1);
    EXPECT_EQ(b, 15);
    Drag(300);
    EXPECT_EQ(b, 255);
    Drag(-20);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 10);
    Release(-20);
    EXPECT_FALSE(m_slider->IsDragging());
    EXPECT_EQ(m_slider->GetDragIndex(), -1);
    EXPECT_EQ(m_changing, (std::vector<std::pair<int, int>>{{1, 15}, {1, 255}, {1, 0}}));
    EXPECT_EQ(m_changed, (std::vector<std::pair<int, int>>{{1, 0}}));
}

// The press at 40 is halved to 20. The drag to 150 is over 100 and vetoed, and the drag to 80
// becomes 40.
TEST_F(ColourSliderTest, ChangingHandlerMayVetoOrCorrectTheValue)
{
    int a = 0, b = 255;
    MakeSlider({&a, &b});
    m_onChanging = [](ColourSliderEvent& event) {
        if (event.GetValue() > 100)
            event.Veto();
        else
            event.SetValue(event.GetValue() / 2);
    };
    Press(40);
    EXPECT_EQ(a, 20);
    Drag(150);  // vetoed: unchanged
    EXPECT_EQ(a, 20);
    Drag(80);
    EXPECT_EQ(a, 40);
    Release(80);
    EXPECT_EQ(m_changed, (std::vector<std::pair<int, int>>{{0, 40}}));
}

// The press at 200 picks marker 1, whose value 255 is nearer than 0. Every change is vetoed, yet
// the release still reports the unchanged 255.
TEST_F(ColourSliderTest, ReleaseWithoutAcceptedChangeStillReports)
{
    int a = 0, b = 255;
    MakeSlider({&a, &b});
    m_onChanging = [](ColourSliderEvent& event) { event.Veto(); };
    Press(200);
    Release(200);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(m_changed, (std::vector<std::pair<int, int>>{{1, 255}}));
}

// A double click, a right press and a middle press start no drag, so the motion and release that
// follow do nothing and send no events.
TEST_F(ColourSliderTest, OnlyALeftPressStartsADrag)
{
    int a = 0, b = 255;
    MakeSlider({&a, &b});
    Mouse(wxEVT_LEFT_DCLICK, 100, true);
    Mouse(wxEVT_RIGHT_DOWN, 100, false);
    Mouse(wxEVT_MIDDLE_DOWN, 100, false);
    Drag(120);
    Release(120);
    EXPECT_FALSE(m_slider->IsDragging());
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 255);
    EXPECT_TRUE(m_changing.empty());
    EXPECT_TRUE(m_changed.empty());
}

// The press at 30 picks marker 0 and takes the mouse capture.
TEST_F(ColourSliderTest, ClosingDuringADragGivesTheMouseBack)
{
    int a = 0, b = 255;
    MakeSlider({&a, &b});
    Press(30);
    ASSERT_TRUE(m_slider->HasCapture());
    m_slider->Destroy();  // a capture held by a destroyed window would assert
    m_slider = nullptr;
    // Nothing is left to happen: the events already queued find no fault.
    lumenade_test::PumpEvents();
}

// Losing the capture ends the drag like a release, so changed reports marker 0 at 30.
TEST_F(ColourSliderTest, LosingTheMouseEndsTheDrag)
{
    int a = 0, b = 255;
    MakeSlider({&a, &b});
    Press(30);
    // What the toolkit does when another window takes the mouse.
    m_slider->ReleaseMouse();
    // The toolkit's capture-lost event is built and sent through the slider's own handler chain.
    wxMouseCaptureLostEvent lost(m_slider->GetId());
    lost.SetEventObject(m_slider);
    m_slider->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(m_slider->IsDragging());
    EXPECT_EQ(m_changed, (std::vector<std::pair<int, int>>{{0, 30}}));
}

}  // namespace
