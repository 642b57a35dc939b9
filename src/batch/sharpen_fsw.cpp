// The sharpen tool's settings page.
#include "batch/sharpen_fsw.h"

#include "tools/command_line.h"

// The factor is copied once from the current Retinex settings at construction; later edits to
// those settings leave this page unchanged.
SharpenFSW::SharpenFSW(wxWindow* parent, wxWindowID id)
    : FilterSettingsWindow(parent, id, "Sharpen"),
      m_sharpnessFactor(CurrentRetinexSettings().sharpnessfactor)
{
    BuildFactorPage("Sharpness Factor:", &m_sharpnessFactor);
}

CommandLine* SharpenFSW::CreateCommandLine(int outputFormat)
{
    return new SharpenCommandLine(outputFormat, m_sharpnessFactor);
}
