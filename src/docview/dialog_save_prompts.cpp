// The questions of Save and Save As asked with the toolkit's dialogs.
#include "docview/dialog_save_prompts.h"

#include <algorithm>

#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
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
    wxSingleChoiceDialog dialog(nullptr, message, caption, choices);
    // The toolkit's list here is about two rows high and cuts the choices
    // short: make it show every one whole, and at least 200 by 150.
    for (wxWindow* child : dialog.GetChildren()) {
        auto* list = dynamic_cast<wxListBox*>(child);
        if (!list)
            continue;
        int width = 200;
        for (const wxString& choice : choices)
            width = std::max(width, list->GetTextExtent(choice).x + 40);
        const int rowHeight = list->GetCharHeight() + 8;
        const int height = std::max(150, static_cast<int>(choices.size()) * rowHeight + 12);
        list->SetMinSize(wxSize(width, height));
        if (wxSizer* sizer = dialog.GetSizer()) {
            sizer->SetSizeHints(&dialog);
            dialog.Fit();
        }
        dialog.Centre(wxBOTH);
    }
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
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
