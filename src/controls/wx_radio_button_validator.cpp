// The radio-button validator.
#include "controls/wx_radio_button_validator.h"

#include <wx/radiobut.h>

wxIMPLEMENT_CLASS(wxRadioButtonValidator, wxValidator);

wxBEGIN_EVENT_TABLE(wxRadioButtonValidator, wxValidator)
    EVT_RADIOBUTTON(wxID_ANY, wxRadioButtonValidator::OnRadioButton)
wxEND_EVENT_TABLE()

wxRadioButtonValidator::wxRadioButtonValidator(int* value, int buttonValue)
    : m_buttonValue(buttonValue), m_value(value)
{
}

wxRadioButtonValidator::wxRadioButtonValidator(const wxRadioButtonValidator& other)
    : wxValidator(other),
      m_buttonValue(other.m_buttonValue),
      m_value(other.m_value),
      m_clicked(other.m_clicked)
{
}

bool wxRadioButtonValidator::Validate(wxWindow* /*parent*/)
{
    return true;
}

bool wxRadioButtonValidator::TransferToWindow()
{
    auto* button = dynamic_cast<wxRadioButton*>(GetWindow());
    if (!button || !m_value)
        return false;
    // Turning a GTK button off does nothing; turning another button of the
    // group on does it.
    button->SetValue(*m_value == m_buttonValue);
    m_clicked = false;
    return true;
}

bool wxRadioButtonValidator::TransferFromWindow()
{
    auto* button = dynamic_cast<wxRadioButton*>(GetWindow());
    if (!button || !m_value)
        return false;
    if (!button->GetValue())
        return true;
    // A button that is on only because its group cannot have all buttons
    // off has not been chosen: the setting keeps its value.
    if (m_clicked || *m_value == m_buttonValue || GroupHasButtonFor(*m_value))
        *m_value = m_buttonValue;
    return true;
}

bool wxRadioButtonValidator::GroupHasButtonFor(int value) const
{
    auto* button = dynamic_cast<wxRadioButton*>(GetWindow());
    for (wxRadioButton* b = button ? button->GetFirstInGroup() : nullptr; b;
         b = b->GetNextInGroup()) {
        auto* v = dynamic_cast<wxRadioButtonValidator*>(b->GetValidator());
        if (v && v->m_value == m_value && v->m_buttonValue == value)
            return true;
    }
    return false;
}

void wxRadioButtonValidator::OnRadioButton(wxCommandEvent& event)
{
    m_clicked = true;
    event.Skip();
}
