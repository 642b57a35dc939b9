// The panel validator.
#include "controls/wx_panel_validator.h"

#include <wx/window.h>

namespace {

/// Runs one of the window's own cycle steps on every child of the panel. The
/// toolkit's steps on a window include the window's own validator, so calling
/// them on the panel itself would come straight back here.
template <class Step>
bool ForEachChild(wxWindow* panel, Step step)
{
    if (!panel)
        return false;
    for (wxWindow* child : panel->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        if (!step(child))
            return false;
    }
    return true;
}

}  // namespace

bool wxPanelValidator::Validate(wxWindow* /*parent*/)
{
    return ForEachChild(GetWindow(), [](wxWindow* child) { return child->Validate(); });
}

bool wxPanelValidator::TransferToWindow()
{
    return ForEachChild(GetWindow(),
                        [](wxWindow* child) { return child->TransferDataToWindow(); });
}

bool wxPanelValidator::TransferFromWindow()
{
    return ForEachChild(GetWindow(),
                        [](wxWindow* child) { return child->TransferDataFromWindow(); });
}
