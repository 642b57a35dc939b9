// Quoting of one argument inside a command line that wxExecute splits with
// its Unix rules (no shell is involved).
#pragma once

#include <wx/string.h>

namespace lumenade {

/// The text in double quotes with every '\' and '"' escaped by a '\', so the
/// toolkit's splitting gives back exactly the original text as one argument
/// whatever it holds (blanks, quotes, a leading '-'). An ordinary path comes
/// out as '"' + path + '"'.
wxString QuoteCommandArgument(const wxString& text);

}  // namespace lumenade
