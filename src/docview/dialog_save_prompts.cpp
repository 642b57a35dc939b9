// The questions of Save and Save As asked with the toolkit's dialogs.
#include "docview/dialog_save_prompts.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

wxString DialogSavePrompts::ChooseFile(const wxString& message, const wxString& directory,
                                       const wxString& fileName, const wxString& wildcard,
                                       int& filterIndex)
{
    // The overwrite question is asked by the caller, for the path it settles.
    wxFileDialog dialog(m_parent, message, directory, fileName, wildcard, wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK) {
        filterIndex = -1;
        return wxString();
    }
    filterIndex = dialog.GetFilterIndex();
    return dialog.GetPath();
}

int DialogSavePrompts::ChooseOne(const wxString& message, const wxString& caption,
                                 const wxArrayString& choices)
{
    return wxGetSingleChoiceIndex(message, caption, choices, nullptr, -1, -1, true, 200, 150);
}

SavePrompts::Answer DialogSavePrompts::Ask(const wxString& message, const wxString& caption,
                                           bool warning)
{
    const long style = wxYES_NO | wxCANCEL | (warning ? wxICON_QUESTION : wxICON_NONE);
    switch (wxMessageBox(message, caption, style, warning ? m_parent : nullptr)) {
    case wxYES:
        return Answer::Yes;
    case wxNO:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}
