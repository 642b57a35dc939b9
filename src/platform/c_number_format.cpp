// printf in the C locale, whatever locale the application runs under.
#include "platform/c_number_format.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace lumenade {

namespace {

// The C locale object, made once and kept for the run.
locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

wxString FormatCNumber(const char* format, ...)
{
    // uselocale switches only this thread, so other threads keep theirs.
    locale_t c = CLocale();
    locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);

    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[64];
    int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);

    wxString result;
    if (needed >= 0 && static_cast<size_t>(needed) < sizeof small) {
        result = wxString::FromUTF8(small);
    } else if (needed >= 0) {
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        result = wxString::FromUTF8(big.data());
    }
    va_end(again);

    if (c)
        uselocale(previous);
    return result;
}

}  // namespace lumenade
