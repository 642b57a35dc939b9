// Reading whole numbers as their leading number.
#include "platform/whole_number.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace lumenade {

int LeadingWholeNumber(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // strtoll saturates at its own limits, which lie beyond int's.
    const long long read = std::strtoll(utf8.data(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(read, INT_MIN, INT_MAX));
}

}  // namespace lumenade
