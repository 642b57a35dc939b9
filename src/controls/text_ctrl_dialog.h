// A small modal dialog asking for one value: a message, a label beside one
// text field bound by the caller's validator, and OK and Cancel.
#pragma once

#include <wx/dialog.h>
#include <wx/validate.h>

class wxTextCtrl;

class TextCtrlDialog : public wxDialog
{
public:
    /// The field keeps a copy of the validator, which shows the caller's
    /// value when the dialog opens and checks and stores it on OK; ShowModal
    /// gives wxID_OK only when the validator accepted the text.
    TextCtrlDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxString& message, const wxString& label,
                   const wxValidator& validator, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                   const wxString& name = wxASCII_STR(wxDialogNameStr));

    /// The text field (for callers and tests that type into it).
    wxTextCtrl* GetTextCtrl() const { return m_text; }

private:
    wxTextCtrl* m_text;
};
