// The format converter's settings page: a sentence, no settings.
#pragma once

#include "batch/filter_settings_window.h"

class ConvertFSW : public FilterSettingsWindow
{
public:
    ConvertFSW(wxWindow* parent, wxWindowID id);
    ~ConvertFSW() override = default;

    CommandLine* CreateCommandLine(int outputFormat) override;
};
