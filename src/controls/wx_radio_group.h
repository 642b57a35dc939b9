// A set of radio buttons that are ordinary children of a window, turned
// into one choice with one id: the window handles a single radio-box
// selection event whose integer is the index of the chosen member.
#pragma once

#include <wx/dynarray.h>
#include <wx/event.h>
#include <wx/radiobut.h>

/// Not a window: the members are children of their parent window, and
/// their events reach the group through proxy validators. The group must
/// outlive its members (delete it only after they are destroyed).
class wxRadioGroup : public wxEvtHandler
{
public:
    /// Members are looked up under parent, which receives the group's
    /// events, each with the id groupId.
    wxRadioGroup(wxWindow* parent, int groupId);
    ~wxRadioGroup() override = default;

    /// Appends member (its index is its place in the order of adding),
    /// handles its radio-button events and enables it as the group is.
    /// Events reach the group only through a proxy validator pointing at it,
    /// as AddRadioButton gives one.
    wxWindow* Add(wxWindow* member);

    /// Creates a radio button with these arguments and a proxy validator
    /// whose target is the group, and adds it.
    wxRadioButton* AddRadioButton(wxWindow* parent, wxWindowID id, const wxString& label,
                                  const wxPoint& pos = wxDefaultPosition,
                                  const wxSize& size = wxDefaultSize, long style = 0,
                                  const wxString& name = "radioButton");

    /// Enables or disables every member, and members added later.
    virtual void Enable(bool enable);

    int GetId() const { return m_id; }
    bool IsEnabled() const { return m_enabled; }

private:
    void OnRadioButton(wxCommandEvent& event);

    wxArrayInt m_ids;
    wxWindow* m_parent;
    int m_id;
    bool m_enabled = true;

    wxDECLARE_EVENT_TABLE();
};
