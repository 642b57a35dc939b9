// A batch document: the run state of one batch window, and the run of one
// input file through a tool.
#pragma once

#include <wx/docview.h>

class CommandLine;
class CommandProgressDialog;

class BatchDocument : public wxDocument
{
public:
    /// Starts with the program's "show progress in batch mode" setting.
    BatchDocument();

    /// Runs the tool of `commandLine` on one input file in directory mode,
    /// writing into `outputDir` (beside the input when it is empty), with a
    /// fresh progress file. Keeps the event loop turning until the tool has
    /// ended and its progress dialog is hidden: a shown dialog of a tool that
    /// failed waits for the user. True exactly when the tool
    /// ended with exit code 0. The caller keeps the command line.
    bool ProcessFile(wxWindow* parent, const CommandLine& commandLine, const wxString& input,
                     const wxString& outputDir);

    /// Whether each file's progress dialog is shown; a running dialog is
    /// shown or hidden at once.
    void SetShowProgress(bool show);
    bool GetShowProgress() const { return m_ShowProgress; }

    /// Cancels the run: the running tool is asked to stop, and the batch
    /// ends after the current file. Always true.
    bool Cancel();
    bool IsCancelled() const { return m_Cancelled; }
    /// Cleared at the start of every run.
    void ClearCancelled() { m_Cancelled = false; }

    /// The progress dialog of the file being processed, null between files.
    CommandProgressDialog* GetProgressDialog() const { return m_ProgressDialog; }
    bool IsProcessing() const { return m_ProgressDialog != nullptr; }

    /// A run (BatchCommand::Do) uses this document, its view and window from
    /// its start to its end, between files too: none of them may be deleted
    /// meanwhile. A close that cannot wait is asked for here instead, and the
    /// run closes the window once it has unwound.
    bool IsRunning() const { return m_Running; }
    void SetRunning(bool running) { m_Running = running; }
    void RequestCloseAfterRun() { m_CloseAfterRun = true; }
    bool IsCloseAfterRunRequested() const { return m_CloseAfterRun; }

private:
    bool m_Running = false;
    bool m_CloseAfterRun = false;
    bool m_Cancelled = false;
    bool m_ShowProgress = false;
    CommandProgressDialog* m_ProgressDialog = nullptr;

    wxDECLARE_DYNAMIC_CLASS(BatchDocument);
};
