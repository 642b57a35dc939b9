// Leftover temporary files of killed saves and tool runs: which go, which stay.
#include "platform/stale_temp_files.h"

#include "support/test_env.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void MakeOld(const std::string& path)
{
    const struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The id of a process that has ended.
long DeadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace

TEST(StaleTempFiles, NamesOfSavesAndToolsAreRecognisedAndNothingElse)
{
    const std::string pattern = lumenade::SaveTempPattern("/photos", "a b.jpg");
    EXPECT_EQ(pattern, "/photos/.a b.jpg.lmsave-XXXXXX");
    EXPECT_TRUE(lumenade::IsSaveTempName(".a b.jpg.lmsave-Ab3xYz"));
    long pid = 0;
    EXPECT_TRUE(lumenade::IsToolTempName(".lmtool-4242-0badf00d.tmp", &pid));
    EXPECT_EQ(pid, 4242);
    for (const char* other : {".a.jpg.Ab3xYz", "a.jpg.lmsave-Ab3xYz", ".lmsave-Ab3xYz", ".lmtool--1-ab.tmp",
                              ".lmtool-12-xyz.tmp", ".lmtool-12-ab.tmpx", "lmtool-12-ab.tmp", ".lmtool-12.tmp"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(lumenade::IsSaveTempName(other));
        EXPECT_FALSE(lumenade::IsToolTempName(other));
    }
}

TEST(StaleTempFiles, OnlyOldLeftoversOfEndedRunsGo)
{
    const std::string dir = lumenade_test::MakeTempDir("stale");
    const std::string dead = std::to_string(DeadPid());
    const std::string live = std::to_string(::getpid());
    struct Case { std::string name; bool old; bool removed; };
    const Case cases[] = {
        {".photo.jpg.lmsave-a1B2c3", true, true},       // a killed save
        {".lmtool-" + dead + "-00c0ffee.tmp", true, true},  // a killed tool
        {".photo.png.lmsave-d4E5f6", false, false},     // a save going on now
        {".lmtool-" + live + "-00c0ffee.tmp", true, false},  // its tool still runs
        {".photo.jpg.Qw12er", true, false},             // another program's file
        {"photo.jpg", true, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(lumenade_test::WriteFile(dir + "/" + c.name, "half"));
        if (c.old)
            MakeOld(dir + "/" + c.name);
    }
    // Neither a folder nor a link of that name is ever removed (nor what the link names).
    ASSERT_EQ(::mkdir((dir + "/.d.jpg.lmsave-x1y2z3").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir + "/photo.jpg").c_str(), (dir + "/.l.jpg.lmsave-x1y2z3").c_str()), 0);
    MakeOld(dir + "/.d.jpg.lmsave-x1y2z3");
    MakeOld(dir + "/.l.jpg.lmsave-x1y2z3");

    EXPECT_EQ(lumenade::RemoveStaleTempFiles(dir), 2);
    for (const Case& c : cases)
        EXPECT_EQ(Exists(dir + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(Exists(dir + "/.d.jpg.lmsave-x1y2z3"));
    EXPECT_TRUE(Exists(dir + "/.l.jpg.lmsave-x1y2z3"));
    EXPECT_EQ(lumenade::RemoveStaleTempFiles(dir + "/missing"), 0);
}
