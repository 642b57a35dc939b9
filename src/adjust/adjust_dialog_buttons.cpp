// The bottom row of the adjustment dialogs.
#include "adjust/adjust_dialog_buttons.h"

#include <wx/button.h>
#include <wx/sizer.h>

// Help sits at the left; the 20 x 1 spacer has proportion 1, so it takes all spare width and
// pushes Cancel and OK to the right.
wxSizer* CreateHelpCancelOkRow(wxWindow* parent)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(parent, wxID_HELP, "Help"), 0, wxALL, 5);
    row->Add(20, 1, 1, wxEXPAND | wxALL, 0);
    row->Add(new wxButton(parent, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    row->Add(new wxButton(parent, wxID_OK, "OK"), 0, wxALL, 5);
    return row;
}
