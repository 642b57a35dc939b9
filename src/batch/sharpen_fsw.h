// The sharpen tool's settings page: the sharpness factor.
#pragma once

#include "batch/filter_settings_window.h"

class SharpenFSW : public FilterSettingsWindow
{
public:
    /// Starts at the sharpness factor of the application's current Retinex settings.
    SharpenFSW(wxWindow* parent, wxWindowID id);
    ~SharpenFSW() override = default;

    CommandLine* CreateCommandLine(int outputFormat) override;

    double GetSharpnessFactor() const { return m_sharpnessFactor; }

private:
    double m_sharpnessFactor;
};
