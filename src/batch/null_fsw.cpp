// The settings page of a tool without settings of its own.
#include "batch/null_fsw.h"

#include "tools/command_line.h"

NullFSW::NullFSW(wxWindow* parent, wxWindowID id, int tool, const wxString& name)
    : FilterSettingsWindow(parent, id, name), m_tool(tool)
{
    BuildSentencePage("There are no settings for the \"" + name + "\" filter.");
}

CommandLine* NullFSW::CreateCommandLine(int outputFormat)
{
    if (m_tool == 0)
        return nullptr;
    return new NoParamsCommandLine(outputFormat, m_tool);
}
