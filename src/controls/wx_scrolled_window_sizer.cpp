// The scrolled-window sizer.
#include "controls/wx_scrolled_window_sizer.h"

#include <wx/settings.h>
#include <wx/window.h>

wxIMPLEMENT_CLASS(wxScrolledWindowSizer, wxSizer);

wxScrolledWindowSizer::wxScrolledWindowSizer(wxWindow* window, int orient)
    : m_window(window), m_orient(orient)
{
    const wxSize full = window->GetSize();
    const wxSize client = window->GetClientSize();
    // The frame is the full size less the client size. It is measured only once here, so a later
    // change of border is not seen.
    m_frameWidth = full.x - client.x;
    m_frameHeight = full.y - client.y;
}

void wxScrolledWindowSizer::RecalcSizes()
{
    // The window takes the whole rectangle that the parent sizer gave this sizer.
    m_window->SetSize(m_position.x, m_position.y, m_size.x, m_size.y, wxSIZE_AUTO);
}

wxSize wxScrolledWindowSizer::CalcMin()
{
    const wxSize virtualSize = m_window->GetVirtualSize();
    int width = 0;
    int height = 0;
    if (m_orient == wxVERTICAL) {
        // Across the scroll direction, the sizer asks for the whole virtual width plus the
        // vertical scroll bar. Along it, it asks only for the window's minimum height.
        width = virtualSize.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_window);
        height = m_window->GetMinHeight();
    } else {
        width = m_window->GetMinWidth();
        height = virtualSize.y + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, m_window);
    }
    // Example: a virtual width of 200, a 15-pixel scroll bar and a 4-pixel frame give 200 + 15 + 4
    // + 1 = 221.
    return wxSize(width + m_frameWidth + 1, height + m_frameHeight + 1);
}

bool wxScrolledWindowSizer::AreAnyItemsShown() const
{
    return m_window->IsShown();
}
