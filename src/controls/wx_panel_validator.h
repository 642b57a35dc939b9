// Makes a panel take part in its dialog's validate-and-transfer cycle by
// handing validation and both transfers to the panel's own children.
#pragma once

#include <wx/validate.h>

class wxPanelValidator : public wxValidator
{
public:
    wxPanelValidator() = default;
    wxPanelValidator(const wxPanelValidator& other) : wxValidator(other) {}
    ~wxPanelValidator() override = default;

    wxObject* Clone() const override { return new wxPanelValidator(*this); }

    /// The panel's own validation of its children.
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;
};
