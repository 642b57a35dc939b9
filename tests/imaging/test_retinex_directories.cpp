// The tool directory and Retinex working directory rules.
#include "imaging/retinex_directories.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using lumenade::MakePrivateDirectories;
using lumenade::MakeRunDirectory;
using lumenade::RemoveRunDirectory;
using lumenade::RetinexWorkingDirectory;
using lumenade::ToolDirectoryFromSetting;
using lumenade::UserWorkingDirectory;

// ToolDirectoryFromSetting adds a slash only when the setting lacks one, so "/opt/retinex" and
// "/opt/retinex/" both give "/opt/retinex/". An empty setting stays empty rather than becoming
// "/", and a relative setting stays relative.
TEST(RetinexDirectories, ToolDirectoryGetsOneTrailingSlash)
{
    EXPECT_EQ(ToolDirectoryFromSetting(""), "");
    EXPECT_EQ(ToolDirectoryFromSetting("/opt/retinex"), "/opt/retinex/");
    EXPECT_EQ(ToolDirectoryFromSetting("/opt/retinex/"), "/opt/retinex/");
    EXPECT_EQ(ToolDirectoryFromSetting("/"), "/");
    EXPECT_EQ(ToolDirectoryFromSetting("relative"), "relative/");
}

TEST(RetinexDirectories, UserFolderFollowsTheXdgDataDirectory)
{
    // The user folder is the XDG data folder followed by "Lumenade/maskdir/", and a trailing slash
    // on the data folder is not doubled.
    EXPECT_EQ(UserWorkingDirectory("/x/data", "/home/pat"), "/x/data/Lumenade/maskdir/");
    EXPECT_EQ(UserWorkingDirectory("/x/data/", "/home/pat"), "/x/data/Lumenade/maskdir/");
    // A relative XDG_DATA_HOME is to be ignored.
    EXPECT_EQ(UserWorkingDirectory("rel", "/home/pat"), "/home/pat/.local/share/Lumenade/maskdir/");
    // With no XDG data folder, the home folder's ".local/share" takes its place.
    EXPECT_EQ(UserWorkingDirectory(nullptr, "/home/pat"), "/home/pat/.local/share/Lumenade/maskdir/");
    // With neither folder known, the result is empty, not a path relative to the current folder.
    EXPECT_EQ(UserWorkingDirectory("", ""), "");
}

// The first argument is a semicolon-separated list of folders. When no entry in it has a maskdir,
// a maskdir beside the tools wins only if this user can write it. Otherwise the user folder passed
// last is returned.
TEST(RetinexDirectories, FallsBackToTheUserFolderUnlessTheToolFolderHasOneOfOurs)
{
    const std::string user = "/home/pat/.local/share/Lumenade/maskdir/";
    EXPECT_EQ(RetinexWorkingDirectory(nullptr, "/no/such/tools/", user), user);
    EXPECT_EQ(RetinexWorkingDirectory("", "/t/", user), user);
    EXPECT_EQ(RetinexWorkingDirectory(nullptr, "", user), user);
    // Empty entries and folders that do not exist are skipped, so this list ends in the fallback.
    EXPECT_EQ(RetinexWorkingDirectory(";;/no/such/a;/no/such/b;", "/t/", user), user);

    // A maskdir of our own beside the tools is used; one we cannot write
    // (an installation's, root's) is not.
    const std::string tools = lumenade_test::MakeTempDir("tools") + "/";
    // Mode 0700 makes the maskdir writable by this user, so it is chosen over the user folder.
    ASSERT_EQ(::mkdir((tools + "maskdir").c_str(), 0700), 0);
    EXPECT_EQ(RetinexWorkingDirectory(nullptr, tools, user), tools + "maskdir/");
    // Root can write even a 0500 folder, so the unwritable case can only be seen by another user.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod((tools + "maskdir").c_str(), 0500), 0);
        EXPECT_EQ(RetinexWorkingDirectory(nullptr, tools, user), user);
        ::chmod((tools + "maskdir").c_str(), 0700);
    }
    // The root folder "/" has no maskdir of ours.
    EXPECT_EQ(RetinexWorkingDirectory(nullptr, "/", user), user);
}

TEST(RetinexDirectories, PrivateFoldersAndRunFolders)
{
    const std::string base = lumenade_test::MakeTempDir("private");
    const std::string deep = base + "/a/b/c/";
    // MakePrivateDirectories creates every missing level of the path, not just the last one, and
    // gives each mode 0700.
    ASSERT_TRUE(MakePrivateDirectories(deep));
    for (const std::string& folder : {base + "/a", base + "/a/b", base + "/a/b/c"}) {
        struct stat st;
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    // An existing path counts as success, so callers can call this on every run.
    EXPECT_TRUE(MakePrivateDirectories(deep)) << "already there";
    ASSERT_TRUE(lumenade_test::WriteFile(base + "/file", "x"));
    // A plain file in the middle of the path makes it fail. An empty path fails too.
    EXPECT_FALSE(MakePrivateDirectories(base + "/file/sub/"));
    EXPECT_FALSE(MakePrivateDirectories(""));

    // Two runs get two folders; removing one takes its files with it.
    const std::string one = MakeRunDirectory(deep);
    // The parent is accepted with or without its trailing slash. Each call gives a new folder
    // whose name starts with "run-" and ends in "/".
    const std::string two = MakeRunDirectory(deep.substr(0, deep.size() - 1));
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_NE(one, two);
    EXPECT_EQ(one.rfind(deep + "run-", 0), 0u) << one;
    EXPECT_EQ(one.back(), '/');
    ASSERT_TRUE(lumenade_test::WriteFile(one + "neg-name", "x"));
    // RemoveRunDirectory takes the folder away with the files inside it and leaves the other run
    // folder alone.
    RemoveRunDirectory(one);
    struct stat st;
    EXPECT_NE(::stat(one.c_str(), &st), 0);
    EXPECT_EQ(::stat(two.c_str(), &st), 0);
    // A missing parent is not created here. The result is empty, which callers must check.
    EXPECT_EQ(MakeRunDirectory(base + "/missing/"), "");
    EXPECT_EQ(MakeRunDirectory(""), "");
}

// Entries are tried in list order, and the first one that holds a maskdir folder decides.
TEST(RetinexDirectories, FirstEnvironmentEntryWithMaskdirWins)
{
    const std::string a = lumenade_test::MakeTempDir("a");
    const std::string b = lumenade_test::MakeTempDir("b");
    ASSERT_EQ(::mkdir((b + "/maskdir").c_str(), 0700), 0);

    // Only b has a maskdir: empty entries and a without one are passed over.
    std::string list = ";;" + a + ";" + b + "/;";
    // The entry for b is written with a trailing slash, yet the result has no double slash.
    EXPECT_EQ(RetinexWorkingDirectory(list.c_str(), "/t/", "/u/"), b + "/maskdir/");

    // Both have one: the first wins.
    ASSERT_EQ(::mkdir((a + "/maskdir").c_str(), 0700), 0);
    EXPECT_EQ(RetinexWorkingDirectory(list.c_str(), "/t/", "/u/"), a + "/maskdir/");

    // A plain file called maskdir does not count.
    const std::string c = lumenade_test::MakeTempDir("c");
    // Only a folder named maskdir counts. A file of that name is passed over for the next entry.
    ASSERT_TRUE(lumenade_test::WriteFile(c + "/maskdir", "x"));
    list = c + ";" + b;
    EXPECT_EQ(RetinexWorkingDirectory(list.c_str(), "/t/", "/u/"), b + "/maskdir/");
}
