// A sizer that stacks settings pages in one place.
#include "batch/lm_page_sizer.h"

#include <algorithm>

#include "batch/filter_settings_window.h"

wxIMPLEMENT_CLASS(lmPageSizer, wxSizer);

lmPageSizer::lmPageSizer(FilterSettingsWindow* const* pages, int count)
    : m_Pages(pages), m_PageCount(count)
{
}

void lmPageSizer::RecalcSizes()
{
    if (!m_Pages)
        return;
    for (int i = 0; i < m_PageCount; ++i) {
        // Hidden pages are sized as well, so whichever page the tool choice shows next already
        // fills the whole area without a new layout.
        if (m_Pages[i])
            m_Pages[i]->SetSize(m_position.x, m_position.y, m_size.x, m_size.y);
    }
}

wxSize lmPageSizer::CalcMin()
{
    wxSize min(0, 0);
    if (!m_Pages)
        return min;
    for (int i = 0; i < m_PageCount; ++i) {
        // Null slots and pages without a sizer add nothing to the minimum.
        wxSizer* sizer = m_Pages[i] ? m_Pages[i]->GetSizer() : nullptr;
        if (!sizer)
            continue;
        const wxSize page = sizer->GetMinSize();
        // Example: pages with minimum sizes 200x40 and 150x90 give a minimum of 200x90.
        min.x = std::max(min.x, page.x);
        min.y = std::max(min.y, page.y);
    }
    return min;
}

bool lmPageSizer::AreAnyItemsShown() const
{
    return true;
}
