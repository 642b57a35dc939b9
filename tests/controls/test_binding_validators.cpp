// The radio-button, enabling, panel, null and path validators in a dialog's
// validate-and-transfer cycle.
#include "controls/lms_path_validator.h"
#include "controls/wx_enabling_validator.h"
#include "controls/wx_null_validator.h"
#include "controls/wx_panel_validator.h"
#include "controls/wx_proxy_validator.h"
#include "controls/wx_radio_button_validator.h"

#include <array>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "controls/qv_double_validator.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"

namespace {

// Each test builds its controls on a fresh dialog that is never shown, and drives the
// validate-and-transfer cycle by hand. Destroying the dialog also destroys every control a test
// placed on it, together with their validators.
class BindingValidatorTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dialog = new wxDialog(nullptr, wxID_ANY, "validators"); }
    void TearDown() override
    {
        // The dialog owns all the child controls, so this one call is the whole cleanup; tests
        // free nothing themselves.
        lumenade_test::DestroyAndWait(m_dialog);
    }

    /// What OK does: validate every child, then transfer from them.
    bool PressOk() { return m_dialog->Validate() && m_dialog->TransferDataFromWindow(); }

    // Stays null outside a test; SetUp assigns it before every test body runs.
    wxDialog* m_dialog = nullptr;
};

using lumenade_test::ClickButton;
using lumenade_test::ClickCheckBox;
using lumenade_test::ClickRadio;

/// Three radio buttons of one group on the int, standing for 0, 1 and 2.
std::array<wxRadioButton*, 3> ModeGroup(wxWindow* parent, int* mode)
{
    // Every button gets the same int but its own button value, so the group as a whole stores a
    // single number.
    std::array<wxRadioButton*, 3> buttons;
    for (int i = 0; i < 3; ++i) {
        // Only the first button carries wxRB_GROUP, which makes all three one group: turning one
        // on turns the others off.
        buttons[i] = new wxRadioButton(parent, wxID_ANY, wxString::Format("mode %d", i),
                                       wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0,
                                       wxRadioButtonValidator(mode, i));
    }
    return buttons;
}

// ---------------------------------------------------------------------------
// Radio buttons
// ---------------------------------------------------------------------------

TEST_F(BindingValidatorTest, RadioGroupShowsTheSettingAndStoresTheChosenButton)
{
    // With mode 1 the transfer must turn on only buttons[1], since that is the button whose value
    // is 1.
    int mode = 1;
    const auto buttons = ModeGroup(m_dialog, &mode);
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    EXPECT_FALSE(buttons[0]->GetValue());
    EXPECT_TRUE(buttons[1]->GetValue());
    EXPECT_FALSE(buttons[2]->GetValue());

    // ClickRadio changes only the control; the bound int keeps its old value until the validators
    // transfer from the window.
    ClickRadio(buttons[2]);
    EXPECT_EQ(mode, 1) << "the setting changes only on OK";
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(mode, 2);

    // A later cycle starts afresh from the stored value.
    mode = 0;
    // A second cycle must read mode again rather than remember the earlier click.
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    EXPECT_TRUE(buttons[0]->GetValue());
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(mode, 0);
}

// 7 matches none of the button values 0, 1 and 2, so no button stands for it.
TEST_F(BindingValidatorTest, ASettingNoButtonStandsForSurvivesOkUntilTheUserChooses)
{
    // A GTK group always has one button on; that button must not overwrite
    // a setting the user never touched.
    int mode = 7;
    const auto buttons = ModeGroup(m_dialog, &mode);
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(mode, 7);

    // Choosing the button that happens to be on already counts as a choice.
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    // Whichever button the toolkit reports as on is used; buttons[0] is the fallback if none
    // reports on.
    wxRadioButton* on = buttons[0];
    for (wxRadioButton* b : buttons) {
        if (b->GetValue())
            on = b;
    }
    // Clicking the button that is already on still counts as a choice, so OK must now store that
    // button's value in place of 7.
    ClickRadio(on);
    ASSERT_TRUE(PressOk());
    // GetButtonValue gives back the i the validator was built with in ModeGroup.
    EXPECT_EQ(mode, static_cast<wxRadioButtonValidator*>(on->GetValidator())->GetButtonValue());
}

// On a text control the radio validator cannot transfer in either direction. Validate still
// passes, so the failure shows up in the transfers, not in validation.
TEST_F(BindingValidatorTest, RadioValidatorOnAnotherWindowFailsBothTransfers)
{
    int mode = 0;
    auto* text = new wxTextCtrl(m_dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                wxRadioButtonValidator(&mode, 0));
    EXPECT_FALSE(text->GetValidator()->TransferToWindow());
    EXPECT_FALSE(text->GetValidator()->TransferFromWindow());
    EXPECT_TRUE(text->GetValidator()->Validate(m_dialog));
}

// ---------------------------------------------------------------------------
// Enabling check box
// ---------------------------------------------------------------------------

TEST_F(BindingValidatorTest, EnablingBoxDrivesItsPartnerAndStoresOnlyOnOk)
{
    // The validator starts with no partner; SetPartner below attaches the field afterwards.
    bool useGain = false;
    auto* box = new wxCheckBox(m_dialog, wxID_ANY, "Gain", wxDefaultPosition, wxDefaultSize, 0,
                               wxEnablingValidator(&useGain, nullptr));
    auto* field = new wxTextCtrl(m_dialog, wxID_ANY, "175");
    // SetPartner reports true once the box and the field are linked.
    EXPECT_TRUE(wxEnablingValidator::SetPartner(box, field));

    int clicksSeen = 0;
    // This handler on the parent counts only the checkbox events that travel up from the box, so
    // it shows whether the validator lets the click pass on.
    m_dialog->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) { ++clicksSeen; });

    // Transferring false unchecks the box and disables the partner in the same step.
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    EXPECT_FALSE(box->GetValue());
    EXPECT_FALSE(field->IsEnabled());

    // The partner follows each click at once, while useGain changes only when OK is pressed.
    ClickCheckBox(box, true);
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_EQ(clicksSeen, 1) << "the click still reaches the parent";
    EXPECT_FALSE(useGain);
    ClickCheckBox(box, false);
    EXPECT_FALSE(field->IsEnabled());
    ClickCheckBox(box, true);

    ASSERT_TRUE(PressOk());
    EXPECT_TRUE(useGain);
    // Data transferred to the window set the partner as well.
    useGain = false;
    // After useGain is reset, transferring to the window unchecks the box and disables the field
    // again.
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    EXPECT_FALSE(field->IsEnabled());
}

// Without a partner the enabling validator still moves the bool in both directions like a checkbox
// validator.
TEST_F(BindingValidatorTest, EnablingBoxWithoutPartnerIsAPlainCheckBoxValidator)
{
    bool flag = true;
    auto* box = new wxCheckBox(m_dialog, wxID_ANY, "Flag", wxDefaultPosition, wxDefaultSize, 0,
                               wxEnablingValidator(&flag, nullptr));
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    EXPECT_TRUE(box->GetValue());
    ClickCheckBox(box, false);
    ASSERT_TRUE(PressOk());
    EXPECT_FALSE(flag);

    // A box with another kind of validator gets no partner and keeps working.
    bool other = false;
    // The box carries a wxGenericValidator, yet SetPartner still returns true and a click enables
    // the field, while OK stores through the generic validator.
    auto* plain = new wxCheckBox(m_dialog, wxID_ANY, "Plain", wxDefaultPosition, wxDefaultSize,
                                 0, wxGenericValidator(&other));
    auto* field = new wxTextCtrl(m_dialog, wxID_ANY, "");
    EXPECT_TRUE(wxEnablingValidator::SetPartner(plain, field));
    ClickCheckBox(plain, true);
    EXPECT_TRUE(field->IsEnabled());
    ASSERT_TRUE(PressOk());
    EXPECT_TRUE(other);
}

// ---------------------------------------------------------------------------
// Panel and null validators
// ---------------------------------------------------------------------------

TEST_F(BindingValidatorTest, PanelValidatorHandsTheCycleToThePanelsChildren)
{
    // 0.5 must show as "0.500", in the format the double validator writes.
    double factor = 0.5;
    auto* panel = new wxPanel(m_dialog, wxID_ANY);
    // The panel's own validator is called directly below, so the cycle reaches the field only
    // through the panel.
    panel->SetValidator(wxPanelValidator());
    auto* field = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                 qvDoubleValidator(&factor, 0, 10, false, true, true, true));
    wxValidator* own = panel->GetValidator();
    ASSERT_TRUE(own->TransferToWindow());
    EXPECT_EQ(field->GetValue(), "0.500");

    // ChangeValue sets the text without sending an event. 11 lies outside the 0 to 10 range, so it
    // fails both the panel's Validate and the dialog's.
    field->ChangeValue("11");
    EXPECT_FALSE(own->Validate(m_dialog));
    EXPECT_FALSE(m_dialog->Validate()) << "a failing field inside the panel blocks OK";
    field->ChangeValue("2.5");
    EXPECT_TRUE(own->Validate(m_dialog));
    // factor is reset to 0 so that reading 2.5 afterwards can only come from the panel's
    // TransferFromWindow.
    factor = 0;
    ASSERT_TRUE(own->TransferFromWindow());
    EXPECT_DOUBLE_EQ(factor, 2.5);
}

TEST_F(BindingValidatorTest, NullProxyPassesEventsOnAndTransfersNothing)
{
    int clicks = 0;
    // The target lives on the stack and its handler calls Skip, so the click goes on to the normal
    // handlers after being counted.
    wxEvtHandler target;
    target.Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        ++clicks;
        e.Skip();
    });
    // One proxy forwards to the target and the other has a null target; both wrap a null
    // validator.
    auto* button = new wxButton(m_dialog, wxID_ANY, "Proxy", wxDefaultPosition, wxDefaultSize,
                                0, wxProxyValidator<wxNullValidator>(&target, wxNullValidator()));
    auto* plain = new wxButton(m_dialog, wxID_ANY, "Plain", wxDefaultPosition, wxDefaultSize, 0,
                               wxProxyValidator<wxNullValidator>(nullptr, wxNullValidator()));
    // The null validator returns true from Validate and from both transfers, whether or not the
    // proxy has a target.
    for (wxButton* b : {button, plain}) {
        ClickButton(b);
        EXPECT_TRUE(b->GetValidator()->Validate(m_dialog));
        EXPECT_TRUE(b->GetValidator()->TransferToWindow());
        EXPECT_TRUE(b->GetValidator()->TransferFromWindow());
    }
    // Only the proxy with a target forwards anything, so the count is 1 after clicking both
    // buttons.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(PressOk());
    // The dialog itself is destroyed only in TearDown, after this function's stack, target
    // included, is gone.
    button->Destroy();  // before the target goes
}

// ---------------------------------------------------------------------------
// Path validator
// ---------------------------------------------------------------------------

TEST_F(BindingValidatorTest, PathValidatorTrimsTrailingSeparatorsKeepingTheRoot)
{
    struct Case
    {
        const char* typed;
        const char* stored;
    };
    // Trailing separators are removed but a lone root survives. "//server/share//" keeps its two
    // leading slashes and loses the trailing two, "//" shrinks to "/", and empty, relative and
    // quoted texts stay as typed.
    const Case cases[] = {
        {"/home/me/images/", "/home/me/images"},
        {"//server/share//", "//server/share"},
        {"/", "/"},
        {"//", "/"},
        {"", ""},
        {"images", "images"},
        {"/with space/ and \"quote\"/", "/with space/ and \"quote\""},
    };
    // "unset" must appear in the field after the first transfer, which shows the validator writes
    // the bound string into the window.
    wxString path = "unset";
    auto* field = new wxTextCtrl(m_dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                 lmsPathValidator(&path));
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    EXPECT_EQ(field->GetValue(), "unset");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->ChangeValue(wxString::FromUTF8(c.typed));
        // Each OK both stores the trimmed path and writes it back into the field, which the two
        // checks below compare.
        ASSERT_TRUE(PressOk());
        EXPECT_EQ(field->GetValue(), wxString::FromUTF8(c.stored));
        EXPECT_EQ(path, wxString::FromUTF8(c.stored));
    }
}

}  // namespace
