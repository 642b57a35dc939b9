// The tool directory and Retinex working directory rules.
#include "shell/retinex_directories.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using lumenade::RetinexWorkingDirectory;
using lumenade::ToolDirectoryFromSetting;

TEST(RetinexDirectories, ToolDirectoryGetsOneTrailingSlash)
{
    EXPECT_EQ(ToolDirectoryFromSetting(""), "");
    EXPECT_EQ(ToolDirectoryFromSetting("/opt/retinex"), "/opt/retinex/");
    EXPECT_EQ(ToolDirectoryFromSetting("/opt/retinex/"), "/opt/retinex/");
    EXPECT_EQ(ToolDirectoryFromSetting("/"), "/");
    EXPECT_EQ(ToolDirectoryFromSetting("relative"), "relative/");
}

TEST(RetinexDirectories, FallsBackToToolDirectoryWithoutCheck)
{
    EXPECT_EQ(RetinexWorkingDirectory(nullptr, "/no/such/tools/"), "/no/such/tools/maskdir/");
    EXPECT_EQ(RetinexWorkingDirectory("", "/t/"), "/t/maskdir/");
    EXPECT_EQ(RetinexWorkingDirectory(nullptr, ""), "maskdir/");
    EXPECT_EQ(RetinexWorkingDirectory(";;/no/such/a;/no/such/b;", "/t/"), "/t/maskdir/");
}

TEST(RetinexDirectories, FirstEnvironmentEntryWithMaskdirWins)
{
    const std::string a = lumenade_test::MakeTempDir("a");
    const std::string b = lumenade_test::MakeTempDir("b");
    ASSERT_EQ(::mkdir((b + "/maskdir").c_str(), 0700), 0);

    // Only b has a maskdir: empty entries and a without one are passed over.
    std::string list = ";;" + a + ";" + b + "/;";
    EXPECT_EQ(RetinexWorkingDirectory(list.c_str(), "/t/"), b + "/maskdir/");

    // Both have one: the first wins.
    ASSERT_EQ(::mkdir((a + "/maskdir").c_str(), 0700), 0);
    EXPECT_EQ(RetinexWorkingDirectory(list.c_str(), "/t/"), a + "/maskdir/");

    // A plain file called maskdir does not count.
    const std::string c = lumenade_test::MakeTempDir("c");
    ASSERT_TRUE(lumenade_test::WriteFile(c + "/maskdir", "x"));
    list = c + ";" + b;
    EXPECT_EQ(RetinexWorkingDirectory(list.c_str(), "/t/"), b + "/maskdir/");
}
