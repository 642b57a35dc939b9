// The spin button of a wxSpinTextCtrl.
#include "controls/wx_spin_text_ctrl_button.h"

#include "controls/wx_spin_text_ctrl.h"

wxBEGIN_EVENT_TABLE(wxSpinTextCtrlButton, wxSpinButton)
    EVT_SPIN(wxID_ANY, wxSpinTextCtrlButton::OnSpin)
wxEND_EVENT_TABLE()

wxSpinTextCtrlButton::~wxSpinTextCtrlButton()
{
    if (m_text) {
        wxSpinTextCtrl* text = m_text;
        m_text = nullptr;
        text->m_button = nullptr;
        text->Destroy();
    }
}

void wxSpinTextCtrlButton::OnSpin(wxSpinEvent& event)
{
    // The position was 0 before this change, so it is the step.
    if (m_text) {
        wxSpinEvent step(event.GetEventType(), m_text->GetId());
        step.SetPosition(event.GetPosition());
        step.SetEventObject(m_text);
        m_text->GetEventHandler()->ProcessEvent(step);
    }
    SetValue(0);
}
