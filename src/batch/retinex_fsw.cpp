// The Retinex engine's settings page.
#include "batch/retinex_fsw.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "settings/retinex_settings_dialog.h"
#include "shell/command_ids.h"
#include "tools/command_line.h"

wxBEGIN_EVENT_TABLE(RetinexFSW, FilterSettingsWindow)
    EVT_BUTTON(ID_BATCH_RETINEX_SETTINGS, RetinexFSW::OnRetinexSettings)
wxEND_EVENT_TABLE()

RetinexFSW::RetinexFSW(wxWindow* parent, wxWindowID id)
    : FilterSettingsWindow(parent, id, "Retinex")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxButton(this, ID_BATCH_RETINEX_SETTINGS, "Retinex Settings"), 0,
               wxALL | wxALIGN_CENTER, 3);
    FinishPage(sizer);
}

CommandLine* RetinexFSW::CreateCommandLine(int outputFormat)
{
    return new RetinexCommandLine(outputFormat, CurrentRetinexSettings());
}

void RetinexFSW::OnRetinexSettings(wxCommandEvent&)
{
    // The dialog belongs to the batch window's frame, the first frame up
    // the chain of parents.
    wxWindow* parent = GetParent();
    while (parent && !dynamic_cast<wxFrame*>(parent))
        parent = parent->GetParent();
    RetinexSettingsDialog::EditApplicationSettings(parent);
}
