// The real lumenade program under the test's X server, used from the keyboard
// as a person would: a tool run on one of two photographs, the print preview
// opened and closed, then the program left by File > Exit or by closing its
// main window. It must end with status 0 and write no sanitizer report.
#include "shell/x_windows.h"

#include "support/gui_test.h"
#include "support/keyboard.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

using lumenade_test::CloseProgramWindow;
using lumenade_test::FindProgramWindow;
using lumenade_test::FocusProgramWindow;
using lumenade_test::HasKeyboardFocus;
using lumenade_test::PumpUntil;

/// Starts the program in `dir` with the environment given and its standard
/// error in the file `err`.
pid_t StartInFolder(const std::string& dir, const std::vector<std::string>& args,
                    std::vector<std::string> environment, const std::string& err)
{
    const std::string program = lumenade_test::BinDir() + "/lumenade";
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
            dup2(fd, 2);
        if (chdir(dir.c_str()) == 0)
            execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

/// Whether any process has `parent` as its parent: the tools the program runs.
bool HasChildren(pid_t parent)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (name) state ppid ...": the name may hold anything but ends at the last ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == parent) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

void Keys(unsigned long window, std::initializer_list<std::pair<int, int>> keys)
{
    FocusProgramWindow(window);
    lumenade_test::PumpUntil([window] { return lumenade_test::HasKeyboardFocus(window); });
    wxUIActionSimulator sim;
    for (const auto& key : keys) {
        sim.Char(key.first, key.second);
        // Only paces the keys: the other program says nothing back when it
        // has taken one, and a step whose keys went astray is tried again.
        lumenade_test::PumpEvents(std::chrono::milliseconds(60));
    }
}

class RealProgram : public ::testing::TestWithParam<bool>
{
};

TEST_P(RealProgram, RunsAToolShowsThePreviewAndEndsCleanly)
{
    const bool byExit = GetParam();
    // The keys go through the X server: no other test may press any meanwhile.
    lumenade_test::XKeyboardLock onlyWe;
    const std::string dir = lumenade_test::MakeTempDir("photos");
    const std::string photo = lumenade_test::ReadFile(lumenade_test::DataDir() + "/photo_small.jpg");
    ASSERT_FALSE(photo.empty());
    ASSERT_TRUE(lumenade_test::WriteFile(dir + "/a.jpg", photo));
    ASSERT_TRUE(lumenade_test::WriteFile(dir + "/b.jpg", photo));
    const std::string err = dir + "/stderr.txt";
    // Its own home, settings and run folder: no other instance can take its
    // files over.
    const lumenade_test::ProgramHome home = lumenade_test::MakeProgramHome();
    // The progress window then stays after the tool has ended, until it is
    // closed: a quick tool could otherwise come and go between two looks.
    std::error_code made;
    std::filesystem::create_directories(home.configHome + "/Lumenade", made);
    ASSERT_TRUE(lumenade_test::WriteFile(home.configHome + "/Lumenade/Lumenade.conf",
                                         "DebugExternalCommands=1\n"));

    lumenade_test::ChildProcess program(
        StartInFolder(dir, {"a.jpg", "b.jpg"}, lumenade_test::EnvironmentWith(home.variables), err));
    ASSERT_GT(program.Pid(), 0);
    unsigned long main = 0;
    ASSERT_TRUE(PumpUntil([&] {
        return (main = FindProgramWindow(program.Pid(), "Corvane Lumenade")) != 0 || program.Ended();
    })) << "no main window after " << lumenade_test::kEventDeadline.count() << " s";
    ASSERT_NE(main, 0u) << "the program ended (status " << program.WaitStatus()
                        << ") without showing its main window:\n" << lumenade_test::ReadFile(err);

    // Keys typed into a program that is busy (or not yet showing its
    // pictures) can find a menu not ready: each step is tried again, after
    // Escape, until what it opens is there.
    const auto step = [&](unsigned long window, std::initializer_list<std::pair<int, int>> keys,
                          const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Keys(window, keys);
            // Long enough for a busy machine; keys that went astray cost
            // one such wait before they are pressed again.
            if (PumpUntil(done, std::chrono::seconds(20)))
                return true;
            Keys(window, {{WXK_ESCAPE, 0}, {WXK_ESCAPE, 0}});
            if (done())
                return true;
        }
        return false;
    };
    const auto shown = [&](const char* title) {
        return [&program, title] { return FindProgramWindow(program.Pid(), title) != 0; };
    };

    // Tools > Negative on the picture shown (b.jpg).
    ASSERT_TRUE(step(main,
                     {{'t', wxMOD_ALT}, {WXK_DOWN, 0}, {WXK_DOWN, 0}, {WXK_DOWN, 0}, {WXK_DOWN, 0},
                      {WXK_DOWN, 0}, {WXK_DOWN, 0}, {WXK_DOWN, 0}, {WXK_DOWN, 0}, {WXK_DOWN, 0},
                      {WXK_DOWN, 0}, {WXK_RETURN, 0}},
                     shown("Progress")))
        << "the tool's progress window never appeared";
    // Closed once the tool has ended, as the window closes itself then.
    ASSERT_TRUE(PumpUntil([&] { return !HasChildren(program.Pid()); }));
    CloseProgramWindow(FindProgramWindow(program.Pid(), "Progress"));
    ASSERT_TRUE(PumpUntil([&] { return !shown("Progress")(); }));

    // File > Print Preview, closed by its close box.
    ASSERT_TRUE(step(main, {{'f', wxMOD_ALT}, {'v', 0}}, shown("Print Preview")));
    CloseProgramWindow(FindProgramWindow(program.Pid(), "Print Preview"));
    ASSERT_TRUE(PumpUntil([&] { return !shown("Print Preview")(); }));

    // The changed picture's question comes either way: No.
    if (byExit) {
        ASSERT_TRUE(step(main, {{'f', wxMOD_ALT}, {'x', 0}}, shown("Lumenade")));
    } else {
        CloseProgramWindow(main);
        ASSERT_TRUE(PumpUntil(shown("Lumenade")));
    }
    // Escape there would cancel the exit: only "No" again.
    for (int attempt = 0; attempt < 10 && !program.Ended(); ++attempt) {
        if (unsigned long question = FindProgramWindow(program.Pid(), "Lumenade"))
            Keys(question, {{'n', wxMOD_ALT}});
        PumpUntil([&] { return program.Ended(); }, std::chrono::seconds(20));
    }
    ASSERT_TRUE(PumpUntil([&] { return program.Ended(); }));

    EXPECT_TRUE(WIFEXITED(program.WaitStatus())) << "status " << program.WaitStatus();
    EXPECT_EQ(WEXITSTATUS(program.WaitStatus()), 0);
    const std::string log = lumenade_test::ReadFile(err);
    // Sanitizer reports, and toolkit assertions as the program logs them.
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "\" failed in "}) {
        const size_t at = log.find(report);
        EXPECT_EQ(at, std::string::npos)
            << report << ":\n" << log.substr(at == std::string::npos ? 0 : at - std::min<size_t>(at, 300), 1500);
    }
}

INSTANTIATE_TEST_SUITE_P(LeavingBy, RealProgram, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("FileExit") : std::string("CloseBox");
                         });

}  // namespace
