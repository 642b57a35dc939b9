// Reading whole numbers with a range check.
#include "platform/whole_number.h"

#include <cerrno>
#include <cstdlib>

namespace lumenade {

bool ParseWholeNumber(const wxString& text, long min, long max, long& value)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    if (t.empty())
        return false;
    const wxScopedCharBuffer utf8 = t.utf8_str();
    const char* begin = utf8.data();
    // Only a sign and digits: strtol would also take blanks after the sign.
    const char* digits = (*begin == '-' || *begin == '+') ? begin + 1 : begin;
    if (*digits < '0' || *digits > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(begin, &end, 10);
    if (*end != '\0' || errno == ERANGE || read < min || read > max)
        return false;
    value = read;
    return true;
}

}  // namespace lumenade
