// The toolbar's zoom combo box: an editable box that turns Return into a
// text-Enter command event for whoever handles it (the active image view),
// and whose list, when opened, highlights the entry of the zoom shown.
#pragma once

#include <wx/combobox.h>

class wxComboBoxEx : public wxComboBox
{
public:
    wxComboBoxEx() = default;
    wxComboBoxEx(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                 const wxSize& size, int n, const wxString choices[], long style = 0,
                 const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = wxComboBoxNameStr);

    void OnChar(wxKeyEvent& event);

    /// Shows the zoom text and which entry of the list stands for it:
    /// wxNOT_FOUND for a zoom that the list does not offer, whose list then
    /// opens with no entry highlighted. (GTK's list would go on highlighting
    /// the entry chosen last, which no longer holds.)
    void ShowValue(const wxString& text, int entry);

private:
    void OnDropDown(wxCommandEvent& event);
    void ClearStaleHighlight();

    int m_shownEntry = wxNOT_FOUND;

    wxDECLARE_DYNAMIC_CLASS(wxComboBoxEx);
    wxDECLARE_EVENT_TABLE();
};
