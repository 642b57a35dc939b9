// Where the external tools live and whether their output is always shown.
// The application points these at its settings when it starts; tests point
// them at folders of their own.
#pragma once

#include <functional>

#include <wx/string.h>

/// Sources of the settings that the tool command lines, the tool process and
/// the progress dialog read at the moment they need them.
struct ToolEnvironment
{
    /// The tool directory: tool programs and the spawner, with its trailing
    /// '/' unless it is empty.
    std::function<wxString()> toolDirectory;
    /// The Retinex working directory (with its trailing '/'): the tools'
    /// output-name files.
    std::function<wxString()> workingDirectory;
    /// The "DebugExternalCommands" setting: always show the tool output.
    std::function<bool()> debugExternalCommands;
};

/// Replaces the sources; an empty function reads as "" or false.
void SetToolEnvironment(const ToolEnvironment& environment);

wxString GetToolDirectory();
wxString GetToolWorkingDirectory();
bool GetDebugExternalCommands();
