// The "Lumenade Settings" dialog: the open, batch output and scratch
// directories, the AutoZoom maximum and three display switches of the
// program settings.
#pragma once

#include <wx/dialog.h>

class DirBrowseButton;
class ProgramSettings;
class wxTextCtrl;

class LumenadeSettingsDialog : public wxDialog
{
public:
    /// Dialog-local ids.
    enum
    {
        ID_DEFAULT_OPEN_DIRECTORY = 164,
        ID_BATCH_OUTPUT_DIRECTORY = 165
    };

    /// The record (not owned) must outlive the dialog; OK transfers every
    /// control into it, Cancel nothing.
    LumenadeSettingsDialog(wxWindow* parent, wxWindowID id, ProgramSettings* settings);
    ~LumenadeSettingsDialog() override = default;

    /// Runs the dialog over a copy of the application's program settings and
    /// adopts the copy on OK; true when adopted.
    static bool EditApplicationSettings(wxWindow* parent);

    wxTextCtrl* GetOpenDirText() const { return m_openDirText; }
    DirBrowseButton* GetOpenDirButton() const { return m_openDirButton; }
    wxTextCtrl* GetBatchDirText() const { return m_batchDirText; }
    DirBrowseButton* GetBatchDirButton() const { return m_batchDirButton; }

private:
    void OnOpenDirCheck(wxCommandEvent& event);
    void OnBatchDirCheck(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    wxTextCtrl* m_openDirText = nullptr;
    DirBrowseButton* m_openDirButton = nullptr;
    wxTextCtrl* m_batchDirText = nullptr;
    DirBrowseButton* m_batchDirButton = nullptr;
    ProgramSettings* m_programSettings;

    wxDECLARE_EVENT_TABLE();
};
