// The settings object the application owns for the whole run: the current
// Retinex options and the program settings, and where the Retinex tools and
// their working files live.
#pragma once

#include "shell/program_settings.h"
#include "tools/retinex_settings.h"

#include <wx/string.h>

class AppSettings
{
public:
    /// Retinex options at their built-in defaults ("retinex.rc" is not read);
    /// program settings at their defaults, then read from the store.
    AppSettings();
    /// Writes the program settings back to the store.
    ~AppSettings();

    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    RetinexSettings& GetRetinexSettings() { return m_RetinexSettings; }
    const RetinexSettings& GetRetinexSettings() const { return m_RetinexSettings; }
    ProgramSettings& GetProgramSettings() { return m_ProgramSettings; }
    const ProgramSettings& GetProgramSettings() const { return m_ProgramSettings; }

    /// The tool directory (tool programs and the spawner): the RETINEXHOME
    /// setting with a trailing '/' unless it is empty or already has one.
    wxString GetRegistryRetinexHome() const;
    /// The Retinex working directory, ending in '/': "maskdir/" under the
    /// first entry of the RETINEXHOME environment list that has one, else
    /// under the tool directory when that one is the user's own and
    /// writable, else the user's own folder under the XDG data directory
    /// (made with mode 0700 when missing). Computed afresh at every call.
    wxString GetRetinexHome() const;
    /// The working directory followed by "retinex.rc" (not checked).
    wxString GetRetinexRcPath() const;
    /// Whether every tool run shows its output log from the start.
    bool GetDebugExternalCommands() const { return m_ProgramSettings.m_DebugExternalCommands; }

private:
    RetinexSettings m_RetinexSettings;
    ProgramSettings m_ProgramSettings;
};
