// Comparing file names: the same file however the name is written, and
// nothing in a name ever expanded.
#include "platform/same_file.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// Returns the current folder, or an empty string if getcwd fails, for example when the path does
// not fit in 4096 bytes.
std::string CurrentFolder()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

}  // namespace

// AbsoluteFileName puts the current folder in front of relative names, resolves "." and "..",
// merges double slashes and drops a trailing slash. "$", "${}", "$()" and "~" stay literal
// characters, so a variable or the home folder is never expanded.
TEST(SameFile, NamesAreTakenAsTheyStand)
{
    const std::string cwd = CurrentFolder();
    ASSERT_FALSE(cwd.empty());
    ASSERT_EQ(::setenv("LUMENADE_TEST_PART", "plain", 1), 0);
    const char* home = std::getenv("HOME");
    ASSERT_TRUE(home);
    struct Case { std::string path, absolute; };
    const Case cases[] = {
        {"/a/b.png", "/a/b.png"},
        {"/a/./b/../c.png", "/a/c.png"},
        {"/a//b/", "/a/b"},
        {"b.png", cwd + "/b.png"},
        {"x$LUMENADE_TEST_PART.png", cwd + "/x$LUMENADE_TEST_PART.png"},
        {"/a/${LUMENADE_TEST_PART}/$(b).png", "/a/${LUMENADE_TEST_PART}/$(b).png"},
        {"~/b.png", cwd + "/~/b.png"},
        {"/", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumenade::AbsoluteFileName(c.path), c.absolute) << c.path;
    // The name with "$LUMENADE_TEST_PART" does not match the expanded spelling, and "~" does not
    // match HOME.
    EXPECT_FALSE(lumenade::SameFile("/a/x$LUMENADE_TEST_PART.png", "/a/xplain.png"));
    EXPECT_FALSE(lumenade::SameFile("~/b.png", std::string(home) + "/b.png"));
    // A relative name and its absolute spelling with "./" count as the same file.
    EXPECT_TRUE(lumenade::SameFile("b.png", cwd + "/./b.png"));
    ::unsetenv("LUMENADE_TEST_PART");
}

// A symbolic link (its target "a.png" is relative to the link's folder) and a hard link both count
// as the same file. A different file, or a missing one, does not.
TEST(SameFile, LinksToOneFileAreTheSameAndOtherFilesAreNot)
{
    const std::string dir = lumenade_test::MakeTempDir("same");
    ASSERT_TRUE(lumenade_test::WriteFile(dir + "/a.png", "a"));
    ASSERT_TRUE(lumenade_test::WriteFile(dir + "/b.png", "b"));
    ASSERT_EQ(::symlink("a.png", (dir + "/soft.png").c_str()), 0);
    ASSERT_EQ(::link((dir + "/a.png").c_str(), (dir + "/hard.png").c_str()), 0);
    EXPECT_TRUE(lumenade::SameFile(dir + "/a.png", dir + "/soft.png"));
    EXPECT_TRUE(lumenade::SameFile(dir + "/hard.png", dir + "/a.png"));
    EXPECT_FALSE(lumenade::SameFile(dir + "/a.png", dir + "/b.png"));
    EXPECT_FALSE(lumenade::SameFile(dir + "/a.png", dir + "/missing.png"));
}
