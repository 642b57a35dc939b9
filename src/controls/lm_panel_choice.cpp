// The panel choice.
#include "controls/lm_panel_choice.h"

// The base choice is created with no items. Items come only through AddPanel, which keeps item i
// and panel i at the same index.
lmPanelChoice::lmPanelChoice(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name)
    : wxChoice(parent, id, pos, size, 0, nullptr, style, validator, name)
{
}

wxBEGIN_EVENT_TABLE(lmPanelChoice, wxChoice)
    EVT_CHOICE(wxID_ANY, lmPanelChoice::OnChoice)
wxEND_EVENT_TABLE()

bool lmPanelChoice::AddPanel(wxWindow* panel, const wxString& label, bool select)
{
    // A null panel returns false and adds nothing.
    wxCHECK_MSG(panel, false, "a panel choice needs a real panel");
    m_panels.push_back(panel);
    // Append's index matches the panel's index in m_panels as long as every item is added through
    // AddPanel.
    const int index = Append(label);
    if (select) {
        m_current = index;
        SetSelection(index);
    }
    // Show(false) hides each panel added unselected.
    panel->Show(select);
    return true;
}

void lmPanelChoice::OnChoice(wxCommandEvent& event)
{
    // GetInt is the chosen item's index. Not calling Skip ends the event here.
    ShowPanel(event.GetInt());
}

void lmPanelChoice::ShowPanel(int index)
{
    // The current panel is hidden first, even when it is the one being shown again.
    if (m_current >= 0 && m_current < static_cast<int>(m_panels.size()))
        m_panels[m_current]->Hide();
    // An index outside the panels leaves every panel hidden and m_current at -1.
    if (index < 0 || index >= static_cast<int>(m_panels.size())) {
        m_current = -1;
        return;
    }
    m_current = index;
    // SetSelection is skipped when the item is already selected, as it is when the call comes from
    // OnChoice.
    if (GetSelection() != index)
        SetSelection(index);
    m_panels[m_current]->Show();
}
