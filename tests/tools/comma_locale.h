// A numeric locale whose decimal separator is ',' for tests that check number
// text stays in the C locale.
#pragma once

#include <string>

namespace lumenade_test {

/// Switches LC_NUMERIC to a locale with ',' as the decimal separator for the
/// object's lifetime (the system's, else the one the test set-up built into
/// the build tree's locale folder, else, when the set-up has not run, one
/// built under the private root) and restores the previous locale afterwards.
class CommaDecimalLocale
{
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    /// False when no such locale could be had; the test should skip.
    bool IsActive() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

}  // namespace lumenade_test
