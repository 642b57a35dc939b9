// A sizer that stacks a window's settings pages in one place: every page,
// shown or hidden, gets the whole area, which is as large as the largest
// page, so switching pages never changes the layout.
#pragma once

#include <wx/sizer.h>

class FilterSettingsWindow;

class lmPageSizer : public wxSizer
{
public:
    /// pages: an array of count pages, not owned; it must outlive the sizer.
    lmPageSizer(FilterSettingsWindow* const* pages, int count);

    /// Every page gets the sizer's position and size.
    void RecalcSizes() override;
    /// The largest minimum width and height of the pages' own sizers.
    wxSize CalcMin() override;
    /// Always true: with no items of its own, the toolkit would otherwise
    /// take the sizer for hidden and never place it.
    bool AreAnyItemsShown() const override;

private:
    FilterSettingsWindow* const* m_Pages;
    int m_PageCount;

    wxDECLARE_CLASS(lmPageSizer);
};
