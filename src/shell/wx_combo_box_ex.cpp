// The toolbar's zoom combo box.
#include "shell/wx_combo_box_ex.h"

#include <dlfcn.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxComboBoxEx, wxComboBox);

wxBEGIN_EVENT_TABLE(wxComboBoxEx, wxComboBox)
    EVT_CHAR(wxComboBoxEx::OnChar)
wxEND_EVENT_TABLE()

wxComboBoxEx::wxComboBoxEx(wxWindow* parent, wxWindowID id, const wxString& value,
                           const wxPoint& pos, const wxSize& size, int n,
                           const wxString choices[], long style, const wxValidator& validator,
                           const wxString& name)
    : wxComboBox(parent, id, value, pos, size, n, choices, style, validator, name)
{
    Bind(wxEVT_COMBOBOX_DROPDOWN, &wxComboBoxEx::OnDropDown, this);
}

void wxComboBoxEx::OnChar(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_RETURN) {
        wxCommandEvent enter(wxEVT_TEXT_ENTER, GetId());
        InitCommandEvent(enter);
        enter.SetString(GetValue());
        if (GetEventHandler()->ProcessEvent(enter))
            return;
    }
    event.Skip();
}

void wxComboBoxEx::ShowValue(const wxString& text, int entry)
{
    m_shownEntry = entry;
    SetSelection(entry);
    if (GetValue() != text)
        ChangeValue(text);
}

void wxComboBoxEx::OnDropDown(wxCommandEvent& event)
{
    event.Skip();
    // GTK highlights its remembered entry as the last step of opening.
    if (m_shownEntry == wxNOT_FOUND)
        CallAfter(&wxComboBoxEx::ClearStaleHighlight);
}

namespace {

// GTK's own calls, looked up in the running program (the toolkit is linked
// in; its headers are not needed for three calls). Each is null where absent.
template <typename Function>
Function GtkCall(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void wxComboBoxEx::ClearStaleHighlight()
{
    using PopupAccessible = void* (*)(void*);
    using AccessibleWidget = void* (*)(void*);
    using Deselect = void (*)(void*);
    static const auto popupAccessible = GtkCall<PopupAccessible>("gtk_combo_box_get_popup_accessible");
    static const auto accessibleWidget = GtkCall<AccessibleWidget>("gtk_accessible_get_widget");
    static const auto deselect = GtkCall<Deselect>("gtk_menu_shell_deselect");
    if (m_shownEntry != wxNOT_FOUND || !popupAccessible || !accessibleWidget || !deselect || !GetHandle())
        return;
    void* accessible = popupAccessible(GetHandle());
    if (void* menu = accessible ? accessibleWidget(accessible) : nullptr)
        deselect(menu);
}
