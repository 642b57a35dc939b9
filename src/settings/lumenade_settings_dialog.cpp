// The program settings dialog.
#include "settings/lumenade_settings_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/html/helpctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "controls/lm_integer_validator.h"
#include "controls/dialog_layout.h"
#include "controls/dir_browse_button.h"
#include "controls/lms_path_validator.h"
#include "shell/app_settings.h"
#include "shell/lumenade_app.h"
#include "shell/program_settings.h"

// Each directory checkbox enables or disables its own row, and the Help button opens the help
// page.
wxBEGIN_EVENT_TABLE(LumenadeSettingsDialog, wxDialog)
    EVT_CHECKBOX(LumenadeSettingsDialog::ID_DEFAULT_OPEN_DIRECTORY,
                 LumenadeSettingsDialog::OnOpenDirCheck)
    EVT_CHECKBOX(LumenadeSettingsDialog::ID_BATCH_OUTPUT_DIRECTORY,
                 LumenadeSettingsDialog::OnBatchDirCheck)
    EVT_BUTTON(wxID_HELP, LumenadeSettingsDialog::OnHelp)
wxEND_EVENT_TABLE()

namespace {

/// A directory text with its "..." button; only the button goes into the
/// sizer, and it places the text at its left.
DirBrowseButton* AddDirectoryRow(wxWindow* parent, wxSizer* sizer, wxString* value,
                                 const wxString& message, wxTextCtrl** text)
{
    *text = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                           lmsPathValidator(value));
    auto* button = new DirBrowseButton(parent, wxID_ANY, "...", *text, message);
    sizer->Add(button, 0, wxALL | wxEXPAND, 3);
    return button;
}

// Text and button are switched together so that a row never has one usable without the other.
void EnableRow(wxWindow* text, wxWindow* button, bool enable)
{
    text->Enable(enable);
    button->Enable(enable);
}

}  // namespace

// Every control is bound by a validator to a field of settings, so settings must outlive the
// dialog; the values move between the controls and the fields through those validators.
LumenadeSettingsDialog::LumenadeSettingsDialog(wxWindow* parent, wxWindowID id,
                                               ProgramSettings* settings)
    : wxDialog(parent, id, "Lumenade Settings"), m_programSettings(settings)
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    top->Add(new wxCheckBox(this, ID_DEFAULT_OPEN_DIRECTORY, "Default Open Directory",
                            wxDefaultPosition, wxDefaultSize, 0,
                            wxGenericValidator(&settings->m_FixedOpenDirectory)),
             0, wxALL, 3);
    m_openDirButton = AddDirectoryRow(this, top, &settings->m_OpenDirectory,
                                      "Select Default Open Directory", &m_openDirText);
    // The checkbox handlers run only on a user's click, so each row's starting state is set here
    // from the stored flag.
    EnableRow(m_openDirText, m_openDirButton, settings->m_FixedOpenDirectory);

    top->Add(new wxCheckBox(this, ID_BATCH_OUTPUT_DIRECTORY, "Batch Output Directory",
                            wxDefaultPosition, wxDefaultSize, 0,
                            wxGenericValidator(&settings->m_BatchOutputDirSpecified)),
             0, wxALL, 3);
    m_batchDirButton = AddDirectoryRow(this, top, &settings->m_BatchOutputDir,
                                       "Select Batch Output Directory", &m_batchDirText);
    EnableRow(m_batchDirText, m_batchDirButton, settings->m_BatchOutputDirSpecified);

    top->Add(new wxStaticText(this, wxID_ANY, "Scratch Directory"), 0, wxALL, 3);
    // The scratch row has no checkbox and stays enabled; its text control is not kept because no
    // handler needs it.
    wxTextCtrl* scratchText = nullptr;
    AddDirectoryRow(this, top, &settings->m_ScratchDir, "Select Scratch Directory",
                    &scratchText);

    auto* zoomRow = new wxBoxSizer(wxHORIZONTAL);
    zoomRow->Add(new wxStaticText(this, wxID_ANY, "AutoZoom Maximum (%) (0=none)"), 1, wxALL,
                 3);
    // The integer validator writes the typed number into m_AutoZoomMax; as the label says, 0 means
    // no maximum.
    zoomRow->Add(new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                lmIntegerValidator(&settings->m_AutoZoomMax)),
                 0, wxALL, 3);
    top->Add(zoomRow, 0, wxEXPAND);

    struct Switch
    {
        const char* label;
        bool* value;
    };
    // Each switch becomes a checkbox bound to its bool; they use wxID_ANY because no handler
    // listens to them.
    const Switch switches[] = {
        {"Always show external commands' output", &settings->m_DebugExternalCommands},
        {"Show a progress dialog in batch mode", &settings->m_ShowBatchProgress},
        {"Show TIFF warning/error messages", &settings->m_ShowTIFFErrors},
    };
    for (const Switch& s : switches) {
        top->Add(new wxCheckBox(this, wxID_ANY, s.label, wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(s.value)),
                 0, wxALL, 3);
    }

    wxButton* ok = lumenade::AddHelpCancelOkRow(this, top);
    // Focus goes to OK so that Enter accepts the dialog.
    ok->SetFocus();
    // Sizing comes last, after every row has been added.
    lumenade::FitDialogToSizer(this, top);
}

bool LumenadeSettingsDialog::EditApplicationSettings(wxWindow* parent)
{
    // Without application settings nothing is shown and false is returned.
    AppSettings* settings = wxGetApp().GetSettings();
    if (!settings)
        return false;
    // The dialog edits a copy, so its validators never write into the stored settings directly.
    ProgramSettings edited = settings->GetProgramSettings();
    // Created on the heap and released with Destroy after the modal loop ends, as wxWidgets
    // windows are.
    auto* dialog = new LumenadeSettingsDialog(parent, wxID_ANY, &edited);
    const bool ok = dialog->ShowModal() == wxID_OK;
    dialog->Destroy();
    // Only OK changes anything: adopting the copy after Cancel as well would
    // undo what other windows stored while the dialog was open (a batch run
    // storing its output directory).
    if (ok)
        settings->GetProgramSettings() = edited;
    return ok;
}

// Uses the checkbox's new state from the event to enable or disable the open-directory row.
void LumenadeSettingsDialog::OnOpenDirCheck(wxCommandEvent& event)
{
    EnableRow(m_openDirText, m_openDirButton, event.IsChecked());
}

// Same as the open-directory row, for the batch output directory.
void LumenadeSettingsDialog::OnBatchDirCheck(wxCommandEvent& event)
{
    EnableRow(m_batchDirText, m_batchDirButton, event.IsChecked());
}

void LumenadeSettingsDialog::OnHelp(wxCommandEvent& /*event*/)
{
    // When the application has no help controller, the Help button does nothing.
    if (wxHtmlHelpController* help = wxGetApp().GetHelpController())
        help->Display("settings.htm");
}
