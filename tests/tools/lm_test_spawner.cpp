// A stand-in spawner for the process tests: runs its arguments as a program
// (the first is the program's path), passes a SIGTERM on to it, and ends
// with the program's exit code (128 + the signal when it was killed).
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile pid_t g_child = 0;

void OnTerm(int sig)
{
    if (g_child > 0)
        kill(g_child, sig);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lmspawn.exe PROGRAM [ARGS...]\n");
        return 2;
    }
    struct sigaction sa = {};
    sa.sa_handler = OnTerm;
    sigaction(SIGTERM, &sa, nullptr);
    pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        signal(SIGTERM, SIG_DFL);
        execv(argv[1], argv + 1);
        std::fprintf(stderr, "cannot run %s\n", argv[1]);
        _exit(127);
    }
    g_child = child;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
