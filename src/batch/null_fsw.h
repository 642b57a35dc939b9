// The settings page of a tool without settings of its own.
#pragma once

#include "batch/filter_settings_window.h"

class NullFSW : public FilterSettingsWindow
{
public:
    /// tool: the tool index (0 for none); name: the page name.
    NullFSW(wxWindow* parent, wxWindowID id, int tool, const wxString& name);
    ~NullFSW() override = default;

    CommandLine* CreateCommandLine(int outputFormat) override;

    int GetTool() const { return m_tool; }

private:
    int m_tool;
};
