// A private environment for one test process.
#include "support/test_env.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <csignal>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/config.h>

extern char** environ;

namespace fs = std::filesystem;

namespace lumenade_test {

namespace {

// Empty until SetUpPrivateEnvironment succeeds; it marks set-up as done and keeps RemoveRoot from
// deleting anything before then.
std::string g_root;

// Each variable with its folder under the root; SetUpPrivateEnvironment, SetPrivateVariables and
// MakeProgramHome all walk this table, so an entry added here reaches all three.
const struct
{
    const char* var;
    const char* sub;
} kPrivateDirs[] = {
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "home/.config"},
    {"XDG_DATA_HOME", "home/.local/share"},
    {"XDG_CACHE_HOME", "home/.cache"},
    {"XDG_RUNTIME_DIR", "run"},
    {"TMPDIR", "tmp"},
};

void SetPrivateVariables()
{
    // Overwrites every variable, so one that a test changed is put back on the next call.
    for (const auto& d : kPrivateDirs)
        ::setenv(d.var, (g_root + "/" + d.sub).c_str(), 1);
    ::unsetenv("RETINEXHOME");
    ::unsetenv("SCRATCHDIR");
    // Numbers must never follow the user's locale; tests run in a locale with
    // a decimal comma when one is installed to prove it, otherwise in C.
    ::setenv("LC_ALL", "C", 1);
}

/// Before each test: what an earlier test stored or pointed the environment
/// at must not reach it.
class CleanStart : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // Written out when deleted, so it goes before the files do.
        delete wxConfigBase::Set(nullptr);
        SetPrivateVariables();
        std::error_code ec;
        // Only the Lumenade settings folder goes; files that tests left in the other private
        // folders stay until exit.
        fs::remove_all(g_root + "/home/.config/Lumenade", ec);
    }
};

void RemoveRoot()
{
    // Any value of LUMENADE_KEEP_TEST_FILES, even an empty one, keeps the tree; errors go to ec
    // instead of throwing during exit.
    if (!g_root.empty() && !std::getenv("LUMENADE_KEEP_TEST_FILES")) {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    }
}

}  // namespace

void SetUpPrivateEnvironment()
{
    // A second call returns here, so the root and its atexit handler are made once.
    if (!g_root.empty())
        return;
    std::string base = fs::temp_directory_path().string();
    std::string templ = base + "/lumenade-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in templ's own buffer; without a root no test could run, hence
    // abort.
    if (!::mkdtemp(templ.data()))
        std::abort();
    g_root = templ;
    std::atexit(RemoveRoot);

    for (const auto& d : kPrivateDirs) {
        std::string path = g_root + "/" + d.sub;
        fs::create_directories(path);
        // Replacing with owner_all gives mode 0700, which XDG_RUNTIME_DIR needs;
        // create_directories above throws on failure.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
    }
    SetPrivateVariables();
}

void StartEachTestClean()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanStart);
}

const std::string& PrivateRoot() { return g_root; }

std::string MakeTempDir(const std::string& stem)
{
    // Empty on failure; called before set-up, with g_root empty, the folder would be sought at
    // '/'.
    std::string templ = g_root + "/" + stem + "-XXXXXX";
    if (!::mkdtemp(templ.data()))
        return {};
    return templ;
}

std::string BinDir()
{
    if (const char* env = std::getenv("LUMENADE_BIN_DIR"))
        return env;
#ifdef LUMENADE_BIN_DIR
    return LUMENADE_BIN_DIR;
#else
    return ".";
#endif
}

std::string DataDir()
{
    if (const char* env = std::getenv("LUMENADE_TEST_DATA"))
        return env;
#ifdef LUMENADE_TEST_DATA
    return LUMENADE_TEST_DATA;
#else
    return ".";
#endif
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // close() flushes, so testing the stream afterwards catches a failure to open, write or flush.
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened gives nothing to copy, hence an empty string.
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> FileLines(const std::string& path)
{
    return SplitLines(ReadFile(path));
}

bool HaveTool(const std::string& program)
{
    // Only the build tree is checked, not PATH, and only for execute permission.
    return access((BinDir() + "/" + program).c_str(), X_OK) == 0;
}

bool MakeOld(const std::string& path)
{
    const std::time_t then = std::time(nullptr) - 3600;
    // Access and modification times both move; AT_SYMLINK_NOFOLLOW makes a link's own times
    // change, not its target's.
    const struct timespec times[2] = {{then, 0}, {then, 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<std::string> ExchangeFilesIn(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    // Stops at the first error, so an unreadable folder gives an empty list; names come in
    // directory order, unsorted.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // rfind(prefix, 0) == 0 tests for a leading prefix: "LMS01" matches, "xLMS" does not.
        if (it->is_regular_file(ec) &&
            (name.rfind("LMS", 0) == 0 || name.rfind("LMD", 0) == 0 || name.rfind("LMP", 0) == 0))
            found.push_back(name);
    }
    return found;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            found.push_back(it->path().string());
    std::sort(found.begin(), found.end());
    return found;
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // pred is tried before the deadline, so one already true succeeds even with a zero timeout;
    // poll with no descriptors just sleeps 20 ms.
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        ::poll(nullptr, 0, 20);
    }
    return true;
}

ProgramHome MakeProgramHome(bool ownRunDir)
{
    ProgramHome home;
    home.root = MakeTempDir("program");
    for (const auto& d : kPrivateDirs) {
        // Leaving the runtime entry out of variables lets EnvironmentWith keep this process's
        // XDG_RUNTIME_DIR for the program.
        if (!ownRunDir && std::string(d.var) == "XDG_RUNTIME_DIR")
            continue;
        const std::string path = home.root + "/" + d.sub;
        std::error_code ec;
        fs::create_directories(path, ec);
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
        home.variables.push_back(std::string(d.var) + "=" + path);
        if (std::string(d.var) == "XDG_CONFIG_HOME")
            home.configHome = path;
        if (std::string(d.var) == "XDG_RUNTIME_DIR")
            home.runDir = path;
    }
    // runDir then reports the inherited folder, or stays empty when none is set.
    if (!ownRunDir)
        if (const char* run = std::getenv("XDG_RUNTIME_DIR"))
            home.runDir = run;
    return home;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings)
{
    std::vector<std::string> environment = settings;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
            const size_t equals = s.find('=');
            // The name is compared together with its '=', so a setting for HOME does not replace
            // HOMEDIR.
            return entry.compare(0, equals + 1, s, 0, equals + 1) == 0;
        });
        if (!replaced)
            environment.push_back(entry);
    }
    return environment;
}

pid_t StartProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                   const std::string& errorFile)
{
    // The copies give posix_spawnp the mutable char* arrays it takes; they must outlive the call.
    std::vector<std::string> words = args, env = environment;
    std::vector<char*> argv, envp;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (argv[0] == nullptr)
        return -1;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        ::posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number, not -1, so any failure is mapped to -1 here.
    return failed ? -1 : pid;
}

std::string GtkComplaints(const std::string& log)
{
    std::string found;
    for (const std::string& line : SplitLines(log))
        if (line.find("Gtk-CRITICAL") != std::string::npos || line.find("Gtk-WARNING") != std::string::npos)
            found += line + "\n";
    return found;
}

ChildProcess::~ChildProcess()
{
    // Ended() reaps a child that has already exited, so only a running one is killed; the blocking
    // waitpid then reaps it.
    if (m_pid > 0 && !Ended()) {
        ::kill(m_pid, SIGCONT);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool ChildProcess::Ended()
{
    int status = 0;
    // WNOHANG returns 0 while the child runs; a reaped pid cannot be waited for again, so m_ended
    // and m_status keep the result.
    if (!m_ended && m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_ended = true;
        m_status = status;
    }
    return m_ended;
}

}  // namespace lumenade_test
