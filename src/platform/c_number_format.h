// Number text that never follows the user's locale: tool command lines and the
// Retinex settings file always use '.' as the decimal separator.
#pragma once

#include <wx/string.h>

namespace lumenade {

/// printf-style formatting in the C locale ("%6.3f" of 1.4 is " 1.400" even
/// under a locale whose decimal separator is ',').
wxString FormatCNumber(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace lumenade
