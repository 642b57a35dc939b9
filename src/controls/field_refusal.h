// Validation of a dialog's fields that tells the user why OK or Execute did
// nothing: the first refused field is brought into view, focused and
// selected, and one line says what it takes.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace lumenade {

/// Validates every descendant of root that has a validator, hidden ones
/// included, in creation order. A validator that is an lmFieldCheck is
/// asked silently, only while its field is enabled, and its refusal is
/// reported by ShowRefusedField; any other validator validates as usual.
/// False at the first refusal.
bool ValidateFields(wxWindow* root);

/// Shows the panel that holds the field where a panel choice hides it,
/// gives the field the focus, selects its text and shows the message over
/// the field's top-level window, captioned with that window's title unless
/// a caption is given; icon is a wxICON_* style.
void ShowRefusedField(wxWindow* field, const wxString& message,
                      const wxString& caption = wxString(), long icon = 0);

}  // namespace lumenade
