// Binds one radio button of a group to an int setting: the button is on
// when the setting holds the value the button stands for.
#pragma once

#include <wx/event.h>
#include <wx/validate.h>

class wxRadioButtonValidator : public wxValidator
{
public:
    /// value must not be null; it is not owned. Every button of a group gets
    /// its own validator on the same int with its own buttonValue.
    wxRadioButtonValidator(int* value, int buttonValue);
    wxRadioButtonValidator(const wxRadioButtonValidator& other);
    ~wxRadioButtonValidator() override = default;

    wxObject* Clone() const override { return new wxRadioButtonValidator(*this); }

    bool Validate(wxWindow* parent) override;
    /// Turns the button on when the bound int equals the button's value;
    /// false when the window is not a radio button.
    bool TransferToWindow() override;
    /// Stores the button's value when the button is on; leaves the int
    /// alone when it is off. False when the window is not a radio button.
    bool TransferFromWindow() override;

    int GetButtonValue() const { return m_buttonValue; }

private:
    void OnRadioButton(wxCommandEvent& event);

    /// True when a button of this button's group stands for the value.
    bool GroupHasButtonFor(int value) const;

    int m_buttonValue;
    int* m_value;
    // A GTK group always has one button on, so over a setting that no button
    // stands for some button is on all the same. Such a button writes its
    // value back only when the user clicked it since the last transfer.
    bool m_clicked = false;

    wxDECLARE_CLASS(wxRadioButtonValidator);
    wxDECLARE_EVENT_TABLE();
};
