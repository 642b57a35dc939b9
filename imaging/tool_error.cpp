// Texts of error messages.
#include "imaging/tool_error.h"

namespace lmtool {

std::string Sanitized(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Bytes below 0x20 and 0x7f become '?', so "a\nb" gives "a?b"; bytes from 0x80 up are kept,
    // leaving UTF-8 text whole.
    for (unsigned char c : text)
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return out;
}

std::string Quoted(const std::string& text) { return "'" + Sanitized(text) + "'"; }

}  // namespace lmtool
