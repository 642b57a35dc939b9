// The Retinex engine's settings page: a button that opens the Retinex
// settings dialog on the application's current settings.
#pragma once

#include "batch/filter_settings_window.h"

class wxCommandEvent;

class RetinexFSW : public FilterSettingsWindow
{
public:
    RetinexFSW(wxWindow* parent, wxWindowID id);
    ~RetinexFSW() override = default;

    /// A Retinex command line over a copy of the application's current
    /// Retinex settings, taken now.
    CommandLine* CreateCommandLine(int outputFormat) override;

    /// "Retinex Settings": edits the application's current Retinex settings
    /// in the dialog; OK adopts them for every later run.
    void OnRetinexSettings(wxCommandEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
