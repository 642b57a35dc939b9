// The layout steps that the program's dialogs share: the Help, Cancel and OK
// row at the bottom and the final fitting of a dialog to its top sizer.
#pragma once

class wxButton;
class wxDialog;
class wxSizer;

namespace lumenade {

/// How a dialog's bottom row looks: the Cancel and OK labels, the size of the
/// stretching spacer after Help, and whether OK becomes the default item. The
/// defaults are those of the settings dialogs.
struct HelpCancelOkRow {
    const char* cancelLabel = "&Cancel";
    const char* okLabel = "&OK";
    int spacerWidth = 50;
    int spacerHeight = 0;
    bool okIsDefault = true;
};

/// Adds the bottom row to the top sizer: "Help" at the left, the stretching
/// spacer, then Cancel and OK, each button with a 5-pixel border. Returns OK.
wxButton* AddHelpCancelOkRow(wxDialog* dialog, wxSizer* top,
                             const HelpCancelOkRow& style = HelpCancelOkRow());

/// Turns automatic layout on, makes the sizer the dialog's own, fits the
/// dialog to it, takes the minimum size from it and centres the dialog.
void FitDialogToSizer(wxDialog* dialog, wxSizer* top);

}  // namespace lumenade
