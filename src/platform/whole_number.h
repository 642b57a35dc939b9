// Whole numbers typed into fields: read with a range check, never wrapped.
#pragma once

#include <wx/string.h>

namespace lumenade {

/// Reads text as a decimal whole number with an optional sign, blanks
/// around it allowed. True, with value set, only when that is all the text
/// holds and the number lies within [min, max]; otherwise value is left
/// alone (a number too large for any type counts as out of range).
bool ParseWholeNumber(const wxString& text, long min, long max, long& value);

}  // namespace lumenade
