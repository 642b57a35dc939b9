// A tool directory for the process tests: the stand-in spawner under the
// spawner's name, and the stand-in tool's command lines.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <wx/string.h>

namespace lumenade_test {

/// Runs a real event loop (the toolkit's, so process ends and pipe wake-ups
/// arrive as in the application) until pred() holds or the timeout passes.
bool RunLoopUntil(const std::function<bool()>& pred,
                  std::chrono::milliseconds timeout = std::chrono::seconds(60));

class ToolFixtureDir
{
public:
    /// Makes the directory and points the tool environment at it.
    ToolFixtureDir();
    ~ToolFixtureDir();

    const std::string& Dir() const { return m_Dir; }

    /// Sets the "DebugExternalCommands" switch the dialogs read.
    static void SetDebugExternalCommands(bool on);

    /// The stand-in tool's quoted path followed by the script.
    static wxString ToolCommand(const wxString& script);

private:
    std::string m_Dir;
};

}  // namespace lumenade_test
