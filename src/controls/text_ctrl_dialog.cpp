// The number-entry dialog's layout; OK and Cancel are the toolkit's own.
#include "controls/text_ctrl_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

TextCtrlDialog::TextCtrlDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxString& message, const wxString& label,
                               const wxValidator& validator, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    // The message has a 10-pixel border, the label-and-field row 5, and each button 10; the row of
    // buttons is centred.
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, message), 0, wxALL, 10);

    auto* field = new wxBoxSizer(wxHORIZONTAL);
    field->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    // The control stores its own clone of the validator, so the caller's validator object may go
    // away after construction.
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            validator);
    field->Add(m_text, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    top->Add(field, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The standard OK and Cancel identifiers make the dialog's default handlers validate, transfer
    // and close; OK returns wxID_OK from ShowModal.
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0,
                 wxALL | wxALIGN_CENTER_VERTICAL, 10);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);

    // The sizer must be set first: SetSizeHints makes its minimum the dialog's minimum, and Fit
    // then sizes the dialog to it.
    SetSizer(top);
    top->SetSizeHints(this);
    top->Fit(this);
}
