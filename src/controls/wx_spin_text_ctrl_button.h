// The spin button of a wxSpinTextCtrl: its own position always returns to
// 0, so each change it reports is a step that it hands to its text control.
#pragma once

#include <wx/spinbutt.h>

class wxSpinTextCtrl;

class wxSpinTextCtrlButton : public wxSpinButton
{
public:
    /// No stop for Tab: the field's own Up and Down keys step the number,
    /// and the visual order goes from field to field.
    bool AcceptsFocusFromKeyboard() const override { return false; }

    /// Made only by wxSpinTextCtrl::Create, which then creates the window.
    explicit wxSpinTextCtrlButton(wxSpinTextCtrl* text) : m_text(text) {}
    /// Destroying the button destroys its text control too.
    ~wxSpinTextCtrlButton() override;

    wxSpinTextCtrl* GetTextCtrl() const { return m_text; }

private:
    friend class wxSpinTextCtrl;

    void OnSpin(wxSpinEvent& event);

    wxSpinTextCtrl* m_text;

    wxDECLARE_EVENT_TABLE();
};
