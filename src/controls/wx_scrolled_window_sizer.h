// A sizer for one window that scrolls in one direction: it asks for the
// window's whole virtual extent across that direction plus a scroll bar, and
// lets the window shrink along it down to its minimum size.
#pragma once

#include <wx/sizer.h>

class wxScrolledWindowSizer : public wxSizer
{
public:
    /// The window (not owned) must exist with its border style: its frame
    /// is measured here, once. orient is wxVERTICAL or wxHORIZONTAL.
    wxScrolledWindowSizer(wxWindow* window, int orient);
    ~wxScrolledWindowSizer() override = default;

    void RecalcSizes() override;
    wxSize CalcMin() override;
    /// The window is the sizer's one item, though not held as one.
    bool AreAnyItemsShown() const override;

private:
    wxWindow* m_window;
    int m_orient;
    int m_frameWidth;
    int m_frameHeight;

    wxDECLARE_CLASS(wxScrolledWindowSizer);
};
