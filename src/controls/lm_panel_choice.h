// A drop-down choice that switches between panels sharing one place in a
// dialog: item i stands for panel i, and only the chosen item's panel shows.
#pragma once

#include <vector>

#include <wx/choice.h>

class lmPanelChoice : public wxChoice
{
public:
    /// Creates the choice with no items and no panels.
    lmPanelChoice(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0,
                  const wxValidator& validator = wxDefaultValidator,
                  const wxString& name = wxASCII_STR(wxChoiceNameStr));

    /// Adds the panel (not owned, never null) with its item label. A selected
    /// panel becomes the current one and is shown; any other is hidden.
    /// Returns true.
    bool AddPanel(wxWindow* panel, const wxString& label, bool select);

    const std::vector<wxWindow*>& GetPanels() const { return m_panels; }
    /// Index of the panel shown, -1 while none is.
    int GetCurrent() const { return m_current; }
    /// Shows panel index in place of the current one and selects its item,
    /// as choosing the item does; an index outside the panels shows none.
    void ShowPanel(int index);

private:
    /// The user chose an item: its panel replaces the one shown. The event
    /// goes no further.
    void OnChoice(wxCommandEvent& event);

    std::vector<wxWindow*> m_panels;
    int m_current = -1;

    wxDECLARE_EVENT_TABLE();
};
