// The settings file of the running application: the default file lies in the
// Retinex working folder and a save is confirmed with a message box.
#include "tools/retinex_settings.h"

#include "support/app_fixture.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

class RetinexFileAppTest : public lumenade_test::AppFixture
{
protected:
    void SetUp() override
    {
        home = lumenade_test::MakeTempDir("retinexhome");
        ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(home + "/maskdir")));
        ::setenv("RETINEXHOME", home.c_str(), 1);
        lumenade_test::AppFixture::SetUp();
    }
    void TearDown() override
    {
        lumenade_test::AppFixture::TearDown();
        ::unsetenv("RETINEXHOME");
    }
    std::string home;
};

TEST_F(RetinexFileAppTest, SaveAndLoadUseTheWorkingFolderAndConfirmTheSave)
{
    RetinexSettings settings;
    settings.gain = 123.0;
    bool saved = false;
    wxTEST_DIALOG(saved = settings.Save(),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("retinex.rc saved"));
    ASSERT_TRUE(saved);
    const std::string rc = home + "/maskdir/retinex.rc";
    EXPECT_NE(lumenade_test::ReadFile(rc).find("\ngain 123.0000\n"), std::string::npos);

    RetinexSettings loaded;
    ASSERT_TRUE(loaded.Load());
    EXPECT_DOUBLE_EQ(loaded.gain, 123.0);
}

}  // namespace
