// The modeless dialog of one external tool run: progress gauge, details log
// of the tool's output, Cancel and forced cancel.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

class ExternalCommandProcess;
class lmProcessEvent;
class wxBoxSizer;
class wxButton;
class wxGauge;
class wxProcessEvent;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;

/// A timer whose only effect is to wake the event loop, so idle processing
/// keeps going while nothing else happens.
class wxNullTimer : public wxTimer
{
public:
    void Notify() override {}
};

/// Runs one tool command line through the spawner and stays with it until it
/// has ended. Typical use:
///
///     int result = -1;
///     auto* dlg = new CommandProgressDialog(parent, command, &result, progressFile);
///     dlg->Show(true);              // or leave it hidden
///     dlg->WaitForCompletion();
///     dlg->Destroy();
///     // result: the tool's exit code (0 = success), -1 if it could not start
class CommandProgressDialog : public wxDialog
{
public:
    /// Ids of the Details button and of the process events.
    static constexpr int ID_DETAILS = 150;
    static constexpr int ID_PROCESS = 151;

    enum State
    {
        STATE_CANCELLING = 0,
        STATE_STOPPED = 1,
        STATE_RUNNING = 2,
        STATE_ENDED = 3
    };

    /// Creates the dialog hidden and starts the process. `result` receives
    /// the exit code when the process ends, -1 when it cannot start; it is
    /// left alone otherwise (a forced cancel before the end).
    /// `toolWorkingDirectory` is where the tool is told to write its
    /// output-name file; empty for the Retinex working directory. A tool
    /// that fails by itself, or cannot start, opens the log, and a shown
    /// dialog then waits for the user.
    CommandProgressDialog(wxWindow* parent, const wxString& command, int* result,
                          const wxString& progressFile,
                          const wxString& toolWorkingDirectory = wxString());
    ~CommandProgressDialog() override;

    /// `result` lives only as long as the caller that passed it: Destroy
    /// drops it and the process at once, though the window itself goes only
    /// at the next idle time, after a late end of a forced cancel.
    bool Destroy() override;

    /// Runs the event loop until the dialog is hidden and the run is over.
    /// Returns wxID_OK (closed with OK), wxID_CANCEL (Cancel, the close box or
    /// closed by itself) or 0 (never shown and never closed).
    int WaitForCompletion();

    /// Cancels the run: a stop request first, the forced-cancel question on
    /// a second call. Does nothing once the run is over.
    void CancelProcess();

    /// Appends the text and a line end to the details log.
    void AppendLog(const wxString& text);
    /// Shows the details if hidden, and keeps them shown.
    void ShowDetails();
    /// Ends the active part: OK on, Cancel off, and closes unless the user
    /// should see the log.
    void Finish();
    /// Reads the progress file; raises the gauge and returns true when the
    /// percentage rose.
    bool ReadProgress();

    State GetState() const { return m_State; }
    long GetProcessId() const { return m_Pid; }
    wxString GetLogText() const;
    int GetGaugeValue() const;
    bool AreDetailsShown() const { return m_DetailsShown; }
    /// The text above the gauge.
    wxString GetStatusText() const;

private:
    void CreateControls();
    void CreateButtons(wxBoxSizer* row);
    void SendStopRequest();
    void HideWithCode(int code);
    /// Forgets the caller's result and detaches the process.
    void LetGo();

    void OnEndProcess(wxProcessEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnProcessOutput(lmProcessEvent& event);
    void OnDetails(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    /// Keeps idle processing, which reads the progress file and the
    /// output, going while the tool runs.
    wxNullTimer m_PollTimer;
    State m_State = STATE_RUNNING;
    ExternalCommandProcess* m_Process = nullptr;
    int* m_Result;
    long m_Pid = 0;
    wxString m_ProgressFile;
    wxGauge* m_Gauge = nullptr;
    wxButton* m_DetailsButton = nullptr;
    wxButton* m_OkButton = nullptr;
    wxButton* m_CancelButton = nullptr;
    wxBoxSizer* m_MainSizer = nullptr;
    wxBoxSizer* m_ButtonSizer = nullptr;
    wxTextCtrl* m_Log = nullptr;
    wxStaticLine* m_Separator = nullptr;
    wxStaticText* m_StatusText = nullptr;
    bool m_DetailsShown;
    bool m_CloseWhenDone;
    int m_LastPercent = -1;
    bool m_AskingForce = false;

    wxDECLARE_EVENT_TABLE();
};
