// The gamma tool's settings page: the gamma factor.
#pragma once

#include "batch/filter_settings_window.h"

class GammaFSW : public FilterSettingsWindow
{
public:
    /// Starts at the gamma factor of the application's current Retinex settings.
    GammaFSW(wxWindow* parent, wxWindowID id);
    ~GammaFSW() override = default;

    CommandLine* CreateCommandLine(int outputFormat) override;

    double GetGammaFactor() const { return m_gammaFactor; }

private:
    double m_gammaFactor;
};
