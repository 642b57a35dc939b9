// The layout steps that the program's dialogs share: the Help, Cancel and OK
// row at the bottom and the final fitting of a dialog to its top sizer.
#pragma once

class wxButton;
class wxDialog;
class wxSizer;

namespace lumenade {

/// Adds the bottom row to the top sizer: "Help" at the left, a stretching
/// spacer spacerWidth pixels wide, then "&Cancel" and "&OK", each button with
/// a 5-pixel border. OK becomes the dialog's default item; it is returned.
wxButton* AddHelpCancelOkRow(wxDialog* dialog, wxSizer* top, int spacerWidth = 50);

/// Turns automatic layout on, makes the sizer the dialog's own, fits the
/// dialog to it, takes the minimum size from it and centres the dialog.
void FitDialogToSizer(wxDialog* dialog, wxSizer* top);

}  // namespace lumenade
