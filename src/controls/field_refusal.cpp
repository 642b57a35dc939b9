// Reporting a refused field.
#include "controls/field_refusal.h"

#include <algorithm>

#include <wx/msgdlg.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/validate.h>
#include <wx/window.h>

#include "controls/lm_field_check.h"
#include "controls/lm_panel_choice.h"

namespace lumenade {

namespace {

/// The panel choice among the window's siblings that switches to it.
void ShowFromPanelChoice(wxWindow* window)
{
    // Only the window's siblings are searched, so a panel choice must share a parent with the
    // panels it switches.
    wxWindow* parent = window->GetParent();
    if (!parent)
        return;
    for (wxWindow* sibling : parent->GetChildren()) {
        auto* choice = dynamic_cast<lmPanelChoice*>(sibling);
        if (!choice)
            continue;
        const auto& panels = choice->GetPanels();
        const auto found = std::find(panels.begin(), panels.end(), window);
        if (found != panels.end()) {
            // ShowPanel hides the panel shown so far and shows this one, and Layout then gives it
            // its place.
            choice->ShowPanel(static_cast<int>(found - panels.begin()));
            parent->Layout();
            return;
        }
    }
}

// Depth-first in child order; root is passed on unchanged as the parent argument of ordinary
// validators.
bool ValidateDescendants(wxWindow* root, wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        // A top-level child, such as an owned dialog, is skipped along with all of its
        // descendants.
        if (child->IsTopLevel())
            continue;
        if (wxValidator* validator = child->GetValidator()) {
            // The lmFieldCheck is found by cross-casting, so it applies to validator classes that
            // also derive from lmFieldCheck.
            if (auto* check = dynamic_cast<lmFieldCheck*>(validator)) {
                // A switched-off field never blocks.
                if (child->IsEnabled() && !check->IsAcceptable()) {
                    ShowRefusedField(child, check->WhatItTakes());
                    return false;
                }
            } else if (!validator->Validate(root)) {
                return false;
            }
        }
        // A window's own validator is checked before its descendants, and the descent also
        // continues below a field that passed.
        if (!ValidateDescendants(root, child))
            return false;
    }
    return true;
}

}  // namespace

bool ValidateFields(wxWindow* root)
{
    return root && ValidateDescendants(root, root);
}

void ShowRefusedField(wxWindow* field, const wxString& message, const wxString& caption,
                      long icon)
{
    wxWindow* top = wxGetTopLevelParent(field);
    // Walks up from the field to just below its top-level window. Each hidden ancestor is switched
    // to through a panel choice that lists it, so nested panels open from the inside out.
    for (wxWindow* w = field; w && w != top; w = w->GetParent()) {
        if (!w->IsShown())
            ShowFromPanelChoice(w);
    }
    field->SetFocus();
    if (auto* entry = dynamic_cast<wxTextEntry*>(field))
        entry->SelectAll();
    // A given caption wins; otherwise the top-level window's label is used, and an empty title
    // when there is no top-level window.
    const wxString title = !caption.empty() ? caption : top ? top->GetLabel() : wxString();
    // An icon of 0 means the exclamation icon.
    wxMessageBox(message, title, wxOK | (icon ? icon : wxICON_EXCLAMATION), top);
}

}  // namespace lumenade
