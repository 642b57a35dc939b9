// The process-wide tool environment.
#include "tools/tool_environment.h"

namespace {

ToolEnvironment& Current()
{
    // The function-local static is built on first use. The getters therefore work before
    // SetToolEnvironment is ever called, and then read as empty or false.
    static ToolEnvironment environment;
    return environment;
}

}  // namespace

void SetToolEnvironment(const ToolEnvironment& environment)
{
    // All three sources are replaced together, so a source left empty in the argument clears the
    // earlier one.
    Current() = environment;
}

wxString GetToolDirectory()
{
    const ToolEnvironment& env = Current();
    // An empty source gives an empty string.
    return env.toolDirectory ? env.toolDirectory() : wxString();
}

wxString GetToolWorkingDirectory()
{
    const ToolEnvironment& env = Current();
    return env.workingDirectory ? env.workingDirectory() : wxString();
}

bool GetDebugExternalCommands()
{
    const ToolEnvironment& env = Current();
    return env.debugExternalCommands ? env.debugExternalCommands() : false;
}
