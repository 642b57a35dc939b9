// The toolbar's zoom combo box.
#include "shell/wx_combo_box_ex.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxComboBoxEx, wxComboBox);

wxBEGIN_EVENT_TABLE(wxComboBoxEx, wxComboBox)
    EVT_CHAR(wxComboBoxEx::OnChar)
wxEND_EVENT_TABLE()

wxComboBoxEx::wxComboBoxEx(wxWindow* parent, wxWindowID id, const wxString& value,
                           const wxPoint& pos, const wxSize& size, int n,
                           const wxString choices[], long style, const wxValidator& validator,
                           const wxString& name)
    : wxComboBox(parent, id, value, pos, size, n, choices, style, validator, name)
{
}

void wxComboBoxEx::OnChar(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_RETURN) {
        wxCommandEvent enter(wxEVT_TEXT_ENTER, GetId());
        InitCommandEvent(enter);
        enter.SetString(GetValue());
        if (GetEventHandler()->ProcessEvent(enter))
            return;
    }
    event.Skip();
}
