// Leftover temporary files of killed saves and tool runs, and the exchange
// files of tool runs: which go, which stay.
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
    ASSERT_TRUE(lumenade_test::MakeOld(path)) << path;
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
        EXPECT_FALSE(lumenade::IsExchangeTempName(other));
    }
    for (const char* exchange : {"LMSab12Cd", "LMD000000", "LMPzZzZzZ"}) {
        SCOPED_TRACE(exchange);
        EXPECT_TRUE(lumenade::IsExchangeTempName(exchange));
        EXPECT_FALSE(lumenade::IsSaveTempName(exchange));
        EXPECT_FALSE(lumenade::IsToolTempName(exchange));
    }
    for (const char* other : {"LMSab12C", "LMSab12Cde", "LMXab12Cd", "lmsab12Cd", "LMSab-2Cd", ".LMSab12C",
                              "LMS.bmp", "LMSab12Cd.bmp"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(lumenade::IsExchangeTempName(other));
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

// The exchange files a killed application left in a temporary or scratch
// folder go with the same care, and only by the clean-up of those folders:
// the clean-up beside a saved picture leaves such names alone, as the
// exchange clean-up leaves the saves' leftovers.
TEST(StaleTempFiles, ExchangeFilesOfEndedRunsGoFromTheirFoldersOnly)
{
    const std::string dir = lumenade_test::MakeTempDir("exchange");
    struct Case { const char* name; bool old; bool removed; };
    const Case cases[] = {
        {"LMSa1B2c3", true, true},       // the picture handed to a killed run's tool
        {"LMDd4E5f6", true, true},       // its result
        {"LMPg7H8i9", true, true},       // its progress file
        {"LMSj0K1l2", false, false},     // a run going on now
        {"LMSm3N4o5.bmp", true, false},  // a picture of the user's
        {".photo.jpg.lmsave-a1B2c3", true, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(lumenade_test::WriteFile(dir + "/" + c.name, "half"));
        if (c.old)
            MakeOld(dir + "/" + c.name);
    }
    ASSERT_EQ(::mkdir((dir + "/LMSdir000").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir + "/LMSm3N4o5.bmp").c_str(), (dir + "/LMSlink00").c_str()), 0);
    MakeOld(dir + "/LMSdir000");
    MakeOld(dir + "/LMSlink00");

    EXPECT_EQ(lumenade::RemoveStaleExchangeFiles(dir), 3);
    for (const Case& c : cases)
        EXPECT_EQ(Exists(dir + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(Exists(dir + "/LMSdir000"));
    EXPECT_TRUE(Exists(dir + "/LMSlink00"));
    EXPECT_EQ(lumenade::RemoveStaleExchangeFiles(dir + "/missing"), 0);

    // Another user's file stays (only root can make one to try).
    if (::geteuid() == 0) {
        const std::string theirs = dir + "/LMSq1R2s3";
        ASSERT_TRUE(lumenade_test::WriteFile(theirs, "theirs"));
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        MakeOld(theirs);
        EXPECT_EQ(lumenade::RemoveStaleExchangeFiles(dir), 0);
        EXPECT_TRUE(Exists(theirs));
    }

    // Beside a saved picture only the save's leftover goes.
    const std::string photos = lumenade_test::MakeTempDir("photos");
    for (const char* name : {"LMSa1B2c3", ".photo.jpg.lmsave-a1B2c3"}) {
        ASSERT_TRUE(lumenade_test::WriteFile(photos + "/" + name, "half"));
        MakeOld(photos + "/" + name);
    }
    EXPECT_EQ(lumenade::RemoveStaleTempFiles(photos), 1);
    EXPECT_TRUE(Exists(photos + "/LMSa1B2c3"));
}
