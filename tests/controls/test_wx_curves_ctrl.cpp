// The curves control: adding, grabbing, moving and removing points with the
// mouse, the change event, channel selection and sizing.
#include "controls/wx_curves_ctrl.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "controls/send_mouse.h"
#include "support/gui_test.h"

namespace {

// Copies each point out of the channel's list of pointers into plain values, keeping their order,
// so that a whole curve can be compared with one EXPECT_EQ.
std::vector<wxPoint> Points(const CurvesChannel& channel)
{
    std::vector<wxPoint> points;
    for (const auto& point : channel.points)
        points.push_back(*point);
    return points;
}

// Each test gets a frame holding one curves control with id 191 and two channels that cover 0 to
// 255 on both axes, with channel 0 active; m_events counts the change events that reach the frame.
class CurvesCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "curves");
        // The handler is bound on the frame, not the control, so each counted event must travel up
        // from the control; the handler also checks that the event names the control and id 191.
        m_frame->Bind(wxEVT_CURVES_CHANGED, [this](wxCurvesEvent& event) {
            ++m_events;
            EXPECT_EQ(event.GetEventObject(), m_curves);
            EXPECT_EQ(event.GetId(), 191);
        });
        // The id must match the 191 that the handler above expects.
        m_curves = new wxCurvesCtrl(m_frame, 191);
        CurvesChannelArray channels;
        // The tests expect a fresh channel over this area to hold exactly (0, 0) and (255, 255).
        channels.emplace_back(wxRect(0, 0, 256, 256), *wxBLACK, false);
        channels.emplace_back(wxRect(0, 0, 256, 256), *wxRED, false);
        m_curves->SetChannels(channels);
        m_curves->SetActiveChannel(0);
        // With a 256-pixel client area, one curve unit maps to one pixel, so the coordinate test
        // can expect (10, 20) to sit at window (10, h - 21).
        m_curves->SetClientSize(256, 256);
        m_curves->SetSizeHints(-1, -1, -1, -1);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_curves, 0, wxALL, 3);
        m_frame->SetSizerAndFit(sizer);
        m_frame->Show();
        // Setup stops here if the control never appears on screen, before any mouse event is sent
        // to it.
        ASSERT_TRUE(lumenade_test::PumpUntilOnScreen(m_curves));
    }

    void TearDown() override
    {
        // The next test starts only after this frame is really gone.
        lumenade_test::DestroyAndWait(m_frame);
    }

    /// A mouse event at a position in curve units.
    void Mouse(wxEventType type, wxPoint curve, bool leftDown)
    {
        // Tests give positions in curve units; they are converted to window pixels here, so a
        // flipped y axis stays hidden from the tests.
        lumenade_test::SendMouse(m_curves, type, m_curves->CurveToWindow(curve), leftDown);
    }
    void Press(wxPoint p) { Mouse(wxEVT_LEFT_DOWN, p, true); }
    void Drag(wxPoint p) { Mouse(wxEVT_MOTION, p, true); }
    void Release(wxPoint p) { Mouse(wxEVT_LEFT_UP, p, false); }

    // This is valid only while a channel is active, because the index is used directly.
    const CurvesChannel& Active() const
    {
        return m_curves->GetChannels()[static_cast<size_t>(m_curves->GetActiveChannel())];
    }

    wxFrame* m_frame = nullptr;
    wxCurvesCtrl* m_curves = nullptr;
    int m_events = 0;
};

TEST_F(CurvesCtrlTest, CoordinatesPutTheFirstInputAndLowestOutputAtTheBottomLeft)
{
    ASSERT_GE(m_curves->GetClientSize().y, 256);
    const int h = m_curves->GetClientSize().y;
    // The y axis is flipped: curve (0, 0) maps to the bottom row h - 1, and curve y 20 maps to
    // window row h - 1 - 20.
    EXPECT_EQ(m_curves->CurveToWindow(wxPoint(0, 0)), wxPoint(0, h - 1));
    EXPECT_EQ(m_curves->WindowToCurve(wxPoint(10, h - 1 - 20)), wxPoint(10, 20));
    EXPECT_EQ(m_curves->GetArea(), wxRect(0, 0, 256, 256));
    // Fixed at the preferred size, which holds the whole area.
    EXPECT_EQ(m_curves->GetMinSize(), m_curves->GetPreferredSize());
    EXPECT_EQ(m_curves->GetMaxSize(), m_curves->GetPreferredSize());
    EXPECT_GE(m_curves->GetClientSize().x, 256);
}

// A fresh channel has points only at x 0 and 255, so pressing at x 100 adds a point and drags it
// at once; releasing at (120, 60) leaves three points and sends one event.
TEST_F(CurvesCtrlTest, PressAwayFromEveryPointAddsOneThatFollowsThePointer)
{
    Press(wxPoint(100, 30));
    EXPECT_TRUE(m_curves->IsDragging());
    Drag(wxPoint(120, 60));
    EXPECT_EQ(m_events, 0);  // nothing is sent while a point moves
    Release(wxPoint(120, 60));
    EXPECT_FALSE(m_curves->IsDragging());
    EXPECT_EQ(m_events, 1);
    EXPECT_EQ(Points(Active()),
              (std::vector<wxPoint>{wxPoint(0, 0), wxPoint(120, 60), wxPoint(255, 255)}));
    // The lookup table is indexed by input x and gives the output y, so entry 120 is the moved
    // point's 60.
    EXPECT_EQ(Active().MakeLookupTable()[120], 60);
}

// A point is grabbed when the press is within 3 units of it on x, whatever the y: x 3 is 3 away
// from (0, 0) and grabs it, while x 7 is 4 away from x 3 and adds a point.
TEST_F(CurvesCtrlTest, PressWithinThreeUnitsGrabsThePointHoweverFarAboveIt)
{
    Press(wxPoint(3, 200));  // (0, 0) is 3 units away: grabbed and moved at once
    Release(wxPoint(3, 200));
    EXPECT_EQ(Points(Active()), (std::vector<wxPoint>{wxPoint(3, 200), wxPoint(255, 255)}));

    Press(wxPoint(7, 10));  // 4 units away: a new point
    Release(wxPoint(7, 10));
    EXPECT_EQ(Points(Active()),
              (std::vector<wxPoint>{wxPoint(3, 200), wxPoint(7, 10), wxPoint(255, 255)}));
    EXPECT_EQ(m_events, 2);
}

// A dragged point is removed while its x equals a neighbour's x, but it is still held, so moving
// back between the neighbours puts it back.
TEST_F(CurvesCtrlTest, DraggingOntoANeighbourRemovesThePointAndBackBetweenRestoresIt)
{
    Press(wxPoint(100, 100));
    Release(wxPoint(100, 100));
    Press(wxPoint(200, 200));
    Release(wxPoint(200, 200));

    // x 201 is 1 unit from 200, so this grabs (200, 200) even though the press is 50 units lower.
    Press(wxPoint(201, 150));  // grabs (200, 200); neighbours 100 and 255
    Drag(wxPoint(100, 150));   // onto the previous neighbour's x: removed
    EXPECT_EQ(Active().points.size(), 3u);
    Drag(wxPoint(150, 120));   // back between the neighbours
    EXPECT_EQ(Points(Active()), (std::vector<wxPoint>{wxPoint(0, 0), wxPoint(100, 100),
                                                      wxPoint(150, 120), wxPoint(255, 255)}));
    // x 300 is clamped to 255, the next neighbour's x, so the release leaves the point removed;
    // the three events are the two adds and this drag.
    Drag(wxPoint(300, 120));   // clamped to 255: onto the next neighbour
    Release(wxPoint(300, 120));
    EXPECT_EQ(Points(Active()),
              (std::vector<wxPoint>{wxPoint(0, 0), wxPoint(100, 100), wxPoint(255, 255)}));
    EXPECT_EQ(m_events, 3);
}

TEST_F(CurvesCtrlTest, EndPointsAreOrdinaryAndTheLastPointCannotBeRemoved)
{
    Press(wxPoint(255, 255));
    // Moving (255, 255) onto x 0 removes it like any other point, leaving only (0, 0).
    Drag(wxPoint(0, 100));  // onto (0, 0): the end point goes
    Release(wxPoint(0, 100));
    EXPECT_EQ(Points(Active()), (std::vector<wxPoint>{wxPoint(0, 0)}));
    const wxArrayInt flat = Active().MakeLookupTable();
    ASSERT_EQ(flat.size(), 256u);
    // A single point at output 0 makes all 256 entries 0, including the last one.
    EXPECT_EQ(flat[255], 0);

    // x 1 is within 3 units of the remaining (0, 0), so this grabs it rather than adding a point.
    Press(wxPoint(1, 0));     // the only point left
    Drag(wxPoint(255, 90));   // no neighbours: it moves but stays
    Release(wxPoint(255, 90));
    EXPECT_EQ(Points(Active()), (std::vector<wxPoint>{wxPoint(255, 90)}));
    // With one point at (255, 90), every entry of the table is 90, including entry 0.
    EXPECT_EQ(Active().MakeLookupTable()[0], 90);
}

TEST_F(CurvesCtrlTest, PointerIsClampedIntoTheRangeAndCaptureLossEndsTheEdit)
{
    Mouse(wxEVT_ENTER_WINDOW, wxPoint(10, 10), false);
    EXPECT_TRUE(m_curves->IsPointerInside());
    Press(wxPoint(50, 50));
    // The pointer is clamped to (0, 255); at x 0 the new point lands on the (0, 0) neighbour and
    // is removed.
    Drag(wxPoint(-40, 400));  // past the left neighbour: removed
    EXPECT_EQ(m_curves->GetPointerPosition(), wxPoint(0, 255));
    // What the toolkit does when another window takes the mouse.
    m_curves->ReleaseMouse();
    wxMouseCaptureLostEvent lost(m_curves->GetId());
    lost.SetEventObject(m_curves);
    m_curves->GetEventHandler()->ProcessEvent(lost);
    // Losing the capture ends the drag and sends one event, leaving the two end points.
    EXPECT_FALSE(m_curves->IsDragging());
    EXPECT_EQ(m_events, 1);
    EXPECT_EQ(Active().points.size(), 2u);
    Mouse(wxEVT_LEAVE_WINDOW, wxPoint(10, 10), false);
    EXPECT_FALSE(m_curves->IsPointerInside());

    // Closed in the middle of a drag: the capture goes with the control
    // (one held by a destroyed window would assert).
    Press(wxPoint(50, 50));
    // The test ends with the control holding the capture, so TearDown destroys the frame in the
    // middle of a drag.
    ASSERT_TRUE(m_curves->HasCapture());
}

TEST_F(CurvesCtrlTest, DoubleClickAndNoActiveChannelEditNothing)
{
    // A double click does not start a drag, so the motion that follows edits nothing.
    Mouse(wxEVT_LEFT_DCLICK, wxPoint(100, 30), true);
    Drag(wxPoint(100, 40));
    EXPECT_FALSE(m_curves->IsDragging());
    EXPECT_EQ(Active().points.size(), 2u);

    // Setting -1 is accepted and means that no channel is active; presses then change no channel
    // and send no event.
    EXPECT_TRUE(m_curves->SetActiveChannel(-1));
    Press(wxPoint(100, 30));
    Release(wxPoint(100, 30));
    EXPECT_EQ(m_events, 0);
    for (const CurvesChannel& channel : m_curves->GetChannels())
        EXPECT_EQ(channel.points.size(), 2u);
}

TEST_F(CurvesCtrlTest, ChannelSelectionVisibilityAndResets)
{
    // Only indices 0 and 1 are valid, so 2 and -1 are refused, and a refused selection keeps the
    // current channel.
    EXPECT_FALSE(m_curves->SetActiveChannel(2));  // the number of channels
    EXPECT_EQ(m_curves->GetActiveChannel(), 0);
    EXPECT_FALSE(m_curves->SetChannelVisible(2, true));
    EXPECT_FALSE(m_curves->SetChannelVisible(-1, true));
    EXPECT_TRUE(m_curves->SetChannelVisible(1, true));
    EXPECT_TRUE(m_curves->GetChannels()[1].visible);

    ASSERT_TRUE(m_curves->SetActiveChannel(1));
    Press(wxPoint(100, 30));
    Release(wxPoint(100, 30));
    ASSERT_TRUE(m_curves->SetActiveChannel(0));
    Press(wxPoint(100, 30));
    Release(wxPoint(100, 30));
    ASSERT_EQ(m_events, 2);

    // A reset returns the channel to its two end points and sends one event; ResetAllChannels also
    // sends just one event, which makes 4 in total.
    m_curves->ResetActiveChannel();  // channel 0 only
    EXPECT_EQ(m_curves->GetChannels()[0].points.size(), 2u);
    EXPECT_EQ(m_curves->GetChannels()[1].points.size(), 3u);
    m_curves->ResetAllChannels();
    EXPECT_EQ(m_curves->GetChannels()[1].points.size(), 2u);
    EXPECT_EQ(m_events, 4);

    m_curves->SetActiveChannel(-1);
    m_curves->ResetActiveChannel();  // no channel: no event
    EXPECT_EQ(m_events, 4);
    m_curves->Refresh();
    m_curves->Update();  // paints every kind of channel
}

// Each case presses, drags, and then runs its action while the button is still down. The action
// must end the drag, release the capture and send exactly one event. A reset leaves 2 points in
// channel 0, while switching channels keeps the dragged point at (120, 60) for 3.
TEST_F(CurvesCtrlTest, ResetsAndChannelSwitchesDuringADragEndItFirst)
{
    // What the dialog's Reset buttons (Space while one has the focus) and
    // its channel choice (arrow keys) do while the mouse button is held.
    const struct
    {
        const char* name;
        std::function<void(wxCurvesCtrl*)> action;
        size_t pointsLeftInFirst;
    } cases[] = {
        {"reset", [](wxCurvesCtrl* c) { c->ResetActiveChannel(); }, 2},
        {"reset all", [](wxCurvesCtrl* c) { c->ResetAllChannels(); }, 2},
        {"other channel", [](wxCurvesCtrl* c) { c->SetActiveChannel(1); }, 3},
        {"no channel", [](wxCurvesCtrl* c) { c->SetActiveChannel(-1); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from channel 0 active and both channels reset, and the counter is
        // zeroed after that reset's event.
        m_curves->SetActiveChannel(0);
        m_curves->ResetAllChannels();
        m_events = 0;
        Press(wxPoint(100, 30));
        Drag(wxPoint(120, 60));
        c.action(m_curves);
        EXPECT_FALSE(m_curves->IsDragging());
        EXPECT_FALSE(m_curves->HasCapture());
        EXPECT_EQ(m_events, 1);
        // These moves and the release must neither edit a channel nor start a new drag, because no
        // press began them.
        Drag(wxPoint(130, 200));  // the button is still held
        Drag(wxPoint(250, 10));
        Release(wxPoint(250, 10));
        EXPECT_EQ(m_events, 1) << "nothing more was edited";
        EXPECT_EQ(m_curves->GetChannels()[0].points.size(), c.pointsLeftInFirst);
        if (c.pointsLeftInFirst == 3) {
            EXPECT_EQ(Points(m_curves->GetChannels()[0])[1], wxPoint(120, 60));
        }
        EXPECT_EQ(Points(m_curves->GetChannels()[1]),
                  (std::vector<wxPoint>{wxPoint(0, 0), wxPoint(255, 255)}));
    }
}

TEST(CurvesChannel, NarrowRangesAndEmptyChannelLists)
{
    // An area only 1 unit wide gives a channel with no points and an empty lookup table.
    const CurvesChannel narrow(wxRect(5, 0, 1, 256), *wxBLACK, true);
    EXPECT_TRUE(narrow.points.empty());
    EXPECT_TRUE(narrow.MakeLookupTable().empty());

    CurvesChannel channel(wxRect(0, 0, 256, 256), *wxBLACK, true);
    EXPECT_FALSE(channel.InsertPoint(nullptr));
    // A point whose x is already present is refused, and the test then deletes it itself.
    auto* duplicate = new wxPoint(255, 3);
    EXPECT_FALSE(channel.InsertPoint(duplicate));  // x already present
    delete duplicate;
    int y = -1;
    // GetPointY finds a point only by its exact x: 255 is an end point, 7 is not.
    EXPECT_TRUE(channel.GetPointY(255, y));
    EXPECT_EQ(y, 255);
    EXPECT_FALSE(channel.GetPointY(7, y));

    // Copies own their points.
    CurvesChannel copy = channel;
    // Changing the copy's first point leaves the original at 0, because each copy holds its own
    // points.
    copy.points.front()->y = 77;
    EXPECT_EQ(channel.points.front()->y, 0);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "empty");
    auto* curves = new wxCurvesCtrl(frame, wxID_ANY);
    curves->SetChannels({});
    // With no channels the area falls back to 1 by 1.
    EXPECT_EQ(curves->GetArea(), wxRect(0, 0, 1, 1));
    curves->ResetAllChannels();  // sends even without channels
    lumenade_test::DestroyAndWait(frame);
}

}  // namespace
