// Whole numbers typed into fields: read as the number the text begins with,
// never wrapped.
#pragma once

#include <wx/string.h>

namespace lumenade {

/// The decimal whole number the text begins with (leading blanks and a sign
/// allowed, anything may follow), 0 when it begins with none: "12px" reads
/// as 12. A number beyond the range of int reads as int's nearest limit, so
/// that it never turns into some other, smaller number.
int LeadingWholeNumber(const wxString& text);

}  // namespace lumenade
