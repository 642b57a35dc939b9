// The Retinex settings dialog.
#include "settings/retinex_settings_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/html/helpctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "settings/ret_scale_settings_dialog.h"
#include "controls/dialog_layout.h"
#include "controls/qv_double_validator.h"
#include "controls/wx_enabling_validator.h"
#include "controls/wx_radio_button_validator.h"
#include "shell/app_settings.h"
#include "shell/lumenade_app.h"

// The three mode buttons share one handler, which picks the state of Scales... by the id of the
// button that fired.
wxBEGIN_EVENT_TABLE(RetinexSettingsDialog, wxDialog)
    EVT_BUTTON(RetinexSettingsDialog::ID_DEFAULT, RetinexSettingsDialog::OnDefault)
    EVT_BUTTON(RetinexSettingsDialog::ID_LOAD, RetinexSettingsDialog::OnLoad)
    EVT_BUTTON(RetinexSettingsDialog::ID_SAVE, RetinexSettingsDialog::OnSave)
    EVT_BUTTON(RetinexSettingsDialog::ID_SCALES, RetinexSettingsDialog::OnScales)
    EVT_RADIOBUTTON(RetinexSettingsDialog::ID_SCENIC_MODE, RetinexSettingsDialog::OnProcessMode)
    EVT_RADIOBUTTON(RetinexSettingsDialog::ID_HIGH_CONTRAST_MODE,
                    RetinexSettingsDialog::OnProcessMode)
    EVT_RADIOBUTTON(RetinexSettingsDialog::ID_PORTRAIT_MODE, RetinexSettingsDialog::OnProcessMode)
    EVT_BUTTON(wxID_HELP, RetinexSettingsDialog::OnHelp)
wxEND_EVENT_TABLE()

namespace {

// Limits of the number fields: the record's ranges.
constexpr double kGainMin = RETINEX_GAIN_MIN;
constexpr double kGainMax = RETINEX_GAIN_MAX;
constexpr double kOffsetMin = RETINEX_OFFSET_MIN;
constexpr double kOffsetMax = RETINEX_OFFSET_MAX;
constexpr double kFactorMin = RETINEX_FACTOR_MIN;  // sharpness and gamma: above it, no upper bound
// The engine's switches carry six decimals ("%5f").
constexpr int kSwitchDecimals = 6;

// Border in pixels around each group, switch and field.
constexpr int kGroupBorder = 10;

}  // namespace

RetinexSettingsDialog::RetinexSettingsDialog(wxWindow* parent, wxWindowID id,
                                             const RetinexSettings* settings)
    : wxDialog(parent, id, "Retinex Settings", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER)
{
    // A null record leaves m_settings as a default-constructed record; otherwise the dialog works
    // on its own copy, so the caller's record is untouched until it adopts the copy.
    if (settings)
        m_settings = *settings;

    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(new wxButton(this, ID_DEFAULT, "Default"), 0, wxALL, 3);
    // The stretching spacer keeps Default at the left and pushes Load and Save to the right.
    fileRow->Add(0, 0, 1, wxALL, 0);
    fileRow->Add(new wxButton(this, ID_LOAD, "Load"), 0, wxALL, 3);
    fileRow->Add(new wxButton(this, ID_SAVE, "Save"), 0, wxALL, 3);
    top->Add(fileRow, 0, wxEXPAND);
    top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
             0, wxEXPAND | wxALL, 3);

    auto* settingsRow = new wxBoxSizer(wxHORIZONTAL);
    // Four equal stretching spacers split the spare width around the two groups and the line
    // between them, keeping both groups centred.
    settingsRow->Add(0, 0, 1);
    auto* basic = new wxBoxSizer(wxVERTICAL);
    basic->Add(new wxStaticText(this, wxID_ANY, "Basic settings:"), 0, wxALL, 3);
    basic->Add(CreateBasicSettingsSizer(this), 1, wxLEFT | wxRIGHT | wxALIGN_CENTER_HORIZONTAL,
               kGroupBorder);
    settingsRow->Add(basic, 0, wxEXPAND);
    settingsRow->Add(0, 0, 1);
    settingsRow->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxLI_VERTICAL),
                     0, wxEXPAND);
    settingsRow->Add(0, 0, 1);
    auto* post = new wxBoxSizer(wxVERTICAL);
    post->Add(new wxStaticText(this, wxID_ANY, "Post processing:"), 0, wxALL, 3);
    post->Add(CreatePostProcessingSizer(this), 1, wxLEFT | wxRIGHT | wxALIGN_CENTER_HORIZONTAL,
              kGroupBorder);
    settingsRow->Add(post, 0, wxEXPAND);
    settingsRow->Add(0, 0, 1);
    // Only this row grows with the dialog's height.
    top->Add(settingsRow, 1, wxEXPAND | wxBOTTOM, 10);

    // With this flag Validate and the transfers also descend into windows nested inside the
    // dialog's children, not only the children themselves.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);

    lumenade::AddHelpCancelOkRow(this, top);
    lumenade::FitDialogToSizer(this, top);
}

bool RetinexSettingsDialog::EditApplicationSettings(wxWindow* parent)
{
    // Without an application settings object no dialog is shown and false comes back.
    AppSettings* settings = wxGetApp().GetSettings();
    if (!settings)
        return false;
    const RetinexSettings current = settings->GetRetinexSettings();
    // The constructor copies the record, so the dialog never writes to the application's settings
    // itself.
    auto* dialog = new RetinexSettingsDialog(parent, wxID_ANY, &current);
    bool adopted = false;
    if (dialog->ShowModal() == wxID_OK) {
        // Brings the controls into the dialog's copy before it is handed over.
        dialog->TransferDataFromWindow();
        // The whole record is replaced, scale choices made through Scales... included, since that
        // dialog edited this same copy.
        settings->GetRetinexSettings() = dialog->m_settings;
        adopted = true;
    }
    // Made with new, so it is released with Destroy on both paths.
    dialog->Destroy();
    return adopted;
}

wxSizer* RetinexSettingsDialog::CreateBasicSettingsSizer(wxWindow* parent)
{
    auto* group = new wxBoxSizer(wxVERTICAL);

    // The radio buttons are children of the dialog, not of the static box; the box only frames
    // them.
    auto* box = new wxStaticBoxSizer(
        new wxStaticBox(parent, wxID_ANY, "Process images using:"), wxVERTICAL);
    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    auto* modeColumn = new wxBoxSizer(wxVERTICAL);
    // One group of three: only the first carries wxRB_GROUP, so "Portrait
    // Mode" joins it across the button and the line between them.
    modeColumn->Add(new wxRadioButton(parent, ID_SCENIC_MODE,
                                      RetinexModeNames[RETINEX_MODE_SCENIC], wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP,
                                      wxRadioButtonValidator(&m_settings.processmode,
                                                             RETINEX_MODE_SCENIC)),
                    0, wxALL, 3);
    modeColumn->Add(new wxRadioButton(parent, ID_HIGH_CONTRAST_MODE,
                                      RetinexModeNames[RETINEX_MODE_HIGH_CONTRAST],
                                      wxDefaultPosition, wxDefaultSize, 0,
                                      wxRadioButtonValidator(&m_settings.processmode,
                                                             RETINEX_MODE_HIGH_CONTRAST)),
                    0, wxALL, 3);
    modeRow->Add(modeColumn, 1);
    // Kept so that the mode handler and EnableScalesFor can switch it.
    m_scalesButton = new wxButton(parent, ID_SCALES, "Scales...");
    modeRow->Add(m_scalesButton, 0, wxALL, 3);
    box->Add(modeRow, 0, wxEXPAND);
    box->Add(new wxStaticLine(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLI_HORIZONTAL),
             0, wxEXPAND | wxALL, 3);
    box->Add(new wxRadioButton(parent, ID_PORTRAIT_MODE, RetinexModeNames[RETINEX_MODE_PORTRAIT],
                               wxDefaultPosition, wxDefaultSize, 0,
                               wxRadioButtonValidator(&m_settings.processmode,
                                                      RETINEX_MODE_PORTRAIT)),
             0, wxALL, 3);
    // The radio buttons show their mode only at the first transfer to the window, but the button's
    // state is set now from the record.
    EnableScalesFor(m_settings.processmode);
    group->Add(box, 0, wxEXPAND | wxALL, kGroupBorder);

    struct Switch
    {
        const char* label;
        bool* value;
    };
    // Each entry ties a check box label to the record field it reads and writes through a generic
    // validator.
    const Switch switches[] = {
        {"White Balance", &m_settings.usewhitebalance},
        {"Process as a Negative", &m_settings.processnegative},
        {"Detect Prior Editing", &m_settings.autodetnegoff},
    };
    for (const Switch& s : switches) {
        group->Add(new wxCheckBox(parent, wxID_ANY, s.label, wxDefaultPosition, wxDefaultSize, 0,
                                  wxGenericValidator(s.value)),
                   0, wxALL, kGroupBorder);
    }
    return group;
}

wxSizer* RetinexSettingsDialog::CreatePostProcessingSizer(wxWindow* parent)
{
    auto* group = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);

    struct Option
    {
        const char* label;
        bool* enabled;
        qvDoubleValidator validator;
    };
    // Each option is a check box for the switch and a number field for its value, side by side in
    // the two columns of the grid.
    Option options[] = {
        {"Contrast", &m_settings.usegain,
         qvDoubleValidator(&m_settings.gain, kGainMin, kGainMax, true, true, true, true)},
        {"Brightness", &m_settings.useoffset,
         qvDoubleValidator(&m_settings.offset, kOffsetMin, kOffsetMax, true, true, true, true)},
        {"Sharpness", &m_settings.alwayssharpen,
         qvDoubleValidator(&m_settings.sharpnessfactor, kFactorMin, 0, false, false, true,
                           false)},
        {"Gamma", &m_settings.alwaysgamma,
         qvDoubleValidator(&m_settings.gammafactor, kFactorMin, 0, false, false, true, false)},
    };
    // The loop goes by reference because it changes each option's validator before the field
    // copies it.
    for (Option& o : options) {
        o.validator.SetWrittenDecimals(kSwitchDecimals);
        // The box holds its own copy of the validator, so the field becomes
        // that copy's partner once both exist.
        auto* box = new wxCheckBox(parent, wxID_ANY, o.label, wxDefaultPosition, wxDefaultSize, 0,
                                   wxEnablingValidator(o.enabled, nullptr));
        grid->Add(box, 0, wxALL, kGroupBorder);
        // The field is built with a copy of the option's validator, made after the decimals were
        // set.
        auto* field = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                     o.validator);
        grid->Add(field, 0, wxALL, kGroupBorder);
        wxEnablingValidator::SetPartner(box, field);
    }
    group->Add(grid, 0, wxEXPAND);

    // Two plain switches follow the grid in the same column.
    group->Add(new wxCheckBox(parent, wxID_ANY, "Color Restoration", wxDefaultPosition,
                              wxDefaultSize, 0, wxGenericValidator(&m_settings.colorrestoration)),
               0, wxALL, kGroupBorder);
    group->Add(new wxCheckBox(parent, wxID_ANY, "Autolevel", wxDefaultPosition, wxDefaultSize, 0,
                              wxGenericValidator(&m_settings.alwaysuseal)),
               0, wxALL, kGroupBorder);
    return group;
}

void RetinexSettingsDialog::EnableScalesFor(int processmode)
{
    // Portrait Mode disables Scales...; Scenic and High Contrast enable it. Before the button
    // exists nothing happens.
    if (m_scalesButton)
        m_scalesButton->Enable(processmode != RETINEX_MODE_PORTRAIT);
}

void RetinexSettingsDialog::OnDefault(wxCommandEvent& /*event*/)
{
    // Every field goes back to a default-constructed record, then the controls are refreshed from
    // it.
    m_settings = RetinexSettings();
    TransferDataToWindow();
    // Setting radio buttons from code raises no button event, so the Scales... state has to be set
    // here by hand; the same holds after Load.
    EnableScalesFor(m_settings.processmode);
}

void RetinexSettingsDialog::OnLoad(wxCommandEvent& /*event*/)
{
    // On failure the message box shows and the controls are not refreshed.
    if (!m_settings.Load()) {
        wxMessageBox("Failed to load settings from retinex.rc", "Error", wxOK | wxICON_ERROR,
                     this);
        return;
    }
    TransferDataToWindow();
    EnableScalesFor(m_settings.processmode);
}

void RetinexSettingsDialog::OnSave(wxCommandEvent& /*event*/)
{
    // The file gets what the controls show: a field out of range stops the save before anything is
    // written. The transfer changes only the dialog's copy, so Cancel afterwards leaves the
    // application's settings as they were while the file keeps the saved values.
    if (!Validate() || !TransferDataFromWindow()) {
        wxMessageBox("Settings are invalid, did not save", "Error", wxOK | wxICON_ERROR, this);
        return;
    }
    if (!m_settings.Save())
        wxMessageBox("Failed to save settings to retinex.rc", "Error", wxOK | wxICON_ERROR, this);
}

void RetinexSettingsDialog::OnScales(wxCommandEvent& /*event*/)
{
    // The scales dialog edits this dialog's copy directly; its OK writes the custom-scales switch
    // and the scale list into it, its Cancel writes nothing, and what OK wrote reaches the
    // application only if this dialog is then OKed.
    RetScaleSettingsDialog scales(this, wxID_ANY, &m_settings);
    // The result is not needed: no control here shows the scales, so nothing has to be refreshed.
    scales.ShowModal();
}

void RetinexSettingsDialog::OnProcessMode(wxCommandEvent& event)
{
    // Skip keeps the radio button's own handling going after Scales... is switched.
    m_scalesButton->Enable(event.GetId() != ID_PORTRAIT_MODE);
    event.Skip();
}

void RetinexSettingsDialog::OnHelp(wxCommandEvent& /*event*/)
{
    // Without a help controller the button does nothing.
    if (wxHtmlHelpController* help = wxGetApp().GetHelpController())
        help->Display("retinex/retinex.htm");
}
