// A text control for a whole number with a spin button at its right: the
// user may type freely, and each arrow step adds to the number last known to
// the control, kept within a range.
#pragma once

#include <climits>

#include <wx/spinbutt.h>
#include <wx/textctrl.h>

class wxSpinTextCtrlButton;

/// The text control and its button act as one window for layout, showing
/// and enabling: a sizer holds only the text control, which places the
/// button in a strip of the button's best width at the right of its own
/// rectangle.
class wxSpinTextCtrl : public wxTextCtrl
{
public:
    /// Two-step creation: Create makes the button and the text control.
    wxSpinTextCtrl() = default;
    ~wxSpinTextCtrl() override;

    /// Creates the button (a sibling, vertical, with spinStyle added) and
    /// then the text control. An empty initial text shows the stored number
    /// (0). False, with no button left behind, when the text control cannot
    /// be created.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, long spinStyle = wxSP_ARROW_KEYS,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxASCII_STR(wxTextCtrlNameStr));

    /// Limits of the arrow steps. Ignored when max < min. The number the
    /// text begins with is clamped into the range and, when that differs
    /// from the stored number, stored and written into the text.
    void SetRange(int min, int max);

    /// The number the text begins with (0 when it begins with none), neither
    /// clamped to the range nor taken from the stored number. (GetValue is
    /// the text control's own and keeps returning the text.)
    int GetNumber() const;

    /// Stores n and writes it into the text (which sends the text-changed
    /// event), so the next step starts from n.
    void SetNumber(int n);

    bool Show(bool show = true) override;
    bool Enable(bool enable = true) override;

    wxSpinTextCtrlButton* GetButton() const { return m_button; }

protected:
    void DoGetSize(int* width, int* height) const override;
    wxSize DoGetBestSize() const override;
    /// The whole rectangle is given to the pair: the text takes all but the
    /// button's strip at the right. (On GTK the size is kept by DoSetSize,
    /// so this is where the rectangle is split.)
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    friend class wxSpinTextCtrlButton;

    void OnSpin(wxSpinEvent& event);
    void OnChar(wxKeyEvent& event);
    /// The button's best width, 0 without a button.
    int ButtonWidth() const;
    /// Unlinks the button from this control and destroys it; nothing
    /// without a button.
    void DestroyButton();

    int m_value = 0;
    bool m_textChanged = false;
    int m_min = INT_MIN;
    int m_max = INT_MAX;
    wxSpinTextCtrlButton* m_button = nullptr;

    wxDECLARE_DYNAMIC_CLASS(wxSpinTextCtrl);
    wxDECLARE_EVENT_TABLE();
};
