// A validator that accepts everything and transfers nothing: for controls
// that carry no data but whose events another object handles through a
// proxy validator.
#pragma once

#include <wx/validate.h>

class wxNullValidator : public wxValidator
{
public:
    wxNullValidator() = default;
    wxNullValidator(const wxNullValidator& other) : wxValidator(other) {}
    ~wxNullValidator() override = default;

    wxObject* Clone() const override { return new wxNullValidator(*this); }

    bool Validate(wxWindow* /*parent*/) override { return true; }
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }
};
