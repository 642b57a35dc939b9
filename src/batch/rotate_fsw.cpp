// The rotate tool's settings page.
#include "batch/rotate_fsw.h"

#include "tools/command_line.h"

RotateFSW::RotateFSW(wxWindow* parent, wxWindowID id)
    : FilterSettingsWindow(parent, id, "Rotate")
{
    // The order of these texts fixes which index the validator writes for each rotation, so
    // reordering them changes what each index asks for.
    const wxString choices[] = {"90", "180", "270"};
    BuildChoicePage("Degrees to the right (CW)", choices, 3, &m_rotation);
}

CommandLine* RotateFSW::CreateCommandLine(int outputFormat)
{
    return new RotateCommandLine(outputFormat, m_rotation);
}
