// The stand-in tool directory of the process tests.
#include "tools/tool_fixture.h"

#include "platform/command_quote.h"
#include "support/test_env.h"
#include "tools/tool_environment.h"

#include <memory>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>

namespace lumenade_test {

namespace {

// The debugExternalCommands callback reads this flag on every call, so SetDebugExternalCommands
// takes effect without installing the environment again.
bool g_debug = false;

}  // namespace

bool RunLoopUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    std::unique_ptr<wxEventLoopBase> own;
    std::unique_ptr<wxEventLoopActivator> activator;
    // A GUI loop is created and activated only when none is active; the activator is declared
    // after the loop and so is destroyed first, deactivating the loop before it is deleted.
    if (!wxEventLoopBase::GetActive()) {
        own.reset(new wxGUIEventLoop);
        activator.reset(new wxEventLoopActivator(own.get()));
    }
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        // On timeout the predicate is checked once more, so a condition met during the last pass
        // still counts as success.
        if (std::chrono::steady_clock::now() >= end)
            return pred();
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        wxTheApp->ProcessPendingEvents();
        // Idle handlers run again only while no event is waiting and they ask for more.
        while (!loop->Pending() && wxTheApp->ProcessIdle())
            wxTheApp->ProcessPendingEvents();
        // Waits at most 10 ms for the next event, so the loop does not spin.
        loop->DispatchTimeout(10);
    }
    return true;
}

ToolFixtureDir::ToolFixtureDir() : m_Dir(MakeTempDir("tools"))
{
    const std::string spawner = m_Dir + "/lmspawn.exe";
    // A failed symlink is only reported; the constructor goes on.
    if (::symlink(LUMENADE_TEST_SPAWNER, spawner.c_str()) != 0)
        perror("symlink");
    // Resets the flag so a value set under an earlier fixture does not carry over.
    g_debug = false;
    ToolEnvironment env;
    const wxString dir = wxString::FromUTF8(m_Dir) + "/";
    // The tool folder and the working folder are both this directory, with a trailing slash.
    env.toolDirectory = [dir] { return dir; };
    env.workingDirectory = [dir] { return dir; };
    env.debugExternalCommands = [] { return g_debug; };
    SetToolEnvironment(env);
}

ToolFixtureDir::~ToolFixtureDir()
{
    // Installs a default-constructed environment, dropping the callbacks that capture this
    // directory.
    SetToolEnvironment(ToolEnvironment());
}

void ToolFixtureDir::SetDebugExternalCommands(bool on)
{
    g_debug = on;
}

wxString ToolFixtureDir::ToolCommand(const wxString& script)
{
    // Quoting keeps a tool path that contains spaces as one argument.
    return lumenade::QuoteCommandArgument(LUMENADE_TEST_TOOL) + " " + script;
}

}  // namespace lumenade_test
