// The sizer of a panel choice's shared place: it lays every panel over the
// same rectangle and asks for the room the largest panel needs.
#pragma once

#include <wx/sizer.h>

class lmPanelChoice;

class lmPanelChoiceSizer : public wxSizer
{
public:
    lmPanelChoiceSizer() = default;
    /// The choice is not owned; its panels are not added to any sizer.
    explicit lmPanelChoiceSizer(lmPanelChoice* choice) : m_choice(choice) {}
    ~lmPanelChoiceSizer() override = default;

    /// Every panel, shown or hidden, gets the sizer's rectangle.
    void RecalcSizes() override;
    /// The largest width and the largest height of the panels' own sizers'
    /// minima; panels without a sizer do not count.
    wxSize CalcMin() override;
    /// The sizer holds no items of its own, but its place counts whenever it
    /// serves a choice (the toolkit would take an empty sizer for hidden).
    bool AreAnyItemsShown() const override { return m_choice != nullptr; }

private:
    lmPanelChoice* m_choice = nullptr;

    wxDECLARE_CLASS(lmPanelChoiceSizer);
};
