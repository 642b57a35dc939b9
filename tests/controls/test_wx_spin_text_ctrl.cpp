// The spin text control: steps from the last known number within its range,
// typed text taken at the next step, the leading number read back, layout of
// the text and its button as one rectangle, showing, enabling and destroying
// the pair together.
#include "controls/wx_spin_text_ctrl.h"

#include <climits>

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "controls/wx_spin_text_ctrl_button.h"
#include "support/gui_test.h"

namespace {

class SpinTextCtrlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "spin text");
        m_panel = new wxPanel(m_frame);
        m_ctrl = new wxSpinTextCtrl;
        ASSERT_TRUE(m_ctrl->Create(m_panel, 300));
        m_panel->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
            ++m_textEvents;
            e.Skip();
        });
        m_panel->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) {
            if (e.GetEventObject() == m_ctrl)
                ++m_spinEventsFromText;
            e.Skip();
        });
    }

    void TearDown() override { m_frame->Destroy(); }

    /// One change of the button's position, as the toolkit reports it.
    void Step(int step)
    {
        wxSpinTextCtrlButton* button = m_ctrl->GetButton();
        button->SetValue(step);
        wxSpinEvent event(wxEVT_SPIN, button->GetId());
        event.SetPosition(step);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(button->GetValue(), 0) << "the button returns to 0 after each step";
    }

    /// The user types: a key reaches the control and the text changes.
    void Type(const wxString& text)
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = '1';
        key.SetEventObject(m_ctrl);
        m_ctrl->GetEventHandler()->ProcessEvent(key);
        m_ctrl->ChangeValue(text);
    }

    std::string Text() const { return m_ctrl->GetValue().utf8_string(); }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    wxSpinTextCtrl* m_ctrl = nullptr;
    int m_textEvents = 0;
    int m_spinEventsFromText = 0;
};

TEST_F(SpinTextCtrlTest, StepsStartFromTheLastKnownNumberAndStopAtTheBounds)
{
    EXPECT_EQ(Text(), "0");
    Step(1);
    EXPECT_EQ(Text(), "1");
    EXPECT_EQ(m_textEvents, 1) << "a step rewrites the text, which the parent sees";
    EXPECT_EQ(m_spinEventsFromText, 0) << "the spin event ends at the control";

    Step(5);  // accelerated
    EXPECT_EQ(Text(), "6");

    m_ctrl->SetRange(0, 10000);
    m_ctrl->SetNumber(10000);
    Step(1);
    EXPECT_EQ(Text(), "10000");
    m_ctrl->SetNumber(0);
    Step(-1);
    EXPECT_EQ(Text(), "0");

    // The full range saturates instead of wrapping.
    m_ctrl->SetRange(INT_MIN, INT_MAX);
    m_ctrl->SetNumber(INT_MAX);
    Step(1);
    EXPECT_EQ(m_ctrl->GetNumber(), INT_MAX);
    m_ctrl->SetNumber(INT_MIN);
    Step(-3);
    EXPECT_EQ(m_ctrl->GetNumber(), INT_MIN);
}

TEST_F(SpinTextCtrlTest, TypedTextIsTakenAtTheNextStepWhenItIsAWholeNumber)
{
    m_ctrl->SetNumber(10);
    Type("250");
    Step(1);
    EXPECT_EQ(Text(), "251");

    // Not a whole number: the step starts from the number before the typing.
    for (const char* typed : {"25x", "", "x", "99999999999", "1.5"}) {
        SCOPED_TRACE(typed);
        m_ctrl->SetNumber(300);
        Type(typed);
        Step(1);
        EXPECT_EQ(Text(), "301");
    }

    m_ctrl->SetNumber(0);
    Type("  -7");  // leading blanks and a sign are part of a number
    Step(-1);
    EXPECT_EQ(Text(), "-8");

    // Text the program writes is not typing: the step starts from the
    // stored number.
    m_ctrl->SetNumber(300);
    m_ctrl->SetValue("500");
    Step(1);
    EXPECT_EQ(Text(), "301");
}

TEST(SpinTextCtrl, AnInitialTextIsShownButNotStored)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "spin text");
    auto* ctrl = new wxSpinTextCtrl;
    ASSERT_TRUE(ctrl->Create(frame, wxID_ANY, "42"));
    EXPECT_EQ(ctrl->GetValue(), "42");
    EXPECT_EQ(ctrl->GetNumber(), 42);
    wxSpinEvent event(wxEVT_SPIN, ctrl->GetButton()->GetId());
    event.SetPosition(1);
    event.SetEventObject(ctrl->GetButton());
    ctrl->GetButton()->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(ctrl->GetValue(), "1");
    frame->Destroy();
}

TEST_F(SpinTextCtrlTest, GetNumberReadsTheLeadingNumberOfTheText)
{
    m_ctrl->SetRange(0, 100);
    struct Case { const char* text; int number; };
    const Case cases[] = {
        {"12abc", 12}, {"abc", 0}, {"", 0}, {"  -5", -5}, {"+3", 3}, {"250", 250},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Type(c.text);
        EXPECT_EQ(m_ctrl->GetNumber(), c.number) << "neither clamped nor the stored number";
    }
}

TEST_F(SpinTextCtrlTest, SetRangeClampsTheTextOnlyWhenTheNumberChanges)
{
    m_ctrl->SetNumber(250);
    m_ctrl->SetRange(0, 100);
    EXPECT_EQ(Text(), "100");
    Step(1);
    EXPECT_EQ(Text(), "100");
    Step(-1);
    EXPECT_EQ(Text(), "99");

    m_ctrl->SetRange(5, 1);  // refused: the range stays 0 to 100
    EXPECT_EQ(Text(), "99");
    m_ctrl->SetNumber(0);
    Step(-1);
    EXPECT_EQ(Text(), "0");

    m_ctrl->SetNumber(40);
    m_textEvents = 0;
    m_ctrl->SetRange(0, 1000);
    EXPECT_EQ(Text(), "40");
    EXPECT_EQ(m_textEvents, 0) << "the text is left alone";
    m_ctrl->ChangeValue("40x");
    m_ctrl->SetRange(0, 500);
    EXPECT_EQ(Text(), "40x");

    // Text beginning with no number counts as 0, which the range may lift.
    m_ctrl->ChangeValue("abc");
    m_ctrl->SetRange(10, 20);
    EXPECT_EQ(Text(), "10");
}

TEST_F(SpinTextCtrlTest, TextAndButtonShareOneRectangle)
{
    wxSpinTextCtrlButton* button = m_ctrl->GetButton();
    const int buttonWidth = button->GetBestSize().x;
    ASSERT_GT(buttonWidth, 0);
    wxTextCtrl plain(m_panel, wxID_ANY, "0");
    // As high as the taller of the two: GTK draws its spin button no lower.
    EXPECT_EQ(m_ctrl->GetBestSize(),
              wxSize(plain.GetBestSize().x + buttonWidth,
                     std::max(plain.GetBestSize().y, button->GetBestSize().y)));

    m_ctrl->SetSize(10, 5, 120 + buttonWidth, 30);
    EXPECT_EQ(m_ctrl->GetSize(), wxSize(120 + buttonWidth, 30));
    EXPECT_EQ(m_ctrl->GetPosition(), wxPoint(10, 5));
    EXPECT_EQ(button->GetPosition(), wxPoint(130, 5));
    EXPECT_EQ(button->GetSize(), wxSize(buttonWidth, 30));

    // A sizer that holds only the text control lays out both.
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_ctrl, 1, wxEXPAND | wxALL, 3);
    m_panel->SetSizer(sizer);
    m_panel->SetSize(300, 60);
    m_panel->Layout();
    const wxRect whole = m_ctrl->GetRect();
    EXPECT_EQ(whole.width, 294);
    EXPECT_EQ(button->GetRect(),
              wxRect(whole.GetRight() + 1 - buttonWidth, whole.y, buttonWidth, whole.height));
}

TEST_F(SpinTextCtrlTest, ShowAndEnableReachTheButton)
{
    wxSpinTextCtrlButton* button = m_ctrl->GetButton();
    EXPECT_TRUE(m_ctrl->Enable(false));
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_TRUE(m_ctrl->Enable(true));
    EXPECT_TRUE(button->IsEnabled());

    EXPECT_TRUE(m_ctrl->Enable(false));
    button->Enable(true);
    EXPECT_FALSE(m_ctrl->Enable(false)) << "no change";
    EXPECT_TRUE(button->IsEnabled()) << "the button is left alone";

    EXPECT_TRUE(m_ctrl->Show(false));
    EXPECT_FALSE(button->IsShown());
    EXPECT_TRUE(m_ctrl->Show(true));
    EXPECT_TRUE(button->IsShown());
}

TEST_F(SpinTextCtrlTest, DestroyingEitherDestroysBoth)
{
    const size_t before = m_panel->GetChildren().size();
    m_ctrl->Destroy();
    EXPECT_EQ(m_panel->GetChildren().size(), before - 2);

    auto* second = new wxSpinTextCtrl;
    ASSERT_TRUE(second->Create(m_panel, wxID_ANY));
    EXPECT_EQ(m_panel->GetChildren().size(), before);
    second->GetButton()->Destroy();
    EXPECT_EQ(m_panel->GetChildren().size(), before - 2);
    m_ctrl = nullptr;
}

}  // namespace
