// Entry point of the display-free tests.
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

// Turns a wx assertion into a test failure instead of a message box or abort.
void FailOnAssert(const wxString& file, int line, const wxString& func,
                  const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion failed in " << func << ": " << cond << " " << msg;
}

}  // namespace

int main(int argc, char** argv)
{
    lumenade_test::SetUpPrivateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    lumenade_test::StartEachTestClean();
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxSetAssertHandler(FailOnAssert);
    wxLog::SetActiveTarget(new wxLogStderr);
    return RUN_ALL_TESTS();
}
