// The bottom row of the adjustment dialogs: Help at the left, a stretching
// spacer, then Cancel and OK.
#pragma once

class wxSizer;
class wxWindow;

/// A horizontal row with the three buttons (ids wxID_HELP, wxID_CANCEL,
/// wxID_OK), each with a border of 5, and a 20 x 1 spacer that stretches.
wxSizer* CreateHelpCancelOkRow(wxWindow* parent);
