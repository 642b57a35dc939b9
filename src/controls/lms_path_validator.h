// A text validator bound to a directory path: on validation it removes the
// trailing separators of the typed path, keeping the root folder.
#pragma once

#include <wx/string.h>
#include <wx/valtext.h>

class lmsPathValidator : public wxTextValidator
{
public:
    /// value is not owned; it receives the trimmed text at the transfer from
    /// the window that follows a validation.
    explicit lmsPathValidator(wxString* value);
    lmsPathValidator(const lmsPathValidator& other);
    ~lmsPathValidator() override = default;

    wxObject* Clone() const override { return new lmsPathValidator(*this); }

    /// Trims the control's text in place; false only when the window is not
    /// a text control.
    bool Validate(wxWindow* parent) override;

    /// The path without its trailing '/' characters; "/" itself stays.
    static wxString TrimTrailingSeparators(const wxString& path);
};
