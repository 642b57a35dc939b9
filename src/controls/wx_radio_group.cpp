// A set of radio buttons turned into one choice with one id.
#include "controls/wx_radio_group.h"

#include <wx/window.h>

#include "controls/wx_null_validator.h"
#include "controls/wx_proxy_validator.h"

wxBEGIN_EVENT_TABLE(wxRadioGroup, wxEvtHandler)
wxEND_EVENT_TABLE()

wxRadioGroup::wxRadioGroup(wxWindow* parent, int groupId) : m_parent(parent), m_id(groupId)
{
}

wxWindow* wxRadioGroup::Add(wxWindow* member)
{
    m_ids.Add(member->GetId());
    Bind(wxEVT_RADIOBUTTON, &wxRadioGroup::OnRadioButton, this, member->GetId());
    member->Enable(m_enabled);
    return member;
}

wxRadioButton* wxRadioGroup::AddRadioButton(wxWindow* parent, wxWindowID id,
                                            const wxString& label, const wxPoint& pos,
                                            const wxSize& size, long style, const wxString& name)
{
    auto* button = new wxRadioButton(parent, id, label, pos, size, style,
                                     wxProxyValidator<wxNullValidator>(this, wxNullValidator()),
                                     name);
    Add(button);
    return button;
}

void wxRadioGroup::Enable(bool enable)
{
    m_enabled = enable;
    if (!m_parent)
        return;
    for (int id : m_ids)
        if (wxWindow* member = m_parent->FindWindow(id))
            member->Enable(enable);
}

void wxRadioGroup::OnRadioButton(wxCommandEvent& event)
{
    // Pass the member's own event on in every case: it goes on to the
    // button and its parent as usual.
    event.Skip();
    if (event.GetInt() == 0)
        return;
    const int index = m_ids.Index(event.GetId());
    if (index == wxNOT_FOUND)
        return;
    wxCommandEvent chosen(wxEVT_RADIOBOX, m_id);
    chosen.SetInt(index);
    chosen.SetEventObject(this);
    m_parent->GetEventHandler()->ProcessEvent(chosen);
}
