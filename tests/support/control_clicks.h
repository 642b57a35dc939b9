// What a user's click on a control amounts to, for tests that drive dialogs
// without a mouse: the control's new state, then the event the toolkit would
// send (GTK sends none for a state set by the program).
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

namespace lumenade_test {

/// Sends the control's command event of the given type with the integer.
inline void SendControlEvent(wxWindow* control, wxEventType type, int value = 1)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->HandleWindowEvent(event);
}

inline void ClickButton(wxWindow* button)
{
    SendControlEvent(button, wxEVT_BUTTON);
}

inline void ClickCheckBox(wxCheckBox* box, bool checked)
{
    box->SetValue(checked);
    SendControlEvent(box, wxEVT_CHECKBOX, checked ? 1 : 0);
}

inline void ClickRadio(wxRadioButton* button)
{
    button->SetValue(true);
    SendControlEvent(button, wxEVT_RADIOBUTTON);
}

inline void ChooseItem(wxChoice* choice, int item)
{
    choice->SetSelection(item);
    SendControlEvent(choice, wxEVT_CHOICE, item);
}

}  // namespace lumenade_test
