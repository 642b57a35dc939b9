// The spawner: exact arguments, exit codes, and stopping the tool.
#include "tool_test_support.h"

#include "support/test_env.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using lumenade_test::MakeTempDir;
using lumenade_test::ReadFile;
using tooltest::BinPath;
using tooltest::RunProgram;

namespace {

// Tests that run the lmspawn.exe spawner as a child and check that it passes arguments verbatim,
// turns the tool's ending into a bounded exit code, runs the tool in its own process group, and
// ends the tool with its children when stopped or orphaned. The helpers poll on the monotonic
// clock. WaitFor reaps a child, ReadPid waits for a pid that a script finished writing, and Gone
// watches a process that is not this one's child. Every wait is capped by kDeadline, so a hang
// fails the test instead of blocking it.
double Now()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Waits up to "seconds" for a child; its status, or -1 if it is still there.
int WaitFor(pid_t pid, double seconds)
{
    const double end = Now() + seconds;
    while (Now() < end) {
        int status = 0;
        // WNOHANG turns this into a poll. Once it returns pid, the child is reaped and must not be
        // waited for again. On -1 the caller still owns the child and has to kill and reap it, as
        // the stop tests do.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        ::usleep(20 * 1000);
    }
    return -1;
}

// How long a wait for another process may take: only a fault, never a slow
// machine, uses all of it.
constexpr double kDeadline = 60.0;

// The pid a shell script wrote, once it is there.
pid_t ReadPid(const std::string& path)
{
    for (const double end = Now() + kDeadline; Now() < end;) {
        const std::string text = ReadFile(path);
        // The shell's echo ends with a newline, so a read taken mid-write, with truncated digits,
        // is never parsed. The -1 returned on timeout fails the callers' ASSERT_GT.
        if (!text.empty() && text.back() == '\n')
            return static_cast<pid_t>(std::stol(text));
        ::usleep(10 * 1000);
    }
    return -1;
}

// True once the process has ended (a zombie that nobody reaped counts).
bool Gone(pid_t pid, double seconds)
{
    const double end = Now() + seconds;
    while (Now() < end) {
        // Signal 0 only probes for the process; ESRCH means no such process exists.
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        // The state letter follows the last ')' and a space, and rfind tolerates a ')' inside the
        // command name. For "1234 (sleep) Z 1" the paren is at index 11 and 'Z' at 13.
        const auto paren = stat.rfind(')');
        if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z')
            return true;
        ::usleep(20 * 1000);
    }
    return false;
}

}  // namespace

TEST(Spawner, PassesArgumentsExactlyAndNoShellSeesThem)
{
    const std::string dir = MakeTempDir("spawn");
    // An empty string, spaces, quotes, a backslash, a command substitution, "-", a glob and a
    // newline: any shell would split, expand or run one of these.
    const std::vector<std::string> args = {"-fB", "", "a b", "\"q\"", "back\\slash", "$(touch " + dir + "/x)",
                                           "-", "*", "line\nend"};
    // printf reuses its format for each extra argument, so the output is every argument in
    // brackets, in order.
    std::vector<std::string> argv = {BinPath("lmspawn.exe"), "/usr/bin/printf", "[%s]"};
    argv.insert(argv.end(), args.begin(), args.end());
    const tooltest::RunResult r = RunProgram(argv);
    EXPECT_EQ(r.code, 0) << r.err;
    std::string expected;
    for (const auto& a : args)
        expected += "[" + a + "]";
    EXPECT_EQ(r.out, expected);
    EXPECT_NE(::access((dir + "/x").c_str(), F_OK), 0);
}

TEST(Spawner, ExitsWithTheToolsCodeWithinRange)
{
    struct Case { const char* script; int code; };
    // The cases expect codes above 125 to become 125, and a death by signal n to become 100 + n:
    // TERM 15 gives 115, KILL 9 gives 109, SEGV 11 gives 111.
    const Case cases[] = {
        {"exit 0", 0}, {"exit 1", 1}, {"exit 2", 2}, {"exit 125", 125}, {"exit 200", 125},
        {"exit 255", 125}, {"kill -TERM $$", 115}, {"kill -KILL $$", 109}, {"kill -SEGV $$", 111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(RunProgram({BinPath("lmspawn.exe"), "/bin/sh", "-c", c.script}).code, c.code);
    }
}

TEST(Spawner, ToolsThatCannotRunFailWithAMessage)
{
    // No PATH search: a bare name is looked up in the current folder only.
    for (const std::string& tool : {std::string("sh"), std::string("/no/such/tool"), MakeTempDir("nodir")}) {
        SCOPED_TRACE(tool);
        const tooltest::RunResult r = RunProgram({BinPath("lmspawn.exe"), tool});
        // A bare name, a missing path and a folder all give 1 with a message. Calling it with no
        // tool at all gives 2.
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("lmspawn: cannot run"), std::string::npos) << r.err;
    }
    EXPECT_EQ(RunProgram({BinPath("lmspawn.exe")}).code, 2);
}

TEST(Spawner, ToolRunsInItsOwnProcessGroup)
{
    const std::string dir = MakeTempDir("pgid");
    // The script records its process group and its own pid. They are equal only when the shell
    // leads a group of its own. std::stol skips the spaces that ps pads with.
    const std::string script = "ps -o pgid= -p $$ > " + dir + "/pgid; echo $$ >> " + dir + "/pgid";
    ASSERT_EQ(RunProgram({BinPath("lmspawn.exe"), "/bin/sh", "-c", script}).code, 0);
    const auto lines = tooltest::Lines(ReadFile(dir + "/pgid"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::stol(lines[0]), std::stol(lines[1]));
}

TEST(Spawner, StopSignalsEndTheToolAndTheSpawner)
{
    // A tool that stops at SIGTERM, and one that ignores it and needs SIGKILL.
    struct Case { int signal; const char* prelude; };
    const Case cases[] = {{SIGTERM, ""}, {SIGINT, ""}, {SIGHUP, ""}, {SIGTERM, "trap '' TERM; "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + c.prelude);
        const std::string pidFile = MakeTempDir("stop") + "/pid";
        const std::string script =
            std::string(c.prelude) + "sleep 60 & echo $! > " + pidFile + "; wait; sleep 60";
        const pid_t spawner = tooltest::StartProgram({BinPath("lmspawn.exe"), "/bin/sh", "-c", script});
        // Reading the sleeper's pid first makes sure the signal arrives only once the tool's child
        // exists.
        const pid_t sleeper = ReadPid(pidFile);
        ASSERT_GT(sleeper, 0);
        ::kill(spawner, c.signal);
        const int status = WaitFor(spawner, kDeadline);
        if (status == -1) {
            ::kill(spawner, SIGKILL);
            ::waitpid(spawner, nullptr, 0);
            FAIL() << "the spawner did not end";
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        // The whole group went, the tool's own child included.
        EXPECT_TRUE(Gone(sleeper, kDeadline));
    }
}

TEST(Spawner, StopsTheToolWhenTheApplicationDies)
{
    const std::string dir = MakeTempDir("orphan");
    const std::string toolFile = dir + "/tool", spawnerFile = dir + "/spawner";
    // A stand-in for the application: starts the spawner, then waits.
    const pid_t app = ::fork();
    if (app == 0) {
        const pid_t spawner = ::fork();
        if (spawner == 0) {
            const std::string script = "echo $$ > " + toolFile + "; exec sleep 60";
            const std::string spawn = BinPath("lmspawn.exe");
            ::execl(spawn.c_str(), spawn.c_str(), "/bin/sh", "-c", script.c_str(), nullptr);
            ::_exit(127);
        }
        lumenade_test::WriteFile(spawnerFile, std::to_string(spawner) + "\n");
        ::pause();
        ::_exit(0);
    }
    const pid_t tool = ReadPid(toolFile), spawner = ReadPid(spawnerFile);
    ASSERT_GT(tool, 0);
    ASSERT_GT(spawner, 0);
    ::kill(app, SIGKILL);
    ::waitpid(app, nullptr, 0);
    // A SIGKILLed app cannot pass anything on, so the tool ending shows the spawner notices its
    // parent's death by itself.
    EXPECT_TRUE(Gone(tool, kDeadline));
    EXPECT_TRUE(Gone(spawner, kDeadline));
}

TEST(Spawner, AStoppedToolRemovesTheFileItWasWriting)
{
    // Cancel while a tool writes its output: the spawner passes the stop on
    // and the tool removes its half-written temporary file before it ends.
    const std::string dir = MakeTempDir("halfwritten");
    const std::string input = dir + "/in.bmp";
    // A 6000x4000 input makes writing take long enough for the temporary file to be caught.
    ASSERT_TRUE(lumenade_test::WriteFile(input, tooltest::BmpBytes(tooltest::Pattern(6000, 4000))));
    const std::string outDir = MakeTempDir("out");
    auto tempFiles = [&] {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(outDir.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::string(e->d_name).rfind(".lmtool-", 0) == 0)
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        return names;
    };
    const pid_t spawner = tooltest::StartProgram(
        {BinPath("lmspawn.exe"), BinPath("cnvrtim.exe"), "-fJ", "-i", input, "-o", outDir + "/out.jpg"});
    bool seen = false;
    for (const double end = Now() + 60; !seen && Now() < end;) {
        seen = !tempFiles().empty();
        // A zero-length wait reaps a spawner that finished early, so the loop stops instead of
        // polling a dead pid.
        if (!seen && WaitFor(spawner, 0.001) != -1)
            break;  // finished before we saw it
    }
    if (!seen) {
        ::kill(spawner, SIGKILL);
        ::waitpid(spawner, nullptr, 0);
        // A lost race is skipped, not failed, because a fast machine can finish before any poll.
        GTEST_SKIP() << "the tool wrote its output before the test could see it";
    }
    ::kill(spawner, SIGTERM);
    const int status = WaitFor(spawner, kDeadline);
    ASSERT_NE(status, -1) << "the spawner did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    EXPECT_EQ(tempFiles(), std::vector<std::string>{});
    struct stat st;
    // Neither the temporary file nor the final output may remain after a stopped run.
    EXPECT_NE(::stat((outDir + "/out.jpg").c_str(), &st), 0) << "no output of a stopped run";
}
