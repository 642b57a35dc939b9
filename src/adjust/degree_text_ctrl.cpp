// The rotate dialog's angle entry.
#include "adjust/degree_text_ctrl.h"

#include <wx/validate.h>

#include "adjust/rotate_dialog.h"
#include "controls/simple_image_window.h"

wxBEGIN_EVENT_TABLE(DegreeTextCtrl, wxTextCtrl)
    EVT_KILL_FOCUS(DegreeTextCtrl::OnKillFocus)
    EVT_TEXT_ENTER(wxID_ANY, DegreeTextCtrl::OnTextEnter)
wxEND_EVENT_TABLE()

DegreeTextCtrl::DegreeTextCtrl(RotateDialog* parent, wxWindowID id, const wxString& value,
                               const wxPoint& pos, const wxSize& size, long style,
                               const wxValidator& validator)
    : wxTextCtrl(parent, id, value, pos, size, style, validator), m_Dialog(parent)
{
}

void DegreeTextCtrl::TakeAngle()
{
    // A text that is not one complete number still gives the angle the
    // number it begins with (or 0): the preview follows what was typed.
    if (wxValidator* validator = GetValidator())
        validator->TransferFromWindow();
    m_Dialog->UpdateDegreeImage();
    if (SimpleImageWindow* after = m_Dialog->GetAfterWindow())
        after->Refresh(true);
}

void DegreeTextCtrl::OnKillFocus(wxFocusEvent& event)
{
    TakeAngle();
    event.Skip();
}

void DegreeTextCtrl::OnTextEnter(wxCommandEvent& event)
{
    TakeAngle();
    event.Skip();
}
