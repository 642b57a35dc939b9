// The Retinex settings dialog: process mode, basic switches and the
// post-processing options of the Retinex engine, on the dialog's own copy of
// a settings record, with Default, Load, Save and the scales dialog.
#pragma once

#include <wx/dialog.h>

#include "tools/retinex_settings.h"

class wxButton;
class wxSizer;

class RetinexSettingsDialog : public wxDialog
{
public:
    /// Dialog-local ids.
    enum
    {
        ID_DEFAULT = 170,
        ID_LOAD = 171,
        ID_SAVE = 172,
        ID_SCALES = 173,
        ID_SCENIC_MODE = 174,
        ID_HIGH_CONTRAST_MODE = 175,
        ID_PORTRAIT_MODE = 176
    };

    /// Copies the record at once; the caller's record is never written.
    RetinexSettingsDialog(wxWindow* parent, wxWindowID id, const RetinexSettings* settings);
    ~RetinexSettingsDialog() override = default;

    /// Runs the dialog over a copy of the application's current Retinex
    /// settings and adopts the copy on OK; true when the settings were
    /// adopted. This is what every place that offers the dialog does.
    static bool EditApplicationSettings(wxWindow* parent);

    /// Builds the process mode group and the basic switches as children of
    /// parent, bound to m_settings; sets m_scalesButton.
    wxSizer* CreateBasicSettingsSizer(wxWindow* parent);
    /// Builds the post-processing switches and fields as children of parent,
    /// bound to m_settings.
    wxSizer* CreatePostProcessingSizer(wxWindow* parent);

    wxButton* GetScalesButton() const { return m_scalesButton; }

    /// The dialog's copy: what callers adopt after OK.
    RetinexSettings m_settings;

private:
    void OnDefault(wxCommandEvent& event);
    void OnLoad(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnScales(wxCommandEvent& event);
    void OnProcessMode(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    /// "Scales..." is for every mode but portrait.
    void EnableScalesFor(int processmode);

    wxButton* m_scalesButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
