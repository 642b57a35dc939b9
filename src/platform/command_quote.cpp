// Quoting for wxExecute's argument splitting.
#include "platform/command_quote.h"

namespace lumenade {

wxString QuoteCommandArgument(const wxString& text)
{
    wxString quoted;
    quoted.reserve(text.length() + 2);
    quoted += '"';
    for (wxUniChar ch : text) {
        if (ch == '\\' || ch == '"')
            quoted += '\\';
        quoted += ch;
    }
    quoted += '"';
    return quoted;
}

}  // namespace lumenade
