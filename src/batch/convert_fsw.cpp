// The format converter's settings page.
#include "batch/convert_fsw.h"

#include "tools/command_line.h"

// The page needs no settings, so its sentence points at the window's "Output Format" choice, the
// only input the conversion's command line takes.
ConvertFSW::ConvertFSW(wxWindow* parent, wxWindowID id)
    : FilterSettingsWindow(parent, id, "Convert")
{
    BuildSentencePage(
        "Converts the image to the type specified in the \"Output Format\" choice above.");
}

CommandLine* ConvertFSW::CreateCommandLine(int outputFormat)
{
    return new NoParamsCommandLine(outputFormat, TOOL_CONVERT);
}
