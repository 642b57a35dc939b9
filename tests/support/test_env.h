// A private environment for one test process: its own HOME, XDG folders and
// TMPDIR under a fresh temporary folder, removed at exit, so tests never touch
// the user's settings and parallel test processes never share files.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

namespace lumenade_test {

/// Creates the private folders and points the environment at them. Call once,
/// first thing in main.
void SetUpPrivateEnvironment();

/// Makes every test start as the first one in the process would: the
/// private environment's variables set again (RETINEXHOME and SCRATCHDIR
/// unset), no settings store left open and no settings file left behind.
/// Call once, after InitGoogleTest; it runs before each test.
void StartEachTestClean();

/// The private root folder made by SetUpPrivateEnvironment (no trailing '/').
const std::string& PrivateRoot();

/// A new empty folder under the private root.
std::string MakeTempDir(const std::string& stem = "dir");

/// Folder of the runnable build tree (lumenade, tool programs, help book).
std::string BinDir();

/// Folder of the committed test fixtures (tests/data).
std::string DataDir();

/// Writes bytes to a file; returns false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);

/// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

/// Waits, without any event loop, until pred() holds or the time is up;
/// returns whether it holds. For other processes' doings.
bool WaitUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(60));

/// This process's environment with the given "NAME=value" settings in
/// place of any variables of those names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings);

/// Folders of its own for a real lumenade program that a test starts, so that
/// it never meets another test's program, or the user's, through the
/// single-instance rule or shared settings.
struct ProgramHome
{
    std::string root;        ///< everything below is in here
    std::string configHome;  ///< its XDG_CONFIG_HOME (settings: Lumenade/Lumenade.conf)
    std::string runDir;      ///< its XDG_RUNTIME_DIR (the single-instance lock and socket)
    /// "NAME=value" for HOME, the XDG folders and TMPDIR, for EnvironmentWith.
    std::vector<std::string> variables;
};

/// A new ProgramHome under the private root. With ownRunDir false the
/// program keeps this test process's XDG_RUNTIME_DIR: for a test that means
/// it to meet the test's own instance, or the test itself, there.
ProgramHome MakeProgramHome(bool ownRunDir = true);

/// Starts args[0] (looked up on PATH unless it holds a '/') with the
/// arguments and exactly the environment given; its pid, or -1. With
/// `errorFile` its standard error goes to that file (made anew).
pid_t StartProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                   const std::string& errorFile = std::string());

/// The lines of a program's standard error in which GTK complains
/// ("Gtk-CRITICAL", "Gtk-WARNING"), each with its line end.
std::string GtkComplaints(const std::string& log);

/// A started program (a pid of -1 for none), reaped once it has ended and
/// killed if it is still running when this goes (woken first, should a test
/// have stopped it).
class ChildProcess
{
public:
    explicit ChildProcess(pid_t pid = -1) : m_pid(pid) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    /// Whether it has ended, without waiting.
    bool Ended();
    /// Its wait status once it has ended, -1 before.
    int WaitStatus() const { return m_status; }
    /// Its exit code once it has exited, -1 before or when a signal ended it.
    int ExitCode() const { return m_ended && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }

private:
    pid_t m_pid;
    bool m_ended = false;
    int m_status = -1;
};

/// The lines of a text, without their line ends ("a\nb\n" gives "a", "b").
std::vector<std::string> SplitLines(const std::string& text);

/// The lines of a file; none when it cannot be read.
std::vector<std::string> FileLines(const std::string& path);

/// True when the build tree holds the named tool program, executable.
bool HaveTool(const std::string& program);

/// Sets a file's (or a link's own) times an hour back, as those of a file
/// left by a run that ended before this one started; false on failure.
bool MakeOld(const std::string& path);

/// Names of the exchange files ("LMS", "LMD", "LMP") left in a folder.
std::vector<std::string> ExchangeFilesIn(const std::string& folder);

/// Paths of the regular files in a folder, sorted; none when it cannot be read.
std::vector<std::string> FilesIn(const std::string& folder);

}  // namespace lumenade_test
