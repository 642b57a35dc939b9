// The gamma tool's settings page.
#include "batch/gamma_fsw.h"

#include "tools/command_line.h"

// The factor is copied once from the current Retinex settings at construction; later changes to
// those settings do not reach this page.
GammaFSW::GammaFSW(wxWindow* parent, wxWindowID id)
    : FilterSettingsWindow(parent, id, "Gamma"),
      m_gammaFactor(CurrentRetinexSettings().gammafactor)
{
    BuildFactorPage("Gamma Factor:", &m_gammaFactor);
}

CommandLine* GammaFSW::CreateCommandLine(int outputFormat)
{
    return new GammaCommandLine(outputFormat, m_gammaFactor);
}
