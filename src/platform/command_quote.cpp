// Quoting for wxExecute's argument splitting.
#include "platform/command_quote.h"

#include <wx/cmdline.h>
#include <wx/strconv.h>

namespace lumenade {

wxString QuoteCommandArgument(const wxString& text)
{
    // Room for the two quotes; each escape added below may grow the string past this.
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

std::vector<std::string> CommandArgumentBytes(const wxString& command)
{
    std::vector<std::string> args;
    // This uses the same Unix splitting rules as wxExecute, which QuoteCommandArgument's escaping
    // is written for.
    for (const wxString& arg : wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX)) {
        const wxCharBuffer bytes = arg.mb_str(*wxConvFileName);
        // A failed conversion gives a null buffer. It is kept as an empty argument so the
        // arguments keep their count and order.
        args.emplace_back(bytes.data() ? bytes.data() : "");
    }
    return args;
}

}  // namespace lumenade
