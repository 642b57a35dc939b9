// Shared by the benchmarks: a tool's command line run on its own, and a
// synthetic photograph of smooth shading with fine grain.
#pragma once

#include <wx/cmdline.h>
#include <wx/image.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

/// Starts the command line's program with its arguments and waits for it:
/// the tool on its own, its messages going nowhere. True on exit code 0.
inline bool RunDirectly(const wxString& command)
{
    const wxArrayString args = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    std::vector<std::string> bytes;
    for (const wxString& a : args)
        bytes.push_back(a.utf8_string());
    std::vector<char*> argv;
    for (std::string& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Smooth shading with fine grain, as in a photograph.
inline wxImage MakeShadedPhoto(int width, int height)
{
    wxImage image(width, height, false);
    unsigned char* p = image.GetData();
    unsigned state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 3) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 29) - 4;
            const double v = 128 + 90 * std::sin(x * 0.003) * std::cos(y * 0.002);
            p[0] = static_cast<unsigned char>(std::clamp(static_cast<int>(v) + noise, 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp(static_cast<int>(v * 0.8) + noise, 0, 255));
            p[2] = static_cast<unsigned char>(
                std::clamp(static_cast<int>(255 - v * 0.7) + noise, 0, 255));
        }
    return image;
}

}  // namespace bench
