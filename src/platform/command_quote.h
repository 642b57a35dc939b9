// Quoting of one argument inside a command line that wxExecute splits with
// its Unix rules (no shell is involved).
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

namespace lumenade {

/// The text in double quotes with every '\' and '"' escaped by a '\', so the
/// toolkit's splitting gives back exactly the original text as one argument
/// whatever it holds (blanks, quotes, a leading '-'). An ordinary path comes
/// out as '"' + path + '"'.
wxString QuoteCommandArgument(const wxString& text);

/// Splits a command line as the toolkit does (Unix rules, no shell) and
/// gives each argument as the bytes the file system knows it by: the text
/// goes through the file-name conversion, so a name that is not UTF-8 (held
/// in the string as the conversion's stand-in characters) reaches the
/// program byte for byte.
std::vector<std::string> CommandArgumentBytes(const wxString& command);

}  // namespace lumenade
