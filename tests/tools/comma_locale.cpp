// Builds and selects a German numeric locale for locale-independence tests.
#include "tools/comma_locale.h"

#include "support/test_env.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace lumenade_test {

namespace {

const char* const kLocaleName = "de_DE.UTF-8";

bool UsesComma()
{
    const struct lconv* conv = std::localeconv();
    return conv && conv->decimal_point && std::strcmp(conv->decimal_point, ",") == 0;
}

bool Select()
{
    return std::setlocale(LC_NUMERIC, kLocaleName) != nullptr && UsesComma();
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale()
{
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    m_previous = current ? current : "C";
    if (Select()) {
        m_active = true;
        return;
    }
    // Built once for the whole run by the test set-up (make_comma_locale.sh);
    // where it could build none, no test process tries again.
    const char* built = std::getenv("LUMENADE_TEST_LOCALES");
#ifdef LUMENADE_TEST_LOCALES
    if (!built)
        built = LUMENADE_TEST_LOCALES;
#endif
    if (built && *built && ::access(built, F_OK) == 0) {
        setenv("LOCPATH", built, 1);
        m_active = Select();
        return;
    }
    // The set-up has not run (the test binary started by hand): the locale
    // sources ship with glibc; compile the one we need privately.
    std::string dir = MakeTempDir("locales");
    std::string command = "localedef -i de_DE -f UTF-8 '" + dir + "/" + kLocaleName +
                          "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        // localedef returns 1 for mere warnings; the locale may still be usable.
    }
    setenv("LOCPATH", dir.c_str(), 1);
    m_active = Select();
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale(LC_NUMERIC, m_previous.c_str());
}

}  // namespace lumenade_test
