// Entry point of the GUI tests: a real LumenadeApp object with the toolkit
// initialised (OnInit is not run; tests that need the started application run
// it themselves), asserts and GTK's complaints turned into failures, the log
// captured.
#include "shell/lumenade_app.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/init.h>

namespace lumenade_test {
void InstallGuiTestHooks();
bool WaitForDisplay();
}

namespace {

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
    // Listing the tests (as test discovery does) needs neither the toolkit
    // nor a display, so it never waits for one.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    lumenade_test::FailOnToolkitComplaints();
    wxApp::SetInstance(new LumenadeApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!lumenade_test::WaitForDisplay() || !wxEntryStart(wxArgc, wxArgv)) {
        fprintf(stderr, "cannot initialise the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    lumenade_test::InstallGuiTestHooks();
    int rc = RUN_ALL_TESTS();
    wxEntryCleanup();
    return rc;
}
