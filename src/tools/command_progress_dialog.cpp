// The progress dialog of an external tool run.
#include "tools/command_progress_dialog.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "tools/external_command_process.h"
#include "tools/progress_file.h"
#include "tools/tool_environment.h"

namespace {

// This is the poll timer's interval and also the longest wait of each pass in WaitForCompletion.
const int kPollMilliseconds = 500;
const int kLogHeight = 200;

const char kRunningText[] = "Larger images may take several minutes to process.\n"
                            "Please Wait...";

}  // namespace

wxBEGIN_EVENT_TABLE(CommandProgressDialog, wxDialog)
    EVT_END_PROCESS(CommandProgressDialog::ID_PROCESS, CommandProgressDialog::OnEndProcess)
    EVT_IDLE(CommandProgressDialog::OnIdle)
    EVT_BUTTON(wxID_CANCEL, CommandProgressDialog::OnCancel)
    EVT_LM_PROCESS_OUTPUT(CommandProgressDialog::ID_PROCESS, CommandProgressDialog::OnProcessOutput)
    EVT_BUTTON(CommandProgressDialog::ID_DETAILS, CommandProgressDialog::OnDetails)
    EVT_BUTTON(wxID_OK, CommandProgressDialog::OnOk)
    EVT_CLOSE(CommandProgressDialog::OnClose)
wxEND_EVENT_TABLE()

CommandProgressDialog::CommandProgressDialog(wxWindow* parent, const wxString& command,
                                             int* result, const wxString& progressFile,
                                             const wxString& toolWorkingDirectory)
    : m_Result(result), m_ProgressFile(progressFile)
{
    // The close box is GTK's only way to offer closing from the title bar.
    Create(parent, wxID_ANY, "Progress", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
    // With external-command debugging on, the log shows from the start and the dialog stays open
    // when the run ends.
    m_DetailsShown = GetDebugExternalCommands();
    m_CloseWhenDone = !m_DetailsShown;

    CreateControls();
    m_Log->AppendText("Command: " + command + "\n");

    m_State = STATE_RUNNING;
    // The process sends its end and output events to this dialog under ID_PROCESS, which the event
    // table routes.
    m_Process = new ExternalCommandProcess(this, ID_PROCESS);
    m_Process->SetToolWorkingDirectory(toolWorkingDirectory);
    m_Pid = m_Process->Execute(command, false);
    // A process id of 0 means the tool never started. The result becomes -1 and the log opens.
    // Because showing details clears m_CloseWhenDone, Finish leaves the dialog open for the user
    // to press OK.
    if (m_Pid == 0) {
        m_State = STATE_STOPPED;
        if (m_Result)
            *m_Result = -1;
        AppendLog(wxString::Format("Couldn't start process, return value: %d\n", -1));
        ShowDetails();
        Finish();
        return;
    }
    // The timer only wakes the event loop so idle events keep arriving while the tool runs.
    m_PollTimer.Start(kPollMilliseconds);
}

CommandProgressDialog::~CommandProgressDialog()
{
    // Both the destructor and Destroy call this. Its second call does nothing to the process
    // because m_Process is already null. Clearing m_Result stops a late end event from writing
    // into the caller's integer.
    LetGo();
}

bool CommandProgressDialog::Destroy()
{
    LetGo();
    return wxDialog::Destroy();
}

void CommandProgressDialog::LetGo()
{
    m_PollTimer.Stop();
    m_Result = nullptr;
    if (m_Process) {
        // After a forced cancel the spawner may still be running: its end
        // must not reach this dialog, so the process object outlives it.
        m_Process->DetachAndDeleteWhenDone();
        m_Process = nullptr;
    }
}

void CommandProgressDialog::CreateControls()
{
    m_MainSizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);

    m_StatusText = new wxStaticText(this, wxID_ANY, kRunningText, wxDefaultPosition,
                                    wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    column->Add(m_StatusText, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
    m_Gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize,
                          wxGA_HORIZONTAL | wxGA_SMOOTH | wxBORDER_SUNKEN);
    column->Add(m_Gauge, 0, wxEXPAND | wxALL, 3);

    row->Add(column, 1, wxEXPAND | wxALL, 3);
    CreateButtons(row);
    m_MainSizer->Add(row, 0, wxEXPAND | wxALL, 10);

    m_Separator = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxLI_HORIZONTAL);
    m_Log = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                           wxSize(-1, kLogHeight), wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    // The separator and log are always created but are only put in the sizer when details are
    // shown. OnDetails adds and detaches them later.
    if (m_DetailsShown) {
        m_MainSizer->Add(m_Separator, 0, wxEXPAND | wxALL, 3);
        m_MainSizer->Add(m_Log, 1, wxEXPAND | wxTOP, 10);
    } else {
        m_Separator->Hide();
        m_Log->Hide();
    }

    SetSizer(m_MainSizer);
    m_MainSizer->SetSizeHints(this);
    Fit();
    Centre(wxBOTH);
}

void CommandProgressDialog::CreateButtons(wxBoxSizer* row)
{
    m_ButtonSizer = new wxBoxSizer(wxVERTICAL);
    m_OkButton = new wxButton(this, wxID_OK, "OK");
    // OK stays disabled until Finish, so OK can only confirm a finished run.
    m_OkButton->Disable();
    m_CancelButton = new wxButton(this, wxID_CANCEL, "Cancel");
    m_DetailsButton =
        new wxButton(this, ID_DETAILS, m_DetailsShown ? "<< Details" : "Details >>");
    m_ButtonSizer->Add(m_OkButton, 0, wxEXPAND | wxALL, 3);
    m_ButtonSizer->Add(m_CancelButton, 0, wxEXPAND | wxALL, 3);
    m_ButtonSizer->Add(m_DetailsButton, 0, wxEXPAND | wxALL, 3);
    row->Add(m_ButtonSizer, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    SetDefaultItem(m_CancelButton);
}

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

int CommandProgressDialog::WaitForCompletion()
{
    // Normally the application's loop is running; a wait that starts before
    // it (or in a test) runs a loop of its own.
    std::unique_ptr<wxEventLoopBase> ownLoop;
    std::unique_ptr<wxEventLoopActivator> activator;
    // The activator makes the new loop the active one, so GetActive below is never null.
    if (!wxEventLoopBase::GetActive()) {
        ownLoop.reset(new wxGUIEventLoop);
        activator.reset(new wxEventLoopActivator(ownLoop.get()));
    }
    // The wait goes on while the dialog is visible or the tool is still running. Hiding the dialog
    // early still waits for the end event, and a finished run with the log open waits for OK or
    // Cancel.
    while (IsShown() || (m_State != STATE_STOPPED && m_State != STATE_ENDED)) {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        wxTheApp->ProcessPendingEvents();
        // Idle handlers run until an event is pending or none of them asks for more. This is where
        // OnIdle reads progress and output.
        while (!loop->Pending() && wxTheApp->ProcessIdle()) {
            wxTheApp->ProcessPendingEvents();
        }
        // The poll timer wakes this at least every 500 ms while the tool runs.
        loop->DispatchTimeout(kPollMilliseconds);
    }
    // HideWithCode set this code, either wxID_OK or wxID_CANCEL.
    return GetReturnCode();
}

void CommandProgressDialog::OnIdle(wxIdleEvent& event)
{
    if (m_State == STATE_RUNNING || m_State == STATE_CANCELLING) {
        // New progress asks for another idle pass right away, so a burst of progress lines is read
        // without waiting for the timer.
        if (ReadProgress()) {
            wxYieldIfNeeded();
            event.RequestMore();
        }
        if (m_Process && m_Process->PollOutput())
            event.RequestMore();
    }
    event.Skip();
}

bool CommandProgressDialog::ReadProgress()
{
    int candidate = m_LastPercent;
    // Only a value strictly higher than the last one is taken, so the gauge never moves back.
    // m_LastPercent keeps the unclamped value: after 120 is read, the gauge shows 100 and a later
    // 110 is ignored.
    if (!ReadLastProgress(m_ProgressFile, candidate) || candidate <= m_LastPercent)
        return false;
    m_LastPercent = candidate;
    m_Gauge->SetValue(std::clamp(candidate, 0, 100));
    return true;
}

void CommandProgressDialog::OnProcessOutput(lmProcessEvent& event)
{
    AppendLog(event.GetText());
}

void CommandProgressDialog::OnEndProcess(wxProcessEvent& event)
{
    // A normal end goes from running to ended, and an end after a stop request goes from
    // cancelling to stopped. Any other state means the run had already finished, for example after
    // a forced cancel.
    if (m_State == STATE_RUNNING)
        m_State = STATE_ENDED;
    else if (m_State == STATE_CANCELLING)
        m_State = STATE_STOPPED;
    else
        AppendLog("--- WOAH: received multiple process termination events ---");

    // All remaining progress is read before the exit code is shown.
    while (ReadProgress()) {
    }
    const int code = event.GetExitCode();
    if (m_Result)
        *m_Result = code;
    if (code == 0)
        m_Gauge->SetValue(100);
    // Only a failed run that was not cancelled opens the log, which also keeps the dialog open.
    if (code != 0 && m_State == STATE_ENDED)
        ShowDetails();
    AppendLog(wxString::Format("Return Value: %d\n", code));
    Finish();
}

void CommandProgressDialog::Finish()
{
    m_PollTimer.Stop();
    m_OkButton->Enable();
    m_CancelButton->Disable();
    // Close goes through OnClose to OnCancel. The state is already stopped or ended by then, so an
    // automatic close hides the dialog with wxID_CANCEL.
    if (m_CloseWhenDone)
        Close(false);
}

wxString CommandProgressDialog::GetStatusText() const
{
    return m_StatusText->GetLabel();
}

// ---------------------------------------------------------------------------
// Cancel
// ---------------------------------------------------------------------------

void CommandProgressDialog::HideWithCode(int code)
{
    // A modeless dialog's EndDialog only hides it; the wait reports the code.
    SetReturnCode(code);
    Hide();
}

void CommandProgressDialog::OnCancel(wxCommandEvent& WXUNUSED(event))
{
    // While the tool is running, Cancel asks it to stop. Once it has finished, Cancel only hides
    // the dialog.
    if (m_State != STATE_STOPPED && m_State != STATE_ENDED)
        CancelProcess();
    else
        HideWithCode(wxID_CANCEL);
}

void CommandProgressDialog::OnOk(wxCommandEvent& WXUNUSED(event))
{
    HideWithCode(wxID_OK);
}

void CommandProgressDialog::OnClose(wxCloseEvent& WXUNUSED(event))
{
    // Closing is Cancel, also once the Cancel button is disabled.
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    // The close event is neither skipped nor vetoed, so the window is never destroyed here. It is
    // only hidden, and only once the tool has finished.
    OnCancel(cancel);
}

void CommandProgressDialog::SendStopRequest()
{
    // The state becomes cancelling even when the kill fails, so the next Cancel offers the forced
    // cancel.
    if (ExternalCommandProcess::Kill(m_Pid))
        AppendLog("--- Successfully cancelled process ---");
    else
        AppendLog("--- Could not kill process, has it already died? ---");
    m_State = STATE_CANCELLING;
}

void CommandProgressDialog::CancelProcess()
{
    switch (m_State) {
    case STATE_RUNNING:
        SendStopRequest();
        break;
    case STATE_CANCELLING: {
        if (m_AskingForce)
            return;  // the question is already open
        // The message box runs its own event loop. This flag stops a second Cancel or close during
        // that loop from opening a second question.
        m_AskingForce = true;
        int answer = wxMessageBox(
            "Already trying to cancel.\n\nForcefully cancelling may leave temporary files in "
            "your\nscratch and temporary directories. Force cancel?",
            "Message", wxYES_NO, this);
        m_AskingForce = false;
        // Events keep flowing while the box is open, so OnEndProcess may already have moved the
        // state on.
        if (m_State != STATE_CANCELLING)
            return;  // the tool ended while the question was open
        if (answer == wxYES) {
            // The whole group is stopped and the run finishes without waiting. A later end event,
            // while the dialog still exists, finds the stopped state and falls into the
            // multiple-termination branch.
            ExternalCommandProcess::KillGroup(m_Pid);
            m_State = STATE_STOPPED;
            Finish();
        } else {
            AppendLog("--- already trying to cancel, trying again anyway ---");
            SendStopRequest();
        }
        break;
    }
    case STATE_STOPPED:
    case STATE_ENDED:
        break;
    }
}

// ---------------------------------------------------------------------------
// Log and details
// ---------------------------------------------------------------------------

void CommandProgressDialog::AppendLog(const wxString& text)
{
    m_Log->AppendText(text + "\n");
}

wxString CommandProgressDialog::GetLogText() const
{
    return m_Log->GetValue();
}

int CommandProgressDialog::GetGaugeValue() const
{
    return m_Gauge->GetValue();
}

void CommandProgressDialog::ShowDetails()
{
    // Once this runs, the log stays open for good: the Details button is disabled so the log
    // cannot be hidden again.
    if (!m_DetailsShown) {
        wxCommandEvent none;
        OnDetails(none);
    }
    m_DetailsButton->Disable();
}

void CommandProgressDialog::OnDetails(wxCommandEvent& WXUNUSED(event))
{
    m_DetailsShown = !m_DetailsShown;
    // Any toggle, including hiding the log again, keeps the dialog open after the run.
    m_CloseWhenDone = false;
    if (m_DetailsShown) {
        m_DetailsButton->SetLabel("<< Details");
        m_Separator->Show();
        m_Log->Show();
        m_MainSizer->Add(m_Separator, 0, wxEXPAND | wxALL, 3);
        m_MainSizer->Add(m_Log, 1, wxEXPAND | wxTOP, 10);
    } else {
        m_DetailsButton->SetLabel("Details >>");
        m_Log->Hide();
        m_Separator->Hide();
        // Detaching here keeps the next show from adding the same windows to the sizer twice.
        m_MainSizer->Detach(m_Log);
        m_MainSizer->Detach(m_Separator);
    }
    // Layout, new size hints and Fit make the dialog grow or shrink with the log.
    m_MainSizer->Layout();
    m_MainSizer->SetSizeHints(this);
    Fit();
}
