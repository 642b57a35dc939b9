// The shared dialog layout steps.
#include "controls/dialog_layout.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

namespace lumenade {

wxButton* AddHelpCancelOkRow(wxDialog* dialog, wxSizer* top, const HelpCancelOkRow& style)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(dialog, wxID_HELP, "Help"), 0, wxALL, 5);
    // The spacer's proportion of 1 takes all spare width, which pushes Cancel and OK to the right
    // edge.
    row->Add(style.spacerWidth, style.spacerHeight, 1);
    row->Add(new wxButton(dialog, wxID_CANCEL, style.cancelLabel), 0, wxALL, 5);
    auto* ok = new wxButton(dialog, wxID_OK, style.okLabel);
    row->Add(ok, 0, wxALL, 5);
    top->Add(row, 0, wxEXPAND);
    if (style.okIsDefault)
        ok->SetDefault();
    return ok;
}

void FitDialogToSizer(wxDialog* dialog, wxSizer* top)
{
    dialog->SetAutoLayout(true);
    // The dialog takes over the sizer. Fit then sizes the dialog to the sizer's minimum, and
    // SetSizeHints makes that size the smallest the dialog can be.
    dialog->SetSizer(top);
    top->Fit(dialog);
    top->SetSizeHints(dialog);
    dialog->Centre(wxBOTH);
}

}  // namespace lumenade
