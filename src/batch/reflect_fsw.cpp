// The reflect tool's settings page.
#include "batch/reflect_fsw.h"

#include "tools/command_line.h"

ReflectFSW::ReflectFSW(wxWindow* parent, wxWindowID id)
    : FilterSettingsWindow(parent, id, "Mirror or Flip")
{
    const wxString choices[] = {"Mirror (Reflect Horizontally)", "Flip (Reflect Vertically)"};
    BuildChoicePage(wxEmptyString, choices, 2, &m_reflection);
}

CommandLine* ReflectFSW::CreateCommandLine(int outputFormat)
{
    // The radio box's validator writes the selected index into m_reflection; index 1 (Flip) makes
    // the flag true, index 0 (Mirror) false.
    return new ReflectCommandLine(outputFormat, m_reflection != 0);
}
