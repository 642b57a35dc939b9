// The real lumenade program under the test's X server, used from the keyboard
// as a person would: a tool run on one of two photographs, the print preview
// opened and closed, then the program left by File > Exit or by closing its
// main window; and the program left at once with a picture open. It must
// end with status 0 and write no sanitizer report and no GTK complaint.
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

/// A new folder holding the test photograph under each of the names; empty
/// when it cannot be made.
std::string FolderOfPhotos(const std::string& stem, std::initializer_list<const char*> names)
{
    const std::string dir = lumenade_test::MakeTempDir(stem);
    const std::string photo = lumenade_test::ReadFile(lumenade_test::DataDir() + "/photo_small.jpg");
    if (dir.empty() || photo.empty())
        return {};
    for (const char* name : names)
        if (!lumenade_test::WriteFile(dir + "/" + name, photo))
            return {};
    return dir;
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

/// The process's state and where the kernel has it waiting, as /proc tells.
std::string ProcessState(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string state;
    for (const std::string& line : lumenade_test::FileLines(proc + "/status"))
        if (line.rfind("State:", 0) == 0)
            state = line;
    return state + ", waiting in " + lumenade_test::ReadFile(proc + "/wchan");
}

/// The program's main window once it is on the screen; 0, with the failure
/// reported, when the program ends first or shows none in time.
unsigned long MainWindowOf(lumenade_test::ChildProcess& program, const std::string& err)
{
    unsigned long main = 0;
    if (!PumpUntil(
            [&] {
                return (main = FindProgramWindow(program.Pid(), "Corvane Lumenade")) != 0 || program.Ended();
            },
            lumenade_test::kProgramDeadline))
        ADD_FAILURE() << "no main window after " << lumenade_test::kProgramDeadline.count() << " s; "
                      << ProcessState(program.Pid()) << "\n"
                      << lumenade_test::DescribeProgramWindows(program.Pid()) << "its standard error:\n"
                      << lumenade_test::ReadFile(err);
    else if (!main)
        ADD_FAILURE() << "the program ended (status " << program.WaitStatus()
                      << ") without showing its main window:\n" << lumenade_test::ReadFile(err);
    return main;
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
    const std::string dir = FolderOfPhotos("photos", {"a.jpg", "b.jpg"});
    ASSERT_FALSE(dir.empty());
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
    const unsigned long main = MainWindowOf(program, err);
    ASSERT_NE(main, 0u);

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
    // Sanitizer reports, toolkit assertions as the program logs them, and
    // GTK's complaints.
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "\" failed in ",
                               "Gtk-CRITICAL", "Gtk-WARNING"}) {
        const size_t at = log.find(report);
        EXPECT_EQ(at, std::string::npos)
            << report << ":\n" << log.substr(at == std::string::npos ? 0 : at - std::min<size_t>(at, 300), 1500);
    }
}

class WithAPictureOpen : public ::testing::TestWithParam<bool>
{
};

// Leaving the real program with a picture open, by File > Exit or the main
// window's close box: it ends with status 0, and GTK complains of nothing on
// standard error (no "Gtk-CRITICAL" or "Gtk-WARNING" line).
TEST_P(WithAPictureOpen, TheProgramEndsWithoutAGtkComplaint)
{
    const bool byExit = GetParam();
    lumenade_test::XKeyboardLock onlyWe;
    const std::string dir = FolderOfPhotos("picture", {"a.jpg"});
    ASSERT_FALSE(dir.empty());
    const std::string err = dir + "/stderr.txt";
    // Its own home, settings and run folder, as above.
    const std::vector<std::string> environment =
        lumenade_test::EnvironmentWith(lumenade_test::MakeProgramHome().variables);

    // The picture is open before the program takes any input: its start opens
    // the files it is given before it runs its event loop.
    lumenade_test::ChildProcess program(StartInFolder(dir, {"a.jpg"}, environment, err));
    ASSERT_GT(program.Pid(), 0);
    const unsigned long main = MainWindowOf(program, err);
    ASSERT_NE(main, 0u);
    // A menu that was not ready for the keys is closed and asked again.
    for (int attempt = 0; attempt < 10 && !program.Ended(); ++attempt) {
        if (byExit)
            Keys(main, {{'f', wxMOD_ALT}, {'x', 0}});
        else
            CloseProgramWindow(main);
        if (PumpUntil([&] { return program.Ended(); }, std::chrono::seconds(5)))
            break;
        if (byExit)
            Keys(main, {{WXK_ESCAPE, 0}, {WXK_ESCAPE, 0}});
    }
    ASSERT_TRUE(PumpUntil([&] { return program.Ended(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(WIFEXITED(program.WaitStatus())) << "status " << program.WaitStatus();
    EXPECT_EQ(WEXITSTATUS(program.WaitStatus()), 0);
    EXPECT_EQ(lumenade_test::GtkComplaints(lumenade_test::ReadFile(err)), "");
}

INSTANTIATE_TEST_SUITE_P(LeavingBy, WithAPictureOpen, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("FileExit") : std::string("CloseBox");
                         });

INSTANTIATE_TEST_SUITE_P(LeavingBy, RealProgram, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("FileExit") : std::string("CloseBox");
                         });

}  // namespace
