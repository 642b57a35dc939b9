// The levels dialog: its channel panels, the preview through all four
// channels, Auto, Reset All and a channel's Reset.
#include "adjust/levels_dialog.h"

#include <cstring>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "adjust/levels_data.h"
#include "controls/lm_panel_choice.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"

namespace {

// Each test gets a fresh dialog over a 256 by 2 source and a target that starts as its pixel copy;
// the dialog writes its preview into the target, and the tests check that the source stays as it
// was.
class LevelsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Red 0..255 along x, green 100, blue 200; two rows.
        m_source.Create(256, 2, false);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 256; ++x)
                m_source.SetRGB(x, y, static_cast<unsigned char>(x), 100, 200);
        m_target = m_source.Copy();
        m_dialog = new LevelsDialog(nullptr, wxID_ANY, nullptr, &m_source, &m_target, "Levels");
    }

    void TearDown() override
    {
        // The dialog holds pointers to both images, and TearDown runs before the fixture's images
        // are destroyed.
        lumenade_test::DestroyAndWait(m_dialog);
    }

    // Fields 0 to 2 are a channel's input texts and 3 to 4 its output texts, so Enter(0, 4, "0")
    // sets output field 1 of channel 0; ChangeValue sends no text-changed event, so only the Enter
    // event below makes the dialog react.
    void Enter(int channel, int field, const wxString& value)
    {
        wxTextCtrl* text = field < 3 ? m_dialog->GetLevels(channel)->GetInputText(field)
                                     : m_dialog->GetLevels(channel)->GetOutputText(field - 3);
        text->ChangeValue(value);
        wxCommandEvent event(wxEVT_TEXT_ENTER, text->GetId());
        event.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(event);
    }

    void Click(wxWindow* button) { lumenade_test::ClickButton(button); }

    bool TargetEqualsSource() const
    {
        // Compares every byte: 256 columns times 2 rows times 3 RGB bytes.
        return std::memcmp(m_target.GetData(), m_source.GetData(), 256 * 2 * 3) == 0;
    }

    wxImage m_source;
    wxImage m_target;
    LevelsDialog* m_dialog = nullptr;
};

TEST_F(LevelsDialogTest, StartsWithTheValuePanelAndNeutralChannels)
{
    lmPanelChoice* choice = m_dialog->GetChoice();
    ASSERT_EQ(choice->GetCount(), 4u);
    EXPECT_EQ(choice->GetString(0), "Value");
    EXPECT_EQ(choice->GetString(3), "Blue");
    EXPECT_EQ(choice->GetSelection(), 0);
    EXPECT_TRUE(choice->GetPanels()[0]->IsShown());
    EXPECT_FALSE(choice->GetPanels()[1]->IsShown());
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(m_dialog->GetLevels(c)->GetChannel(), c);
        EXPECT_EQ(m_dialog->GetLevels(c)->GetInputText(1)->GetValue(), "1.000");
        EXPECT_EQ(m_dialog->GetLevels(c)->GetOutputText(1)->GetValue(), "255");
    }
    // 199 and 198 are the buttons the later tests click as Auto and Reset All.
    for (int id : {199, 198, int(wxID_HELP), int(wxID_CANCEL), int(wxID_OK)})
        EXPECT_NE(m_dialog->FindWindow(id), nullptr) << id;
    // The constructor writes nothing.
    EXPECT_TRUE(TargetEqualsSource());
    // Neutral levels leave every pixel as it is, so even a forced preview keeps the target equal
    // to the source.
    m_dialog->UpdatePreview();
    EXPECT_TRUE(TargetEqualsSource());
}

TEST_F(LevelsDialogTest, PreviewAppliesTheColourChannelThenTheValueChannel)
{
    Enter(1, 2, "200");  // red input white 200
    // Red white point 200 stretches 0..200 over 0..255: 100 × 255 / 200 = 127.5 gives 128, and 200
    // and above reach 255.
    EXPECT_EQ(m_target.GetRed(100, 0), 128);
    EXPECT_EQ(m_target.GetRed(200, 1), 255);
    EXPECT_EQ(m_target.GetRed(230, 0), 255);
    EXPECT_EQ(m_target.GetGreen(100, 0), 100);
    EXPECT_EQ(m_target.GetBlue(100, 0), 200);

    // The Value panel need not be shown: every channel applies.
    Enter(0, 3, "255");
    // Output black 255 and white 0 invert the Value channel, which applies after the colour
    // channel: red 100 to 128 to 127, green 100 to 155, blue 200 to 55.
    Enter(0, 4, "0");
    EXPECT_EQ(m_target.GetRed(100, 0), 127);  // 255 - 128
    EXPECT_EQ(m_target.GetGreen(100, 0), 155);
    EXPECT_EQ(m_target.GetBlue(5, 1), 55);
    EXPECT_EQ(m_source.GetRed(100, 0), 100);  // the source is never written
}

TEST_F(LevelsDialogTest, AutoThenResetAllGivesBackTheSource)
{
    Enter(0, 0, "30");  // Auto sets the Value channel neutral
    Click(m_dialog->FindWindow(199));
    EXPECT_EQ(m_dialog->GetLevels(0)->GetInputBlack(), 0);
    EXPECT_EQ(m_dialog->GetLevels(0)->GetInputText(0)->GetValue(), "0");
    // Red has 2 pixels a level: about 0.6 % of 512 pixels at each end.
    EXPECT_EQ(m_dialog->GetLevels(1)->GetInputBlack(), 2);
    // The Red histogram is even, 2 pixels at each level, so both points sit 2 levels in from the
    // ends.
    EXPECT_EQ(m_dialog->GetLevels(1)->GetInputWhite(), 253);
    EXPECT_EQ(m_dialog->GetLevels(1)->GetInputText(2)->GetValue(), "253");
    EXPECT_FALSE(TargetEqualsSource());

    Click(m_dialog->FindWindow(198));
    EXPECT_TRUE(TargetEqualsSource());
    EXPECT_EQ(m_dialog->GetLevels(1)->GetInputText(2)->GetValue(), "255");
}

TEST_F(LevelsDialogTest, ChannelResetButtonResetsItsOwnChannel)
{
    // Red and Blue are both changed, so the Reset can be seen to touch only Blue.
    Enter(1, 2, "200");
    Enter(3, 0, "100");
    wxWindow* bluePanel = m_dialog->GetChoice()->GetPanels()[3];
    // 197 is looked up inside the Blue panel, so the Reset found is that channel's own.
    wxWindow* reset = bluePanel->FindWindow(197);
    ASSERT_NE(reset, nullptr);
    Click(reset);
    EXPECT_EQ(m_dialog->GetLevels(3)->GetInputBlack(), 0);
    EXPECT_EQ(m_dialog->GetLevels(3)->GetInputText(0)->GetValue(), "0");
    EXPECT_EQ(m_dialog->GetLevels(3)->GetInputText(1)->GetValue(), "1.000");
    EXPECT_EQ(m_dialog->GetLevels(1)->GetInputWhite(), 200);
    EXPECT_EQ(m_target.GetBlue(0, 0), 200);  // preview followed
    // Red keeps white 200 after Blue's Reset, so 100 still maps to 128.
    EXPECT_EQ(m_target.GetRed(100, 0), 128);
}

}  // namespace

namespace {

// After ShowModal the owner may release the target image: a field that loses
// the focus when the dialog goes writes nothing.
TEST_F(LevelsDialogTest, WritesNothingOnceHidden)
{
    m_dialog->Show();
    ASSERT_TRUE(lumenade_test::PumpUntilOnScreen(m_dialog));
    m_dialog->Show(false);
    // Both an entered field and Auto reach their handlers while the dialog is hidden, and neither
    // touches the target.
    Enter(1, 2, "200");
    Click(m_dialog->FindWindow(199));
    EXPECT_TRUE(TargetEqualsSource());
}

}  // namespace
