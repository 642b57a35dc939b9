// Leftover temporary files of killed saves and tool runs: which go, which stay.
#include "platform/stale_temp_files.h"

#include "support/test_env.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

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

TEST(StaleTempFiles, OnlyLeftoversOfEndedRunsGo)
{
    const std::string dir = lumenade_test::MakeTempDir("stale");
    const std::string dead = std::to_string(DeadPid());
    const std::string live = std::to_string(::getpid());
    // A save's file goes once nobody holds it locked, however new it is; a
    // tool's once its process has ended.
    struct Case { std::string name; bool old; bool locked; bool removed; };
    const Case cases[] = {
        {".photo.jpg.lmsave-a1B2c3", true, false, true},        // a killed save
        {".photo.png.lmsave-g7H8i9", false, false, true},       // killed this very second
        {".photo.png.lmsave-d4E5f6", false, true, false},       // a save going on now
        {".photo.tif.lmsave-j1K2l3", true, true, false},        // a save going on for long
        {".lmtool-" + dead + "-00c0ffee.tmp", true, false, true},   // a killed tool
        {".lmtool-" + dead + "-00beef00.tmp", false, false, true},  // killed this very second
        {".lmtool-" + live + "-00c0ffee.tmp", true, false, false},  // its tool still runs
        {".photo.jpg.Qw12er", true, false, false},              // another program's file
        {"photo.jpg", true, false, false},
    };
    std::vector<int> locks;
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(lumenade_test::WriteFile(path, "half"));
        if (c.old)
            MakeOld(path);
        if (c.locked) {
            // As a save holds it: locked through a descriptor of its own.
            locks.push_back(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(locks.back(), LOCK_EX | LOCK_NB), 0);
        }
    }
    // Neither a folder nor a link of that name is ever removed (nor what the link names).
    ASSERT_EQ(::mkdir((dir + "/.d.jpg.lmsave-x1y2z3").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir + "/photo.jpg").c_str(), (dir + "/.l.jpg.lmsave-x1y2z3").c_str()), 0);
    MakeOld(dir + "/.d.jpg.lmsave-x1y2z3");
    MakeOld(dir + "/.l.jpg.lmsave-x1y2z3");

    EXPECT_EQ(lumenade::RemoveStaleTempFiles(dir), 4);
    for (const Case& c : cases)
        EXPECT_EQ(Exists(dir + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(Exists(dir + "/.d.jpg.lmsave-x1y2z3"));
    EXPECT_TRUE(Exists(dir + "/.l.jpg.lmsave-x1y2z3"));
    EXPECT_EQ(lumenade::RemoveStaleTempFiles(dir + "/missing"), 0);
    // Unlocked once their saves ended, those files go too.
    for (int fd : locks)
        ::close(fd);
    EXPECT_EQ(lumenade::RemoveStaleTempFiles(dir), 2);
}
