// The Retinex settings dialog: what it shows, what OK accepts, Default, Load,
// Save, the scales dialog and the main frame's command.
#include "settings/retinex_settings_dialog.h"

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "settings/ret_scale_settings_dialog.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/main_window_frame.h"
#include "support/app_fixture.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"
#include "support/keyboard.h"
#include "support/window_focus.h"
#include "support/test_env.h"
#include "tools/retinex_settings_file.h"

namespace {

/// The controls of a Retinex settings dialog, found by label.
struct RetinexControls
{
    // Radio buttons and the Scales button are found by ID and the check boxes by label; each of
    // the four number fields is taken as the first text control created after its check box.
    explicit RetinexControls(wxDialog* dialog)
    {
        scenic = Radio(dialog, RetinexSettingsDialog::ID_SCENIC_MODE);
        highContrast = Radio(dialog, RetinexSettingsDialog::ID_HIGH_CONTRAST_MODE);
        portrait = Radio(dialog, RetinexSettingsDialog::ID_PORTRAIT_MODE);
        scales = dynamic_cast<wxButton*>(dialog->FindWindow(RetinexSettingsDialog::ID_SCALES));
        // The number fields follow their check boxes in creation order.
        wxTextCtrl** field = nullptr;
        for (wxWindow* child : dialog->GetChildren()) {
            if (auto* box = dynamic_cast<wxCheckBox*>(child)) {
                boxes[box->GetLabel()] = box;
                // field points at the member to fill next; a box with any other label sets it to
                // nullptr, so the text after it is taken by no member.
                field = box->GetLabel() == "Contrast"     ? &gain
                        : box->GetLabel() == "Brightness" ? &offset
                        : box->GetLabel() == "Sharpness"  ? &sharpness
                        : box->GetLabel() == "Gamma"      ? &gamma
                                                          : nullptr;
            } else if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
                if (field)
                    *field = text;
                // Only the first text after a named box is kept; resetting here leaves any further
                // text unassigned.
                field = nullptr;
            }
        }
    }
    // Null when the ID is missing or belongs to something other than a radio button.
    static wxRadioButton* Radio(wxDialog* dialog, int id)
    {
        return dynamic_cast<wxRadioButton*>(dialog->FindWindow(id));
    }
    // map::at throws std::out_of_range for an unknown label instead of returning null.
    wxCheckBox* Box(const char* label) const { return boxes.at(label); }

    wxRadioButton* scenic = nullptr;
    wxRadioButton* highContrast = nullptr;
    wxRadioButton* portrait = nullptr;
    wxButton* scales = nullptr;
    std::map<wxString, wxCheckBox*> boxes;
    wxTextCtrl* gain = nullptr;
    wxTextCtrl* offset = nullptr;
    wxTextCtrl* sharpness = nullptr;
    wxTextCtrl* gamma = nullptr;
};

using lumenade_test::ClickButton;
using lumenade_test::ClickCheckBox;
using lumenade_test::ClickRadio;

class RetinexDialogTest : public ::testing::Test
{
protected:
    // Points Load and Save at retinex.rc in a fresh temporary folder and collects the "saved"
    // notices in m_savedMessages instead of showing them.
    void SetUp() override
    {
        m_folder = lumenade_test::MakeTempDir("retinexrc");
        m_rc = m_folder + "/retinex.rc";
        auto& hooks = lumenade::RetinexFileHooks();
        // The hooks are shared state reached through a reference, so they are restored in TearDown
        // for the tests that follow.
        m_savedHooks = hooks;
        // m_rc is read when the hook is called, so a test may change it after SetUp, as the
        // unwritable-file test does.
        hooks.defaultPath = [this] { return wxString::FromUTF8(m_rc); };
        hooks.showSaved = [this](const wxString& message, const wxString&) {
            m_savedMessages.push_back(message);
        };
    }
    void TearDown() override
    {
        lumenade::RetinexFileHooks() = m_savedHooks;
        if (m_dialog)
            lumenade_test::DestroyAndWait(m_dialog);
    }

    /// A dialog over the settings, with its data shown as at the start of
    /// ShowModal.
    RetinexControls Open(const RetinexSettings& settings)
    {
        // Results are read from m_dialog->m_settings, never from the record passed in.
        m_dialog = new RetinexSettingsDialog(nullptr, wxID_ANY, &settings);
        m_dialog->TransferDataToWindow();
        return RetinexControls(m_dialog);
    }
    bool PressOk() { return m_dialog->Validate() && m_dialog->TransferDataFromWindow(); }

    RetinexSettingsDialog* m_dialog = nullptr;
    std::string m_folder;
    std::string m_rc;
    std::vector<wxString> m_savedMessages;
    lumenade::RetinexSettingsFileHooks m_savedHooks;
};

// The defaults as the controls show them: Scenic mode with Scales enabled, the four number boxes
// off with their fields disabled, and the numbers printed with three decimals, e.g. -0.575.
void ExpectDefaultsShown(const RetinexControls& c)
{
    EXPECT_TRUE(c.scenic->GetValue());
    EXPECT_FALSE(c.highContrast->GetValue());
    EXPECT_FALSE(c.portrait->GetValue());
    EXPECT_TRUE(c.scales->IsEnabled());
    EXPECT_TRUE(c.Box("White Balance")->GetValue());
    EXPECT_FALSE(c.Box("Process as a Negative")->GetValue());
    EXPECT_TRUE(c.Box("Detect Prior Editing")->GetValue());
    EXPECT_TRUE(c.Box("Color Restoration")->GetValue());
    EXPECT_FALSE(c.Box("Autolevel")->GetValue());
    const std::pair<const char*, wxTextCtrl*> fields[] = {
        {"Contrast", c.gain}, {"Brightness", c.offset}, {"Sharpness", c.sharpness},
        {"Gamma", c.gamma}};
    for (const auto& [label, field] : fields) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(c.Box(label)->GetValue());
        EXPECT_FALSE(field->IsEnabled());
    }
    EXPECT_EQ(c.gain->GetValue(), "175.000");
    EXPECT_EQ(c.offset->GetValue(), "-0.575");
    EXPECT_EQ(c.sharpness->GetValue(), "0.200");
    EXPECT_EQ(c.gamma->GetValue(), "1.400");
}

// verbose has no control, yet it keeps its false after OK: the transfer leaves fields without a
// control as they were.
TEST_F(RetinexDialogTest, OpensOverTheDefaultsAndCarriesHiddenFieldsThrough)
{
    RetinexSettings settings;
    settings.verbose = false;  // no control shows it
    settings.usecustomscales = true;
    RetinexControls c = Open(settings);
    ASSERT_TRUE(c.gain && c.offset && c.sharpness && c.gamma && c.scales);
    EXPECT_EQ(m_dialog->GetTitle(), "Retinex Settings");
    EXPECT_EQ(c.scenic->GetLabel(), "Scenic Mode");
    EXPECT_EQ(c.highContrast->GetLabel(), "High-Contrast Mode");
    EXPECT_EQ(c.portrait->GetLabel(), "Portrait Mode");
    ExpectDefaultsShown(c);

    ASSERT_TRUE(PressOk());
    EXPECT_FALSE(m_dialog->m_settings.verbose);
    EXPECT_TRUE(m_dialog->m_settings.usecustomscales);
    EXPECT_EQ(m_dialog->m_settings.processmode, RETINEX_MODE_SCENIC);
    EXPECT_DOUBLE_EQ(m_dialog->m_settings.gain, 175.0);
}

TEST_F(RetinexDialogTest, ProcessModeButtonsFormOneGroupAndDriveScales)
{
    RetinexSettings settings;
    settings.processmode = RETINEX_MODE_PORTRAIT;
    RetinexControls c = Open(settings);
    EXPECT_TRUE(c.portrait->GetValue());
    EXPECT_FALSE(c.scenic->GetValue());
    EXPECT_FALSE(c.scales->IsEnabled());

    ClickRadio(c.highContrast);
    EXPECT_TRUE(c.scales->IsEnabled());
    EXPECT_FALSE(c.portrait->GetValue()) << "one group across the button and the line";
    // The dialog's copy changes only when PressOk transfers the controls.
    EXPECT_EQ(m_dialog->m_settings.processmode, RETINEX_MODE_PORTRAIT) << "changes only on OK";
    ClickRadio(c.portrait);
    EXPECT_FALSE(c.scales->IsEnabled());
    ClickRadio(c.scenic);
    EXPECT_TRUE(c.scales->IsEnabled());
    EXPECT_FALSE(c.highContrast->GetValue());
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(m_dialog->m_settings.processmode, RETINEX_MODE_SCENIC);

    ClickRadio(c.highContrast);
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(m_dialog->m_settings.processmode, RETINEX_MODE_HIGH_CONTRAST);
}

TEST_F(RetinexDialogTest, NumberFieldsFollowTheirBoxesAndOnlySwitchedOnOnesAreChecked)
{
    RetinexControls c = Open(RetinexSettings());
    ClickCheckBox(c.Box("Contrast"), true);
    EXPECT_TRUE(c.gain->IsEnabled());
    // The disabled field keeps its text, and OK stores that in-range 300 even with the box off.
    c.gain->ChangeValue("300");
    ClickCheckBox(c.Box("Contrast"), false);
    EXPECT_FALSE(c.gain->IsEnabled());
    EXPECT_EQ(c.gain->GetValue(), "300");
    ASSERT_TRUE(PressOk());
    EXPECT_FALSE(m_dialog->m_settings.usegain);
    EXPECT_DOUBLE_EQ(m_dialog->m_settings.gain, 300.0);

    for (const char* box : {"Contrast", "Brightness", "Sharpness", "Gamma"})
        ClickCheckBox(c.Box(box), true);
    struct Case
    {
        wxTextCtrl* field;
        const char* text;
        bool accepted;
    };
    // The ranges these cases mark out: gain from 0 to 1500, offset from -4 to 0, sharpness and
    // gamma above 0; e.g. "1500.5" is refused as above 1500 and "-0.1" as below 0.
    const Case cases[] = {
        {c.gain, "0", true},          {c.gain, "1500", true},
        {c.gain, "0.0000001", true},  // goes out as 0, which the engine takes
        {c.gain, "1500.5", false},    {c.gain, "-0.1", false},
        {c.offset, "-4.0", true},     {c.offset, "0", true},
        {c.offset, "0.1", false},     {c.offset, "-4.1", false},
        {c.sharpness, "0", false},    {c.sharpness, "0.001", true},
        {c.sharpness, "1e6", true},
        {c.sharpness, "0.0000004", false},  // would go out as 0.000000
        {c.gamma, "0", false},        {c.gamma, "0.001", true},
        {c.gamma, "", false},         {c.gamma, "1e999", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Each case puts the old text back, so only one field is ever out of range when OK is
        // pressed.
        const wxString before = k.field->GetValue();
        k.field->ChangeValue(k.text);
        // Refused without a word: a message box would fail the test.
        EXPECT_EQ(PressOk(), k.accepted);
        k.field->ChangeValue(before);
    }
    // Letters bring the toolkit's own message of a numeric field, the only
    // one there is.
    {
        const wxString before = c.gamma->GetValue();
        c.gamma->ChangeValue("nan");
        // Starts true, so the check fails if PressOk never runs inside wxTEST_DIALOG.
        bool accepted = true;
        wxTEST_DIALOG(accepted = PressOk(),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("Validation conflict"));
        EXPECT_FALSE(accepted);
        c.gamma->ChangeValue(before);
    }

    // A switched-off field never blocks OK, and keeps the value it had.
    ASSERT_TRUE(PressOk());
    for (const char* box : {"Contrast", "Brightness", "Sharpness", "Gamma"})
        ClickCheckBox(c.Box(box), false);
    c.gain->ChangeValue("2000");
    c.offset->ChangeValue("abc");
    c.sharpness->ChangeValue("0");
    c.gamma->ChangeValue("1e999");
    ASSERT_TRUE(PressOk());
    // Every text typed with the boxes off was out of range or no number, so each value stays as it
    // was: gain the 300 stored earlier, the others their defaults. Contrast the in-range 300,
    // which was stored with its box off.
    EXPECT_DOUBLE_EQ(m_dialog->m_settings.gain, 300.0);
    EXPECT_DOUBLE_EQ(m_dialog->m_settings.offset, -0.575);
    EXPECT_DOUBLE_EQ(m_dialog->m_settings.sharpnessfactor, 0.2);
    EXPECT_DOUBLE_EQ(m_dialog->m_settings.gammafactor, 1.4);
}

TEST_F(RetinexDialogTest, ARefusedFieldGivesNoMessageAndLeavesTheFocusWhereItWas)
{
    RetinexControls c = Open(RetinexSettings());
    m_dialog->Show();
    ClickCheckBox(c.Box("Gamma"), true);
    c.gamma->ChangeValue("0");
    c.gamma->SetInsertionPointEnd();
    wxWindow* ok = m_dialog->FindWindow(wxID_OK);
    ok->SetFocus();
    // Focus moves asynchronously, so events are pumped until it reaches OK before OK is pressed.
    ASSERT_TRUE(lumenade_test::PumpUntil([&] { return lumenade_test::HoldsFocusWithin(ok); }));
    EXPECT_FALSE(PressOk());
    // The focus must stay: nothing is awaited, a wrong move gets its chance.
    lumenade_test::PumpEvents();
    EXPECT_TRUE(lumenade_test::HoldsFocusWithin(ok)) << "the focus stays on OK";
    // from equal to to means no selection, only the insertion point set at the end before.
    long from = 0, to = 0;
    c.gamma->GetSelection(&from, &to);
    EXPECT_EQ(from, to) << "the refused text is not selected";
}

// OK is the default item: Enter in a number field presses it, through the
// toolkit's own handling of the key. "Default" is a button like the others.
TEST_F(RetinexDialogTest, OkIsTheDefaultItemAndEnterInAFieldPressesIt)
{
    RetinexSettings settings;
    settings.alwaysgamma = true;
    settings.gammafactor = 2.5;
    settings.processmode = RETINEX_MODE_HIGH_CONTRAST;
    // No TransferDataToWindow here: ShowModal does it, and the gamma field is enabled because
    // alwaysgamma is set.
    m_dialog = new RetinexSettingsDialog(nullptr, wxID_ANY, &settings);
    RetinexControls c(m_dialog);
    wxWindow* defaults = m_dialog->FindWindow(RetinexSettingsDialog::ID_DEFAULT);
    EXPECT_EQ(defaults->GetLabel(), "Default");
    EXPECT_TRUE(defaults->CanAcceptFocusFromKeyboard());
    using CanFocus = int (*)(void*);
    // Looked up at run time so that GTK itself, not only wx, is asked whether the Default button
    // takes focus.
    auto canFocus = reinterpret_cast<CanFocus>(dlsym(RTLD_DEFAULT, "gtk_widget_get_can_focus"));
    ASSERT_TRUE(canFocus);
    EXPECT_TRUE(canFocus(defaults->GetHandle()));
    EXPECT_EQ(m_dialog->GetDefaultItem(), m_dialog->FindWindow(wxID_OK));

    // A real Enter in the gamma field, after an edit there.
    c.gamma->Bind(wxEVT_SET_FOCUS, [&c](wxFocusEvent& event) {
        event.Skip();
        c.gamma->ChangeValue("3.5");
    });
    EXPECT_EQ(lumenade_test::ShowModalAndPress(m_dialog, c.gamma, {WXK_RETURN}), wxID_OK);
    // OK closed it, having taken the fields.
    EXPECT_DOUBLE_EQ(m_dialog->m_settings.gammafactor, 3.5);
    EXPECT_EQ(m_dialog->m_settings.processmode, RETINEX_MODE_HIGH_CONTRAST);
}

TEST_F(RetinexDialogTest, DefaultBringsEveryControlAndTheScalesBack)
{
    RetinexSettings settings;
    settings.processmode = RETINEX_MODE_PORTRAIT;
    settings.usecustomscales = true;
    settings.scales = {{7, 2}};
    settings.usegain = true;
    settings.processnegative = true;
    RetinexControls c = Open(settings);
    c.offset->ChangeValue("-2");
    ClickCheckBox(c.Box("Autolevel"), true);

    // Default resets the dialog's copy as well as the controls: custom scales off and the scales
    // replaced by those SetDefaultScales gives.
    ClickButton(m_dialog->FindWindow(RetinexSettingsDialog::ID_DEFAULT));
    ExpectDefaultsShown(c);
    EXPECT_FALSE(m_dialog->m_settings.usecustomscales);
    RetinexScaleParamList defaults;
    RetinexSettings::SetDefaultScales(defaults);
    ASSERT_EQ(m_dialog->m_settings.scales.size(), defaults.size());
    for (size_t i = 0; i < defaults.size(); ++i) {
        EXPECT_DOUBLE_EQ(m_dialog->m_settings.scales[i].sigma, defaults[i].sigma);
        EXPECT_DOUBLE_EQ(m_dialog->m_settings.scales[i].weight, defaults[i].weight);
    }
}

TEST_F(RetinexDialogTest, LoadReportsAMissingFileAndKeepsTheEdits)
{
    // No file was written in this test, so the default path does not exist.
    RetinexControls c = Open(RetinexSettings());
    c.gamma->ChangeValue("2.5");
    wxTEST_DIALOG(ClickButton(m_dialog->FindWindow(RetinexSettingsDialog::ID_LOAD)),
                  wxExpectModal<wxMessageDialog>(wxID_OK)
                      .Describe("Failed to load settings from retinex.rc"));
    EXPECT_EQ(c.gamma->GetValue(), "2.5");
}

TEST_F(RetinexDialogTest, LoadShowsWhatTheFileSetsAndDropsUntransferredEdits)
{
    ASSERT_TRUE(lumenade_test::WriteFile(m_rc, "processmode PORTRAIT\n"));
    RetinexControls c = Open(RetinexSettings());
    c.gamma->ChangeValue("2.5");
    ClickButton(m_dialog->FindWindow(RetinexSettingsDialog::ID_LOAD));
    EXPECT_TRUE(c.portrait->GetValue());
    EXPECT_FALSE(c.scales->IsEnabled());
    // The file sets only the process mode: gamma shows its default "1.400" again, and the
    // untransferred 2.5 is lost.
    EXPECT_EQ(c.gamma->GetValue(), "1.400");
    EXPECT_TRUE(m_dialog->m_settings.scales.empty());
}

TEST_F(RetinexDialogTest, LoadedNumbersOutOfRangeHoldOkOnlyWhereTheyAreSwitchedOn)
{
    // Out-of-range values as the file gives them: "gain -5" and "offset 2x", which reads as 2;
    // "alwayssharpen 1" switches the Sharpness box on.
    ASSERT_TRUE(lumenade_test::WriteFile(
        m_rc, "gain -5\noffset 2x\nalwayssharpen 1\nsharpnessfactor -3\n"));
    RetinexControls c = Open(RetinexSettings());
    ClickButton(m_dialog->FindWindow(RetinexSettingsDialog::ID_LOAD));
    EXPECT_EQ(c.gain->GetValue(), "-5.000");
    EXPECT_FALSE(c.gain->IsEnabled());
    EXPECT_EQ(c.offset->GetValue(), "2.000");
    EXPECT_TRUE(c.Box("Sharpness")->GetValue());
    EXPECT_EQ(c.sharpness->GetValue(), "-3.000");

    // Refused without a word while the switched-on field holds it.
    EXPECT_FALSE(PressOk());
    c.sharpness->ChangeValue("0.5");
    ASSERT_TRUE(PressOk());
    const RetinexSettings& s = m_dialog->m_settings;
    EXPECT_DOUBLE_EQ(s.sharpnessfactor, 0.5);
    // Switched off, the numbers are kept but never go to the engine.
    EXPECT_DOUBLE_EQ(s.gain, -5.0);
    EXPECT_DOUBLE_EQ(s.offset, 2.0);
    // Switched off, gain and offset give no -g or -go option; the on sharpness goes out as -S with
    // six decimals.
    const wxString line = s.BuildCommandLine();
    EXPECT_EQ(line.Find(" -g "), wxNOT_FOUND) << line;
    EXPECT_EQ(line.Find(" -go "), wxNOT_FOUND) << line;
    EXPECT_NE(line.Find(" -S 0.500000"), wxNOT_FOUND) << line;

    // Switched on, the dialog's ranges apply again.
    ClickCheckBox(c.Box("Contrast"), true);
    EXPECT_FALSE(PressOk());
    c.gain->ChangeValue("150");
    ClickCheckBox(c.Box("Brightness"), true);
    EXPECT_FALSE(PressOk());
    c.offset->ChangeValue("-1");
    EXPECT_TRUE(PressOk());
}

TEST_F(RetinexDialogTest, SaveRefusesInvalidFieldsAndWritesValidOnes)
{
    // The comment line must survive a save, and a refused save must leave the file byte for byte
    // as written.
    const std::string original = "# mine\ngain 100.0\n";
    ASSERT_TRUE(lumenade_test::WriteFile(m_rc, original));
    RetinexControls c = Open(RetinexSettings());
    ClickCheckBox(c.Box("Contrast"), true);
    c.gain->ChangeValue("2000");
    wxTEST_DIALOG(ClickButton(m_dialog->FindWindow(RetinexSettingsDialog::ID_SAVE)),
                  wxExpectModal<wxMessageDialog>(wxID_OK)
                      .Describe("Settings are invalid, did not save"));
    EXPECT_EQ(lumenade_test::ReadFile(m_rc), original);
    // A refused save reaches no "saved" notice.
    EXPECT_TRUE(m_savedMessages.empty());

    c.gain->ChangeValue("250");
    ClickButton(m_dialog->FindWindow(RetinexSettingsDialog::ID_SAVE));
    ASSERT_EQ(m_savedMessages.size(), 1u);
    EXPECT_NE(lumenade_test::ReadFile(m_rc).find("gain 250"), std::string::npos);
    EXPECT_NE(lumenade_test::ReadFile(m_rc).find("# mine"), std::string::npos);
    // Save also takes the fields into the dialog's copy.
    EXPECT_DOUBLE_EQ(m_dialog->m_settings.gain, 250.0);
}

TEST_F(RetinexDialogTest, SaveReportsAFileThatCannotBeWritten)
{
    // The path hook reads m_rc when called, so pointing it into a folder that does not exist makes
    // the write fail.
    m_rc = m_folder + "/missing-folder/retinex.rc";
    RetinexControls c = Open(RetinexSettings());
    wxTEST_DIALOG(ClickButton(m_dialog->FindWindow(RetinexSettingsDialog::ID_SAVE)),
                  wxExpectModal<wxMessageDialog>(wxID_OK)
                      .Describe("Failed to save settings to retinex.rc"));
    EXPECT_TRUE(m_savedMessages.empty());
}

/// Answers the scales dialog: optionally switches to custom scales, then
/// gives the result.
class AnswerScales : public wxExpectModalBase<RetScaleSettingsDialog>
{
public:
    explicit AnswerScales(int result) : m_result(result) {}

protected:
    // SetValue on the radio sends no event; on OK it validates and transfers as the OK button
    // would, ignoring both results, and returns the chosen answer whatever they were.
    int OnInvoked(RetScaleSettingsDialog* dialog) const override
    {
        dialog->TransferDataToWindow();
        dialog->GetCustomRadio()->SetValue(true);
        if (m_result == wxID_OK) {
            dialog->Validate();
            dialog->TransferDataFromWindow();
        }
        return m_result;
    }

private:
    int m_result;
};

// Cancel leaves the copy's custom-scales flag off; OK switches it on and keeps the three default
// scales.
TEST_F(RetinexDialogTest, ScalesDialogWorksOnTheDialogsCopy)
{
    RetinexControls c = Open(RetinexSettings());
    wxWindow* scales = m_dialog->FindWindow(RetinexSettingsDialog::ID_SCALES);
    wxTEST_DIALOG(ClickButton(scales), AnswerScales(wxID_CANCEL));
    EXPECT_FALSE(m_dialog->m_settings.usecustomscales);
    wxTEST_DIALOG(ClickButton(scales), AnswerScales(wxID_OK));
    EXPECT_TRUE(m_dialog->m_settings.usecustomscales);
    EXPECT_EQ(m_dialog->m_settings.scales.size(), 3u);
}

// ---------------------------------------------------------------------------
// The main frame's command
// ---------------------------------------------------------------------------

/// Answers the Retinex settings dialog after editing the gamma field.
class AnswerRetinex : public wxExpectModalBase<RetinexSettingsDialog>
{
public:
    // Only the pointer is kept, so gamma must outlive the answer; the tests pass string literals.
    AnswerRetinex(int result, const char* gamma) : m_result(result), m_gamma(gamma) {}

protected:
    int OnInvoked(RetinexSettingsDialog* dialog) const override
    {
        dialog->TransferDataToWindow();
        RetinexControls(dialog).gamma->ChangeValue(m_gamma);
        // The caller transfers once more after OK.
        return m_result;
    }

private:
    int m_result;
    const char* m_gamma;
};

class RetinexCommandTest : public lumenade_test::AppFixture
{
protected:
    void Command()
    {
        wxCommandEvent menu(wxEVT_MENU, ID_RETINEX_SETTINGS);
        Frame()->GetEventHandler()->ProcessEvent(menu);
    }
    // Reads the application's stored settings, not a dialog's copy.
    double Gamma() { return App().GetSettings()->GetRetinexSettings().gammafactor; }
};

TEST_F(RetinexCommandTest, OkAdoptsTheDialogsSettingsAndCancelDoesNot)
{
    wxTEST_DIALOG(Command(), AnswerRetinex(wxID_CANCEL, "3.0"));
    // 1.4 is the default, so Cancel stored nothing.
    EXPECT_DOUBLE_EQ(Gamma(), 1.4);
    wxTEST_DIALOG(Command(), AnswerRetinex(wxID_OK, "3.0"));
    // The gamma box is off by default, yet the in-range 3.0 is adopted once OK is answered.
    EXPECT_DOUBLE_EQ(Gamma(), 3.0);
}

}  // namespace
