// The reflect tool's settings page: mirror or flip.
#pragma once

#include "batch/filter_settings_window.h"

class ReflectFSW : public FilterSettingsWindow
{
public:
    /// Starts at mirror (left to right).
    ReflectFSW(wxWindow* parent, wxWindowID id);
    ~ReflectFSW() override = default;

    CommandLine* CreateCommandLine(int outputFormat) override;

    /// 0 mirrors left to right, 1 flips top to bottom.
    int GetReflection() const { return m_reflection; }

private:
    int m_reflection = 0;
};
