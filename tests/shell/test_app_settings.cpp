// The settings object: Retinex defaults, the tool and working directories,
// and writing the settings back when it goes.
#include "shell/app_settings.h"

#include "support/test_env.h"

#include <cstdlib>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/config.h>

namespace {

// Each test starts with no global wx config object, a machine Retinex source with no override file
// and the program directory /usr/lib/lumenade, and RETINEXHOME unset; TearDown undoes all of these
// so later tests see none of it.
class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that UserFolder can predict the per-user working folder, and so that a test that
        // changes XDG_DATA_HOME can put it back.
        m_dataHome = std::getenv("XDG_DATA_HOME");
        // wxConfigBase::Set returns the previous global config, so deleting it drops whatever an
        // earlier test left behind and the next AppSettings starts from a config of its own.
        delete wxConfigBase::Set(nullptr);
        MachineRetinexHomeSource machine;
        machine.overrideFile.clear();
        // The tests expect this folder back, with a trailing slash, as the registry Retinex home.
        machine.programDirectory = "/usr/lib/lumenade";
        ProgramSettings::SetMachineRetinexHomeSource(machine);
        ::unsetenv("RETINEXHOME");
    }
    void TearDown() override
    {
        ::unsetenv("RETINEXHOME");
        delete wxConfigBase::Set(nullptr);
        ProgramSettings::SetMachineRetinexHomeSource(MachineRetinexHomeSource());
    }

    // The working folder the settings fall back to: $XDG_DATA_HOME/Lumenade/maskdir/, with a
    // trailing slash, so that appending "retinex.rc" gives the rc path.
    std::string UserFolder() const { return m_dataHome + "/Lumenade/maskdir/"; }

    std::string m_dataHome;
};

}  // namespace

TEST_F(AppSettingsTest, StartsFromDefaultRetinexSettingsAndTheMachineToolFolder)
{
    AppSettings settings;
    EXPECT_EQ(settings.GetRetinexSettings().processmode, RETINEX_MODE_SCENIC);
    EXPECT_EQ(settings.GetRetinexSettings().scales.size(), 3u);
    EXPECT_EQ(settings.GetRegistryRetinexHome(), "/usr/lib/lumenade/");
    EXPECT_EQ(settings.GetRetinexHome(), UserFolder());
    EXPECT_EQ(settings.GetRetinexRcPath(), UserFolder() + "retinex.rc");
    EXPECT_FALSE(settings.GetDebugExternalCommands());
}

TEST_F(AppSettingsTest, TheUserFolderIsMadePrivateOnFirstUse)
{
    // The "/fresh" suffix leaves the data folder itself missing, so three levels (data, Lumenade,
    // maskdir) must be created and checked.
    const std::string data = lumenade_test::MakeTempDir("data") + "/fresh";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    AppSettings settings;
    // The variable is restored right after this read, before any ASSERT in the loop can end the
    // test early.
    const std::string folder = settings.GetRetinexHome().utf8_string();
    ::setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
    EXPECT_EQ(folder, data + "/Lumenade/maskdir/");
    for (const std::string& made : {data, data + "/Lumenade", folder}) {
        struct stat st;
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
        // Masking with 0777 drops the file-type bits, so only the permissions are compared: owner
        // only, for every created level.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}

TEST_F(AppSettingsTest, DirectoriesFollowTheSettingAndTheEnvironmentList)
{
    const std::string withMask = lumenade_test::MakeTempDir("with");
    ASSERT_EQ(::mkdir((withMask + "/maskdir").c_str(), 0700), 0);
    const std::string withoutMask = lumenade_test::MakeTempDir("without");
    const std::string user = UserFolder();

    struct Case
    {
        std::string setting;
        const char* environment;  // null: not set
        std::string toolDirectory;
        std::string workingDirectory;
    };
    // The empty leading and trailing entries are skipped, and withoutMask has no maskdir, so
    // withMask is the entry picked: the working folder becomes withMask/maskdir/.
    const std::string list = ";" + withoutMask + ";" + withMask + ";";
    // The first two cases show that a trailing slash is added only once and that an empty
    // RETINEXHOME acts like an unset one. An empty setting gives an empty tool folder. A single
    // entry without a maskdir falls back to the user folder.
    const Case cases[] = {
        {"/opt/retinex", nullptr, "/opt/retinex/", user},
        {"/opt/retinex/", "", "/opt/retinex/", user},
        {"", nullptr, "", user},
        {"/opt/retinex", list.c_str(), "/opt/retinex/", withMask + "/maskdir/"},
        {"/opt/retinex", withoutMask.c_str(), "/opt/retinex/", user},
        // A setting naming a folder of the user's with a maskdir keeps it.
        {withMask, nullptr, withMask + "/", withMask + "/maskdir/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting + " / " + (c.environment ? c.environment : "(unset)"));
        if (c.environment)
            ::setenv("RETINEXHOME", c.environment, 1);
        else
            ::unsetenv("RETINEXHOME");
        AppSettings settings;
        // Set after construction, so the getters below must read the setting each time they are
        // called.
        settings.GetProgramSettings().m_RetinexHome = c.setting;
        EXPECT_EQ(settings.GetRegistryRetinexHome(), c.toolDirectory);
        EXPECT_EQ(settings.GetRetinexHome(), c.workingDirectory);
        EXPECT_EQ(settings.GetRetinexRcPath(), c.workingDirectory + "retinex.rc");
    }
}

TEST_F(AppSettingsTest, WritesTheProgramSettingsWhenDestroyed)
{
    {
        AppSettings settings;
        settings.GetProgramSettings().m_DebugExternalCommands = true;
        settings.GetProgramSettings().m_AutoZoomMax = 42;
    }
    // Dropping the global config makes `again` build a new one, so the values can only come from
    // what the destructor wrote.
    delete wxConfigBase::Set(nullptr);
    AppSettings again;
    EXPECT_TRUE(again.GetDebugExternalCommands());
    EXPECT_EQ(again.GetProgramSettings().m_AutoZoomMax, 42);
}
