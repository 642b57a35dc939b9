// The process of one external tool run, started through the spawner, and the
// event that carries one line of the tool's output.
#pragma once

#include <string>

#include <wx/event.h>
#include <wx/process.h>

/// One line of a tool's standard output or standard error, without its line end.
class lmProcessEvent : public wxEvent
{
public:
    explicit lmProcessEvent(int id = 0, const wxString& text = wxString());

    wxEvent* Clone() const override { return new lmProcessEvent(*this); }

    const wxString& GetText() const { return m_Text; }

    wxString m_Text;

private:
    wxDECLARE_DYNAMIC_CLASS(lmProcessEvent);
};

wxDECLARE_EVENT(lmEVT_PROCESS_OUTPUT, lmProcessEvent);

typedef void (wxEvtHandler::*lmProcessEventFunction)(lmProcessEvent&);
#define lmProcessEventHandler(func) wxEVENT_HANDLER_CAST(lmProcessEventFunction, func)
#define EVT_LM_PROCESS_OUTPUT(id, func) \
    wx__DECLARE_EVT1(lmEVT_PROCESS_OUTPUT, id, lmProcessEventHandler(func))

/// Runs a tool's command line through the spawner "lmspawn.exe" of the tool
/// directory, with the output redirected. Output lines reach the parent as
/// lmProcessEvent; the end reaches it as a queued wxEVT_END_PROCESS after
/// every remaining line. The parent owns the object; if it goes away before
/// the end, it calls DetachAndDeleteWhenDone instead of deleting it.
class ExternalCommandProcess : public wxProcess
{
public:
    ExternalCommandProcess(wxEvtHandler* parent, int id);
    ~ExternalCommandProcess() override;

    /// Starts the spawner with the command line after it. Returns the
    /// spawner's process id, or 0 when it could not be started (a missing or
    /// non-executable spawner is refused before anything runs). With `sync`
    /// the run is waited for and its exit code returned.
    long Execute(const wxString& command, bool sync = false);

    /// The working directory handed to the tool in its environment
    /// (lumenade::kWorkingDirectoryVariable): the folder in which it writes
    /// its output-name file. Empty (the default): the application's Retinex
    /// working directory. Takes effect at the next Execute.
    void SetToolWorkingDirectory(const wxString& folder) { m_WorkingDirectory = folder; }

    /// True for a spawner started here whose end has not been seen yet.
    static bool IsRunning(long pid);

    /// Asks a running spawner to stop (SIGTERM). Only a process started here
    /// whose end has not been seen yet is signalled; false for any other id.
    static bool Kill(long pid);

    /// Forced stop: kills the spawner's whole process group (the tool too).
    /// The same rule as Kill decides which ids may be signalled.
    static bool KillGroup(long pid);

    /// Delivers at most one complete line of standard output, then at most
    /// one of standard error; never waits for a line to complete. True when a
    /// line was delivered.
    bool PollOutput();

    /// Delivers everything still readable, a last unterminated line included.
    void DrainOutput();

    /// True once the spawner's end has been seen.
    bool HasEnded() const { return m_Ended; }

    /// For an owner that goes away before the end: no more events reach it,
    /// and the object deletes itself when the end arrives (at once when it
    /// already has).
    void DetachAndDeleteWhenDone();

    /// Path of the spawner in the tool directory; a bare name is made
    /// relative to the current folder, so no search path is consulted.
    static wxString GetSpawnerPath();

    /// The quoted spawner path, a blank and the command line.
    static wxString BuildSpawnerCommand(const wxString& command);

    void OnTerminate(int pid, int status) override;

private:
    /// Unsplit output of one stream.
    struct Pending
    {
        std::string bytes;
        bool skipLineFeed = false;  // a CR ended the last line; a following LF belongs to it
        bool closed = false;
    };

    /// Reads what is available without waiting; false when nothing came.
    bool ReadAvailable(Pending& pending, wxInputStream* stream);
    /// Takes one line off the pending bytes (the unterminated rest only when
    /// `takeTail`); false when there is none.
    bool TakeLine(Pending& pending, bool takeTail, std::string& line);
    bool DeliverOneLine(Pending& pending, wxInputStream* stream, bool takeTail);
    void Deliver(const std::string& line);

    Pending m_Out;
    Pending m_Err;
    bool m_Started = false;
    bool m_Ended = false;
    bool m_Detached = false;
    wxString m_WorkingDirectory;
};
