// The rotate tool's settings page: 90, 180 or 270 degrees clockwise.
#pragma once

#include "batch/filter_settings_window.h"

class RotateFSW : public FilterSettingsWindow
{
public:
    /// Starts at 90 degrees.
    RotateFSW(wxWindow* parent, wxWindowID id);
    ~RotateFSW() override = default;

    CommandLine* CreateCommandLine(int outputFormat) override;

    /// 0 for 90, 1 for 180, 2 for 270 degrees clockwise.
    int GetRotation() const { return m_rotation; }

private:
    int m_rotation = 0;
};
