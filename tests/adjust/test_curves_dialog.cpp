// The curves dialog: the preview through colour and master curves, the
// real-time switch, OK, the channel controls and the resets.
#include "adjust/curves_dialog.h"

#include <cstring>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/radiobut.h>

#include "adjust/curves_edit.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"

namespace {

using lumenade_test::SetCurve;

// Each test gets a fresh dialog over a three-pixel source and a working copy. The dialog holds
// pointers to both images, so they must outlive it. This holds because TearDown destroys the
// dialog before the fixture's members are destroyed.
class CurvesDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pixels: (100, 100, 100), (150, 20, 250), (0, 255, 7).
        m_source.Create(3, 1, false);
        // Pixel 1 has blue 250 and green 20, so an inverted blue or green curve gives the easily
        // checked values 5 and 235.
        m_source.SetRGB(0, 0, 100, 100, 100);
        m_source.SetRGB(1, 0, 150, 20, 250);
        m_source.SetRGB(2, 0, 0, 255, 7);
        // The working image is a separate copy, so everything the dialog writes shows up in
        // m_working alone and can be compared against the untouched source.
        m_working = m_source.Copy();
        // The parent and the third argument are null. The dialog is never shown modally in these
        // tests; its events come from the helper clicks below.
        m_dialog = new CurvesDialog(nullptr, wxID_ANY, nullptr, &m_source, &m_working, "Curves");
    }

    void TearDown() override
    {
        // Destroys the dialog and waits until it is gone, before the two images it points at go
        // away with the fixture.
        lumenade_test::DestroyAndWait(m_dialog);
    }

    // Finds the control by its id and clicks it through the helper; the ids are the ones listed in
    // the first test.
    void Click(int id) { lumenade_test::ClickButton(m_dialog->FindWindow(id)); }

    void Check(int id, bool checked)
    {
        // A failed ASSERT here returns only from this helper, but gtest still marks the test
        // failed.
        auto* box = dynamic_cast<wxCheckBox*>(m_dialog->FindWindow(id));
        ASSERT_NE(box, nullptr);
        lumenade_test::ClickCheckBox(box, checked);
    }

    void Select(int id)
    {
        auto* radio = dynamic_cast<wxRadioButton*>(m_dialog->FindWindow(id));
        ASSERT_NE(radio, nullptr);
        lumenade_test::ClickRadio(radio);
    }

    bool WorkingEqualsSource() const
    {
        // Nine bytes: three pixels of three RGB bytes each, the whole picture.
        return std::memcmp(m_working.GetData(), m_source.GetData(), 9) == 0;
    }

    wxImage m_source;
    wxImage m_working;
    CurvesDialog* m_dialog = nullptr;
};

TEST_F(CurvesDialogTest, HasItsControlsAndStartsNeutral)
{
    // Each expected control id with its label. The ids run from 183 to 194, and the missing 191
    // belongs to the curves control checked below.
    const struct
    {
        int id;
        const char* label;
    } controls[] = {{183, "Value"},         {184, "Red"},         {185, "Green"},
                    {186, "Blue"},          {187, "Display Value"}, {188, "Display Red"},
                    {189, "Display Green"}, {190, "Display Blue"}, {192, "Reset"},
                    {193, "Preview changes in real-time"}, {194, "Reset All"},
                    {wxID_HELP, "Help"},    {wxID_CANCEL, "Cancel"}, {wxID_OK, "OK"}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.label);
        wxWindow* window = m_dialog->FindWindow(c.id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetLabel(), c.label);
    }
    // The starting state: the Value channel is selected, its display box is clear and the
    // real-time preview is on.
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(m_dialog->FindWindow(183))->GetValue());
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(m_dialog->FindWindow(187))->GetValue());
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(m_dialog->FindWindow(193))->GetValue());
    // The curve control has id 191 and four channels, with index 0 active. Index 2 is drawn in (0,
    // 191, 0).
    EXPECT_EQ(m_dialog->GetCurvesCtrl()->GetId(), 191);
    EXPECT_EQ(m_dialog->GetCurvesCtrl()->GetActiveChannel(), 0);
    ASSERT_EQ(m_dialog->GetCurvesCtrl()->GetChannels().size(), 4u);
    EXPECT_EQ(m_dialog->GetCurvesCtrl()->GetChannels()[2].colour, wxColour(0, 191, 0));

    // OK at once: every curve is the identity.
    Click(wxID_OK);
    EXPECT_TRUE(WorkingEqualsSource());
}

TEST_F(CurvesDialogTest, ColourCurveFirstThenTheMasterCurve)
{
    // With the red curve alone, pixel 0's red of 100 maps to 150 at the curve's middle point.
    SetCurve(m_dialog, 1, {{0, 0}, {100, 150}, {255, 255}});
    EXPECT_EQ(m_working.GetRed(0, 0), 150);
    // The master curve is applied after the colour curve. Its point (150, 200) takes the already
    // adjusted 150 to 200.
    SetCurve(m_dialog, 0, {{0, 0}, {150, 200}, {255, 255}});
    EXPECT_EQ(m_working.GetRed(0, 0), 200);    // 100 -> 150 -> 200
    EXPECT_EQ(m_working.GetGreen(0, 0), 133);  // 100 through the master only
    EXPECT_EQ(m_source.GetRed(0, 0), 100);     // the source is never written
}

TEST_F(CurvesDialogTest, WithoutRealTimePreviewEditsWaitForOK)
{
    // With the real-time preview on, the inverted blue curve is written at once: pixel 1's blue
    // 250 becomes 255 - 250 = 5.
    SetCurve(m_dialog, 3, {{0, 255}, {255, 0}});
    EXPECT_EQ(m_working.GetBlue(1, 0), 5);
    Check(193, false);  // back to the unadjusted image
    EXPECT_TRUE(WorkingEqualsSource());
    // A green edit made while the preview is off leaves the working image equal to the source.
    SetCurve(m_dialog, 2, {{0, 255}, {255, 0}});
    EXPECT_TRUE(WorkingEqualsSource());
    Check(193, true);   // both curves now
    // Turning the preview back on applies both stored curves: pixel 1's green 20 becomes 255 - 20
    // = 235, beside the blue 5.
    EXPECT_EQ(m_working.GetBlue(1, 0), 5);
    EXPECT_EQ(m_working.GetGreen(1, 0), 235);

    Check(193, false);
    EXPECT_TRUE(WorkingEqualsSource());
    Click(wxID_OK);     // applied once before closing
    EXPECT_EQ(m_working.GetBlue(1, 0), 5);
    EXPECT_EQ(m_working.GetGreen(1, 0), 235);
}

TEST_F(CurvesDialogTest, ChannelButtonsSelectShowAndReset)
{
    // Selecting the Red radio makes channel 1 active. Ticking Display Value makes channel 0
    // visible beside it.
    Select(184);
    EXPECT_EQ(m_dialog->GetCurvesCtrl()->GetActiveChannel(), 1);
    Check(187, true);
    EXPECT_TRUE(m_dialog->GetCurvesCtrl()->GetChannels()[0].visible);

    // With the master inverted and red passing through (100, 150), red 100 becomes 150 and then
    // 255 - 150 = 105.
    SetCurve(m_dialog, 0, {{0, 255}, {255, 0}});
    SetCurve(m_dialog, 1, {{0, 0}, {100, 150}, {255, 255}});
    EXPECT_EQ(m_working.GetRed(0, 0), 105);  // 255 - 150
    // Reset returns only the active channel to a two-point curve. The master stays inverted, so
    // red becomes 255 - 100 = 155.
    Click(192);  // the selected channel, Red, only
    EXPECT_EQ(m_dialog->GetCurvesCtrl()->GetChannels()[1].points.size(), 2u);
    EXPECT_EQ(m_working.GetRed(0, 0), 155);
    // Reset All clears the master too, which brings every byte back to the source.
    Click(194);
    EXPECT_TRUE(WorkingEqualsSource());
}

}  // namespace

namespace {

// After ShowModal the owner may release the working image: once hidden the
// dialog writes nothing, whatever events still arrive.
TEST_F(CurvesDialogTest, WritesNothingOnceHidden)
{
    // Waits until the dialog is on screen and then hides it, so the events below reach a dialog
    // that has been shown and then hidden.
    m_dialog->Show();
    ASSERT_TRUE(lumenade_test::PumpUntilOnScreen(m_dialog));
    m_dialog->Show(false);
    // On a visible dialog, a curve edit, toggling the preview and OK would each write the working
    // image. Here, none of them may change a byte.
    SetCurve(m_dialog, 1, {{0, 255}, {255, 0}});
    Check(193, false);
    Check(193, true);
    Click(wxID_OK);
    EXPECT_TRUE(WorkingEqualsSource());
}

}  // namespace
