// The panel choice's sizer.
#include "controls/lm_panel_choice_sizer.h"

#include <algorithm>

#include "controls/lm_panel_choice.h"

wxIMPLEMENT_CLASS(lmPanelChoiceSizer, wxSizer);

// Every panel, hidden ones included, gets the same rectangle, so switching panels needs no new
// layout.
void lmPanelChoiceSizer::RecalcSizes()
{
    if (!m_choice)
        return;
    for (wxWindow* panel : m_choice->GetPanels())
        panel->SetSize(m_position.x, m_position.y, m_size.x, m_size.y, wxSIZE_AUTO);
}

wxSize lmPanelChoiceSizer::CalcMin()
{
    // Without a choice the minimum is wxDefaultSize, which is -1 by -1.
    if (!m_choice)
        return wxDefaultSize;
    wxSize size(0, 0);
    for (wxWindow* panel : m_choice->GetPanels()) {
        // A panel without its own sizer adds nothing. Width and height are the largest of each
        // separately, so panels with minimums of 200 by 50 and 120 by 80 give 200 by 80.
        if (wxSizer* own = panel->GetSizer()) {
            const wxSize min = own->CalcMin();
            size.x = std::max(size.x, min.x);
            size.y = std::max(size.y, min.y);
        }
    }
    return size;
}
