// lmspawn.exe: runs one tool program for the application and stands for it.
//
//   lmspawn.exe TOOL [ARGS...]
//
// Runs TOOL with exactly ARGS (no shell, no PATH search: a TOOL without '/'
// is taken from the current directory) in a process group of its own, with
// standard input, output and error inherited, and exits with the tool's exit
// code. SIGTERM, SIGINT or SIGHUP stop the tool's process group with SIGTERM,
// then SIGKILL when it has not ended after a grace period, and the spawner
// exits non-zero. When the program that started the spawner dies, the tool is
// stopped the same way; when the spawner itself is killed, the kernel kills
// the tool. Exit codes stay within 0..125: a code above 125 becomes 125, a
// tool ended by signal S gives 100 + S (at most 125), a tool that cannot be
// started gives 1, a wrong command line 2.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kGraceSeconds = 2;
constexpr int kMaxCode = 125;

std::string Printable(const char* text)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        out += (*p < 0x20 || *p == 0x7f) ? '?' : static_cast<char>(*p);
    return out;
}

double Now()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int ExitCodeOf(int status)
{
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        return code > kMaxCode ? kMaxCode : code;
    }
    if (WIFSIGNALED(status)) {
        const int code = 100 + WTERMSIG(status);
        return code > kMaxCode ? kMaxCode : code;
    }
    return 1;
}

// The child side of the fork: never returns.
[[noreturn]] void RunTool(char** toolArgv, int errorPipe, pid_t spawner)
{
    ::setpgid(0, 0);
    // Should the spawner be killed outright, the tool goes with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != spawner)
        ::_exit(kMaxCode);
    // The tool starts with the default signal handling and nothing blocked,
    // so the stop signals reach it even when our starter ignored them.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(toolArgv[0], toolArgv);
    const int err = errno;
    ssize_t ignored = ::write(errorPipe, &err, sizeof err);
    (void)ignored;
    ::_exit(kMaxCode);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: lmspawn.exe TOOL [ARGUMENTS...]\n");
        return 2;
    }

    // Notice the death of whoever started us.
    const pid_t starter = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    sigset_t waitSet;
    sigemptyset(&waitSet);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&waitSet, sig);
    ::sigprocmask(SIG_BLOCK, &waitSet, nullptr);
    if (::getppid() != starter) {
        std::fprintf(stderr, "lmspawn: the calling program has ended\n");
        return 1;
    }

    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "lmspawn: cannot start %s: %s\n", Printable(argv[1]).c_str(),
                     std::strerror(errno));
        return 1;
    }
    const pid_t self = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        std::fprintf(stderr, "lmspawn: cannot start %s: %s\n", Printable(argv[1]).c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        ::close(errorPipe[0]);
        RunTool(argv + 1, errorPipe[1], self);
    }
    // Both sides set the group, so it exists whoever runs first.
    ::setpgid(child, child);
    ::close(errorPipe[1]);

    int execError = 0;
    ssize_t n;
    do
        n = ::read(errorPipe[0], &execError, sizeof execError);
    while (n < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    if (n == sizeof execError) {
        int status;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        std::fprintf(stderr, "lmspawn: cannot run %s: %s\n", Printable(argv[1]).c_str(),
                     std::strerror(execError));
        return 1;
    }

    bool stopping = false, killed = false;
    double killAt = 0;
    int status = 0;
    while (true) {
        const pid_t r = ::waitpid(child, &status, WNOHANG);
        if (r == child)
            break;
        if (r < 0 && errno != EINTR) {
            std::fprintf(stderr, "lmspawn: lost the tool: %s\n", std::strerror(errno));
            return 1;
        }

        // Sleeps until a signal comes: the tool's end (SIGCHLD), a stop
        // request, or the starter's death (which the kernel turns into
        // SIGTERM). Only a stop that waits out its grace period has a limit.
        bool stopNow = false;
        siginfo_t info;
        int sig;
        if (stopping && !killed) {
            const double left = std::max(0.0, killAt - Now());
            timespec timeout;
            timeout.tv_sec = static_cast<time_t>(left);
            timeout.tv_nsec = static_cast<long>((left - double(timeout.tv_sec)) * 1e9);
            sig = ::sigtimedwait(&waitSet, &info, &timeout);
        } else {
            sig = ::sigwaitinfo(&waitSet, &info);
        }
        if (sig == SIGTERM || sig == SIGINT || sig == SIGHUP)
            stopNow = true;
        if (::getppid() != starter)
            stopNow = true;
        if (stopNow && !stopping) {
            stopping = true;
            killAt = Now() + kGraceSeconds;
            ::kill(-child, SIGTERM);
        }
        if (stopping && !killed && Now() >= killAt) {
            killed = true;
            ::kill(-child, SIGKILL);
        }
    }

    int code = ExitCodeOf(status);
    if (stopping) {
        // Nothing of the tool's group may outlive a stop.
        ::kill(-child, SIGKILL);
        if (code == 0)
            code = 1;
        std::fprintf(stderr, "lmspawn: the tool was stopped\n");
    }
    return code;
}
