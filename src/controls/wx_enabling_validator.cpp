// The enabling check-box validator.
#include "controls/wx_enabling_validator.h"

#include <wx/checkbox.h>
#include <wx/window.h>

wxIMPLEMENT_CLASS(wxEnablingValidator, wxGenericValidator);

wxBEGIN_EVENT_TABLE(wxEnablingValidator, wxGenericValidator)
    EVT_CHECKBOX(wxID_ANY, wxEnablingValidator::OnCheckBox)
wxEND_EVENT_TABLE()

wxEnablingValidator::wxEnablingValidator(bool* value, wxWindow* partner)
    : wxGenericValidator(value), m_partner(partner)
{
}

wxEnablingValidator::wxEnablingValidator(const wxEnablingValidator& other)
    : wxGenericValidator(other), m_partner(other.m_partner)
{
}

wxEnablingValidator::~wxEnablingValidator()
{
    m_partner = nullptr;
}

bool wxEnablingValidator::TransferToWindow()
{
    // The base class first checks the box from the bound bool, and only a successful transfer
    // enables the partner to match, so a failed one leaves the partner as it was.
    const bool ok = wxGenericValidator::TransferToWindow();
    if (ok && m_partner && m_pBool)
        m_partner->Enable(*m_pBool);
    return ok;
}

bool wxEnablingValidator::SetPartner(wxCheckBox* box, wxWindow* partner)
{
    if (box) {
        // The box holds a clone of the validator its caller built, so the partner goes on whatever
        // enabling validator the box holds now.
        if (auto* validator = dynamic_cast<wxEnablingValidator*>(box->GetValidator()))
            validator->m_partner = partner;
    }
    return true;
}

void wxEnablingValidator::OnCheckBox(wxCommandEvent& event)
{
    if (m_partner)
        m_partner->Enable(event.IsChecked());
    // Skipped so that the click still reaches the box's other handlers.
    event.Skip();
}
