// The single-instance lock: one holder at a time, free again when the holder
// goes, and nothing but a plain file of this user is used for it.
#include "platform/instance_lock.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using lumenade::InstanceLock;

namespace {

TEST(InstanceLock, OneHolderAtATimeAndFreeWhenTheHolderGoes)
{
    const std::string path = lumenade_test::MakeTempDir("lock") + "/Lumenade.lock";
    auto first = std::make_unique<InstanceLock>(path);
    InstanceLock second(path);
    // The holder is this object, not the process. Calling TryTake again on the holder returns
    // true, while a second object on the same path is refused.
    EXPECT_TRUE(first->TryTake());
    EXPECT_TRUE(first->TryTake());  // taking it again keeps it
    EXPECT_FALSE(second.TryTake());
    EXPECT_FALSE(second.IsHeld());

    // Another process cannot take it either.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child exits with 1 only if it got the lock. Status 0 therefore shows that a separate
    // process is refused as well.
    if (child == 0) {
        InstanceLock inChild(path);
        ::_exit(inChild.TryTake() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Destroying the holder frees the lock, so the second object, refused before, now gets it.
    first.reset();
    EXPECT_TRUE(second.TryTake());
    EXPECT_TRUE(second.IsHeld());
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The lock file is made with mode 0600 and no other permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// SIGKILL runs no destructor, yet the lock still becomes free. The pipe makes the parent wait
// until the child has tried, so the first refusal is not a race.
TEST(InstanceLock, HolderThatIsKilledReleasesIt)
{
    const std::string path = lumenade_test::MakeTempDir("lock") + "/Lumenade.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock inChild(path);
        const char held = inChild.TryTake() ? '1' : '0';
        (void)!::write(ready[1], &held, 1);
        // The child sleeps forever, so it keeps holding the lock until it is killed.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, '1');
    InstanceLock mine(path);
    EXPECT_FALSE(mine.TryTake());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(mine.TryTake());
}

TEST(InstanceLock, OnlyAPlainFileIsUsed)
{
    const std::string dir = lumenade_test::MakeTempDir("lock");
    const std::string target = dir + "/elsewhere";
    ASSERT_TRUE(lumenade_test::WriteFile(target, ""));
    ASSERT_EQ(::symlink(target.c_str(), (dir + "/link.lock").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir + "/fifo.lock").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir + "/dir.lock").c_str(), 0700), 0);
    // A symbolic link, a FIFO and a folder at the lock path are each refused instead of being
    // opened or replaced.
    for (const char* name : {"/link.lock", "/fifo.lock", "/dir.lock"}) {
        SCOPED_TRACE(name);
        InstanceLock lock(dir + name);
        EXPECT_FALSE(lock.TryTake());
    }
}

}  // namespace
