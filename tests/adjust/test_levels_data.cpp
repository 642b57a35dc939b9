// The levels of one channel: its sliders and fields kept in step with the
// numbers through the controls' proxy validators, the resets and Auto.
#include "adjust/levels_data.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "adjust/input_slider.h"
#include "adjust/levels_math.h"
#include "adjust/output_slider.h"
#include "controls/send_mouse.h"
#include "support/gui_test.h"

namespace {

// Each test gets a frame holding one channel's levels controls over a 160 × 160 picture. The
// fixture owns the LevelsData, while the frame owns the controls.
class LevelsDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 160 x 160 pixels: 100 of every red level, green and blue 0.
        m_image.Create(160, 160, true);
        // Create with clearing on zeroes every byte, so only red is written. i / 100 runs from 0
        // to 255 over the 25,600 pixels, giving 100 pixels per level.
        unsigned char* data = m_image.GetData();
        for (int i = 0; i < 160 * 160; ++i)
            data[3 * i] = static_cast<unsigned char>(i / 100);
        // If a fatal failure happens inside this call during SetUp, gtest skips the test body.
        MakeLevels(kLevelsChannelRed);
    }

    void MakeLevels(int channel)
    {
        if (m_frame) {
            // The old controls go before the levels object they report to.
            lumenade_test::DestroyAndWait(m_frame);
        }
        // Assigning the new LevelsData destroys the previous one, after its controls were
        // destroyed with the old frame above.
        m_levels = std::make_unique<LevelsData>(nullptr, &m_image, channel);
        m_frame = new wxFrame(nullptr, wxID_ANY, "levels");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // The levels object fills four input slots and three output slots, which are laid out in
        // one column.
        wxWindow* input[4] = {};
        wxWindow* output[3] = {};
        m_levels->CreateInputControls(m_frame, input);
        m_levels->CreateOutputControls(m_frame, output);
        for (wxWindow* w : input)
            sizer->Add(w, 0, wxALL, 3);
        for (wxWindow* w : output)
            sizer->Add(w, 0, wxALL, 3);
        m_frame->SetSizerAndFit(sizer);
        m_frame->Show();
        // The numbers are pushed into the controls only after they exist and are shown. The test
        // then waits until the input slider is on screen before any mouse events are sent to it.
        m_levels->TransferToControls();
        ASSERT_TRUE(lumenade_test::PumpUntilOnScreen(m_levels->GetInputSlider()));
    }

    void TearDown() override
    {
        if (m_frame) {
            // A drag that ended without a button release can leave a slider holding the mouse
            // capture, so it is released before the frame and its sliders are destroyed.
            for (wxWindow* slider :
                 {static_cast<wxWindow*>(m_levels->GetInputSlider()),
                  static_cast<wxWindow*>(m_levels->GetOutputSlider())})
                if (slider->HasCapture())
                    slider->ReleaseMouse();
            lumenade_test::DestroyAndWait(m_frame);
        }
    }

    static void Mouse(wxWindow* slider, wxEventType type, int x, bool leftDown)
    {
        // y = 20 lies inside the 26-pixel client height. The tests treat x as the level on these
        // 256-wide sliders: a press and release at 64 leaves the middle at 64.
        lumenade_test::SendMouse(slider, type, wxPoint(x, 20), leftDown);
    }

    /// Drags the marker nearest to from on the slider to to and releases it.
    static void DragMarker(wxWindow* slider, int from, int to)
    {
        Mouse(slider, wxEVT_LEFT_DOWN, from, true);
        Mouse(slider, wxEVT_MOTION, to, true);
        Mouse(slider, wxEVT_LEFT_UP, to, false);
    }

    /// Types text into a field and presses Enter (or leaves the field).
    static void Enter(wxTextCtrl* text, const wxString& value, bool leave = false)
    {
        // ChangeValue sets the text without a text-changed event, so the levels read it only on
        // the Enter or kill-focus event sent below.
        text->ChangeValue(value);
        if (leave) {
            wxFocusEvent event(wxEVT_KILL_FOCUS, text->GetId());
            event.SetEventObject(text);
            text->GetEventHandler()->ProcessEvent(event);
        } else {
            wxCommandEvent event(wxEVT_TEXT_ENTER, text->GetId());
            event.SetEventObject(text);
            text->GetEventHandler()->ProcessEvent(event);
        }
    }

    std::string Text(wxTextCtrl* text) const { return text->GetValue().utf8_string(); }

    wxImage m_image;
    std::unique_ptr<LevelsData> m_levels;
    wxFrame* m_frame = nullptr;
};

TEST_F(LevelsDataTest, FieldsShowTheNumbersAndSlidersHaveTheirSize)
{
    EXPECT_EQ(Text(m_levels->GetInputText(0)), "0");
    // The gamma field starts with three decimals; after a drag it shows two ("1.00", "3.16").
    EXPECT_EQ(Text(m_levels->GetInputText(1)), "1.000");
    EXPECT_EQ(Text(m_levels->GetInputText(2)), "255");
    EXPECT_EQ(Text(m_levels->GetOutputText(0)), "0");
    EXPECT_EQ(Text(m_levels->GetOutputText(1)), "255");
    // Each field holds its widest number without clipping it.
    const std::pair<wxTextCtrl*, const char*> widest[] = {
        {m_levels->GetInputText(0), "255"}, {m_levels->GetInputText(1), "1.000"},
        {m_levels->GetOutputText(1), "255"}};
    // Each field must be at least as wide as the control needs to fit the text extent of its
    // widest value.
    for (const auto& [text, value] : widest)
        EXPECT_GE(text->GetSize().x, text->GetSizeFromTextSize(text->GetTextExtent(value).x).x)
            << value;
    EXPECT_EQ(m_levels->GetInputMiddle(), 127);  // one below the rule until first set
    EXPECT_EQ(m_levels->GetInputSlider()->GetId(), 195);
    EXPECT_EQ(m_levels->GetInputSlider()->GetClientSize(), wxSize(256, 26));
    EXPECT_EQ(m_levels->GetOutputSlider()->GetClientSize(), wxSize(256, 26));
    // Entry 7 counts the 100 pixels whose red is 7.
    EXPECT_EQ(m_levels->GetHistogram()[7], 100);
}

TEST_F(LevelsDataTest, InputPointsStopAtEachOtherAndTheMiddleKeepsTheGamma)
{
    Enter(m_levels->GetInputText(2), "200");
    ASSERT_EQ(m_levels->GetInputWhite(), 200);

    // With white at 200, dragging black to 250 stops it at 200. The gamma stays 1.0 and the middle
    // is recomputed between the two equal points.
    DragMarker(m_levels->GetInputSlider(), 0, 250);  // black past white
    EXPECT_EQ(m_levels->GetInputBlack(), 200);
    EXPECT_DOUBLE_EQ(m_levels->GetGamma(), 1.0);
    EXPECT_EQ(m_levels->GetInputMiddle(), MiddleFromGamma(200, 1.0, 200));
    EXPECT_EQ(Text(m_levels->GetInputText(0)), "200");
    EXPECT_EQ(Text(m_levels->GetInputText(1)), "1.00");

    Enter(m_levels->GetInputText(0), "50");
    // With black at 50, the press at 201 takes white (at 200), and moving it to 10 stops it at
    // black's 50.
    DragMarker(m_levels->GetInputSlider(), 201, 10);  // white below black
    EXPECT_EQ(m_levels->GetInputWhite(), 50);
    EXPECT_EQ(m_levels->GetInputMiddle(), MiddleFromGamma(50, 1.0, 50));
    EXPECT_EQ(Text(m_levels->GetInputText(2)), "50");
}

TEST_F(LevelsDataTest, MiddleMarkerSetsTheGammaWithinTheInputPoints)
{
    // A middle at 64 between black 0 and white 255 gives a gamma of 3.16, shown with two decimals.
    DragMarker(m_levels->GetInputSlider(), 64, 64);  // as near the middle as black: the middle
    EXPECT_DOUBLE_EQ(m_levels->GetGamma(), 3.16);
    EXPECT_EQ(m_levels->GetInputMiddle(), 64);
    EXPECT_EQ(Text(m_levels->GetInputText(1)), "3.16");
    EXPECT_EQ(m_levels->GetInputBlack(), 0);

    Enter(m_levels->GetInputText(0), "100");
    // Dragged left of the black point: it stops there.
    Mouse(m_levels->GetInputSlider(), wxEVT_LEFT_DOWN, 120, true);
    Mouse(m_levels->GetInputSlider(), wxEVT_MOTION, 20, true);
    EXPECT_EQ(m_levels->GetInputMiddle(), 100);
    Mouse(m_levels->GetInputSlider(), wxEVT_LEFT_UP, 20, false);
    EXPECT_DOUBLE_EQ(m_levels->GetGamma(), GammaFromMiddle(100, 100, 255));
}

TEST_F(LevelsDataTest, FieldEntriesAreLimitedAndWrittenBack)
{
    struct Case
    {
        int field;  // 0..2 input, 3..4 output
        const char* typed;
        bool leave;
        const char* shown;
        int stored;
    };
    // The cases run in order and build on each other. Black rises to 40, so a white of 20 is
    // written back as 40. Text that is not a number keeps both the stored value and the typed
    // text.
    const Case cases[] = {
        {2, "300", false, "255", 255},
        {0, "-5", true, "0", 0},
        {0, "abc", false, "abc", 0},  // not a number: nothing changes
        {0, "40", true, "40", 40},
        {2, "20", false, "40", 40},   // below the black point
        {3, "300", false, "255", 255},
        {4, "-1", true, "0", 0},
        {4, "1x", false, "1x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.typed);
        wxTextCtrl* text =
            c.field < 3 ? m_levels->GetInputText(c.field) : m_levels->GetOutputText(c.field - 3);
        Enter(text, c.typed, c.leave);
        EXPECT_EQ(Text(text), c.shown);
        // Index 1 stands for the gamma field, which no case uses.
        const int stored[] = {m_levels->GetInputBlack(), 0, m_levels->GetInputWhite(),
                              m_levels->GetOutputBlack(), m_levels->GetOutputWhite()};
        EXPECT_EQ(stored[c.field], c.stored);
    }
    // Black and white both end at 40, so the middle comes from gamma 1.0 between two equal points.
    EXPECT_EQ(m_levels->GetInputMiddle(), MiddleFromGamma(40, 1.0, 40));

    Enter(m_levels->GetInputText(1), "2");
    EXPECT_DOUBLE_EQ(m_levels->GetGamma(), 2.0);
    // A gamma text that is not a number keeps the previous 2.0.
    Enter(m_levels->GetInputText(1), "two");
    EXPECT_DOUBLE_EQ(m_levels->GetGamma(), 2.0);
}

TEST_F(LevelsDataTest, OutputMarkersMoveFreelyAndMayCross)
{
    // After the first drag both output markers sit at 255. A press there picks white, which moves
    // to 0, leaving black at 255 and white at 0.
    DragMarker(m_levels->GetOutputSlider(), 0, 255);  // black onto white's place
    DragMarker(m_levels->GetOutputSlider(), 255, 0);  // on both: the later one, white
    EXPECT_EQ(m_levels->GetOutputBlack(), 255);
    EXPECT_EQ(m_levels->GetOutputWhite(), 0);
    EXPECT_EQ(Text(m_levels->GetOutputText(0)), "255");
    EXPECT_EQ(Text(m_levels->GetOutputText(1)), "0");
    std::uint8_t table[256];
    m_levels->BuildTable(table);
    // With the output inverted and the input untouched, level 10 maps to 255 - 10 = 245.
    EXPECT_EQ(table[10], 245);
}

TEST_F(LevelsDataTest, AutoClipsTheEndsOfAColourChannelOnly)
{
    // 0.006 of the 25,600 pixels is 153.6, more than one level's 100 pixels but fewer than two
    // levels' 200. The expected points 2 and 253 sit alike at both ends.
    m_levels->Auto(0.006);
    EXPECT_EQ(m_levels->GetInputBlack(), 2);
    EXPECT_EQ(m_levels->GetInputWhite(), 253);
    EXPECT_EQ(m_levels->GetInputMiddle(), MiddleFromGamma(2, 1.0, 253));

    // The levels are rebuilt on the value channel over the same picture, and Auto must then leave
    // the full range from 0 to 255.
    MakeLevels(kLevelsChannelValue);
    m_levels->Auto(0.006);
    EXPECT_EQ(m_levels->GetInputBlack(), 0);
    EXPECT_EQ(m_levels->GetInputWhite(), 255);
}

}  // namespace
