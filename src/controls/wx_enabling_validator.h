// A check-box validator on a bool setting that also enables its partner
// control (the field the switch governs) while the box is checked.
#pragma once

#include <wx/event.h>
#include <wx/valgen.h>

class wxCheckBox;
class wxWindow;

class wxEnablingValidator : public wxGenericValidator
{
public:
    /// value is not owned; partner may be null and is never deleted.
    wxEnablingValidator(bool* value, wxWindow* partner);
    wxEnablingValidator(const wxEnablingValidator& other);
    ~wxEnablingValidator() override;

    wxObject* Clone() const override { return new wxEnablingValidator(*this); }

    /// Shows the bound bool in the box and enables the partner to match.
    bool TransferToWindow() override;

    /// Gives the box's enabling validator (the clone the box holds) its
    /// partner; a box with any other validator or none is left alone.
    /// Returns true.
    static bool SetPartner(wxCheckBox* box, wxWindow* partner);

    wxWindow* GetPartner() const { return m_partner; }

private:
    /// A click on the box: the partner follows at once; the bound bool
    /// changes only at the transfer from the window.
    void OnCheckBox(wxCommandEvent& event);

    wxWindow* m_partner;

    wxDECLARE_CLASS(wxEnablingValidator);
    wxDECLARE_EVENT_TABLE();
};
