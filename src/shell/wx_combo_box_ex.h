// The toolbar's zoom combo box: an editable box that turns Return into a
// text-Enter command event for whoever handles it (the active image view).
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

private:
    wxDECLARE_DYNAMIC_CLASS(wxComboBoxEx);
    wxDECLARE_EVENT_TABLE();
};
