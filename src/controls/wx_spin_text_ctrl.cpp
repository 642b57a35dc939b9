// A text control for a whole number with a spin button at its right.
#include "controls/wx_spin_text_ctrl.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "controls/wx_spin_text_ctrl_button.h"
#include "platform/whole_number.h"

namespace {

/// True, with n set, when the whole text is one whole number in int's range.
bool WholeNumber(const wxString& text, int& n)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* begin = utf8.data();
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    n = static_cast<int>(parsed);
    return true;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxSpinTextCtrl, wxTextCtrl);

wxBEGIN_EVENT_TABLE(wxSpinTextCtrl, wxTextCtrl)
    EVT_SPIN(wxID_ANY, wxSpinTextCtrl::OnSpin)
    EVT_CHAR(wxSpinTextCtrl::OnChar)
wxEND_EVENT_TABLE()

wxSpinTextCtrl::~wxSpinTextCtrl()
{
    DestroyButton();
}

void wxSpinTextCtrl::DestroyButton()
{
    if (!m_button)
        return;
    // Unlinked first, so that the button's destructor leaves this control be.
    wxSpinTextCtrlButton* button = m_button;
    m_button = nullptr;
    button->m_text = nullptr;
    button->Destroy();
}

bool wxSpinTextCtrl::Create(wxWindow* parent, wxWindowID id, const wxString& value,
                            const wxPoint& pos, const wxSize& size, long style, long spinStyle,
                            const wxValidator& validator, const wxString& name)
{
    m_value = 0;
    m_textChanged = false;
    m_min = INT_MIN;
    m_max = INT_MAX;

    m_button = new wxSpinTextCtrlButton(this);
    if (!m_button->Create(parent, wxID_ANY, pos, size, spinStyle | wxSP_VERTICAL, name)) {
        delete m_button;
        m_button = nullptr;
        return false;
    }
    m_button->SetRange(-32768, 32767);
    m_button->SetValue(0);

    const wxString text = value.empty() ? wxString::Format("%d", m_value) : value;
    if (!wxTextCtrl::Create(parent, id, text, pos, size, style, validator, name)) {
        DestroyButton();
        return false;
    }
    return true;
}

void wxSpinTextCtrl::SetRange(int min, int max)
{
    if (max < min)
        return;
    m_min = min;
    m_max = max;
    const int n = std::clamp(lumenade::LeadingWholeNumber(wxTextCtrl::GetValue()), min, max);
    if (n != m_value)
        SetNumber(n);
}

int wxSpinTextCtrl::GetNumber() const
{
    return lumenade::LeadingWholeNumber(wxTextCtrl::GetValue());
}

void wxSpinTextCtrl::SetNumber(int n)
{
    m_value = n;
    SetValue(wxString::Format("%d", n));
}

bool wxSpinTextCtrl::Show(bool show)
{
    if (!wxTextCtrl::Show(show))
        return false;
    return m_button ? m_button->Show(show) : true;
}

bool wxSpinTextCtrl::Enable(bool enable)
{
    if (!wxTextCtrl::Enable(enable))
        return false;
    return m_button ? m_button->Enable(enable) : true;
}

int wxSpinTextCtrl::ButtonWidth() const
{
    return m_button ? m_button->GetBestSize().GetWidth() : 0;
}

void wxSpinTextCtrl::DoGetSize(int* width, int* height) const
{
    wxTextCtrl::DoGetSize(width, height);
    if (width)
        *width += ButtonWidth();
}

wxSize wxSpinTextCtrl::DoGetBestSize() const
{
    wxSize best = wxTextCtrl::DoGetBestSize();
    best.x += ButtonWidth();
    // The button shares the text's height, and GTK draws it no lower than
    // its own best height without complaint.
    if (m_button)
        best.y = std::max(best.y, m_button->GetBestSize().GetHeight());
    // The text control's own calculation may have cached its size alone.
    CacheBestSize(best);
    return best;
}

void wxSpinTextCtrl::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    const int buttonWidth = ButtonWidth();
    if (buttonWidth == 0) {
        wxTextCtrl::DoSetSize(x, y, width, height, sizeFlags);
        return;
    }
    // Resolve what the caller left open against the pair's own rectangle, so
    // that the text and the button are placed from the same one.
    const wxRect current(GetPosition(), GetSize());
    if (!(sizeFlags & wxSIZE_ALLOW_MINUS_ONE)) {
        if (x == wxDefaultCoord)
            x = current.x;
        if (y == wxDefaultCoord)
            y = current.y;
    }
    if (width == wxDefaultCoord)
        width = (sizeFlags & wxSIZE_AUTO_WIDTH) ? GetBestSize().x : current.width;
    if (height == wxDefaultCoord)
        height = (sizeFlags & wxSIZE_AUTO_HEIGHT) ? GetBestSize().y : current.height;

    wxTextCtrl::DoSetSize(x, y, std::max(width - buttonWidth, 0), height, wxSIZE_ALLOW_MINUS_ONE);
    m_button->SetSize(x + width - buttonWidth, y, buttonWidth, height, wxSIZE_ALLOW_MINUS_ONE);
}

void wxSpinTextCtrl::OnChar(wxKeyEvent& event)
{
    m_textChanged = true;
    event.Skip();
}

void wxSpinTextCtrl::OnSpin(wxSpinEvent& event)
{
    if (m_textChanged) {
        int typed = 0;
        if (WholeNumber(wxTextCtrl::GetValue(), typed))
            m_value = typed;
    }
    m_textChanged = false;
    const long long stepped = static_cast<long long>(m_value) + event.GetPosition();
    SetNumber(static_cast<int>(std::clamp<long long>(stepped, m_min, m_max)));
}
