// A stand-in tool for the process and progress-dialog tests. Its arguments
// are a little script, run in order:
//   --print-args         print every argument, one "arg:<text>" line each
//   --out TEXT / --err TEXT   one line on standard output / error
//   --lines N            N lines on each stream, interleaved: "out I", "err I"
//   --partial TEXT       TEXT on standard output without a line end
//   --progress FILE P    append the line "P%" to FILE
//   --sleep MS           pause
//   --wait-file FILE     wait until FILE exists (the test's go-ahead)
//   --wait-term          wait for SIGTERM, then print "stopping" and exit 3
//   --ignore-term        ignore SIGTERM from now on
//   --pidfile FILE       write the process id to FILE
//   --exit K             end with exit code K
// Anything else is ignored (the common tool switches, for example).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_term = 0;

void OnTerm(int)
{
    g_term = 1;
}

void SleepMs(long ms)
{
    usleep(static_cast<useconds_t>(ms) * 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--print-args") {
            for (int j = 1; j < argc; ++j)
                std::printf("arg:%s\n", argv[j]);
        } else if (a == "--out") {
            std::printf("%s\n", next);
            ++i;
        } else if (a == "--err") {
            std::fprintf(stderr, "%s\n", next);
            ++i;
        } else if (a == "--lines") {
            long n = std::atol(next);
            for (long k = 1; k <= n; ++k) {
                std::printf("out %ld\n", k);
                std::fprintf(stderr, "err %ld\n", k);
            }
            ++i;
        } else if (a == "--partial") {
            std::fputs(next, stdout);
            ++i;
        } else if (a == "--progress" && i + 2 < argc) {
            if (FILE* f = std::fopen(argv[i + 1], "a")) {
                std::fprintf(f, "%s%%\n", argv[i + 2]);
                std::fclose(f);
            }
            i += 2;
        } else if (a == "--sleep") {
            SleepMs(std::atol(next));
            ++i;
        } else if (a == "--wait-file") {
            while (access(next, F_OK) != 0)
                SleepMs(10);
            ++i;
        } else if (a == "--wait-term") {
            std::signal(SIGTERM, OnTerm);
            while (!g_term)
                SleepMs(10);
            std::printf("stopping\n");
            return 3;
        } else if (a == "--ignore-term") {
            std::signal(SIGTERM, SIG_IGN);
        } else if (a == "--pidfile") {
            if (FILE* f = std::fopen(next, "w")) {
                std::fprintf(f, "%ld\n", static_cast<long>(getpid()));
                std::fclose(f);
            }
            ++i;
        } else if (a == "--exit") {
            return std::atoi(next);
        }
    }
    return 0;
}
