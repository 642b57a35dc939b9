// The rotate dialog's angle entry: pressing Enter in it or leaving it takes
// its text into the dialog's angle and redraws the dialog's After preview.
#pragma once

#include <wx/textctrl.h>

class RotateDialog;

class DegreeTextCtrl : public wxTextCtrl
{
public:
    DegreeTextCtrl(RotateDialog* parent, wxWindowID id, const wxString& value,
                   const wxPoint& pos, const wxSize& size, long style,
                   const wxValidator& validator);

private:
    void OnKillFocus(wxFocusEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    /// Moves the text into the angle (whatever the parse made of it) and
    /// has the dialog show the rotation by it.
    void TakeAngle();

    RotateDialog* m_Dialog;

    wxDECLARE_EVENT_TABLE();
};
