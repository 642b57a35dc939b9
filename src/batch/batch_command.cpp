// The run of one tool over every file of a batch window's input list.
#include "batch/batch_command.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "batch/batch_document.h"
#include "batch/batch_view.h"
#include "batch/batch_window_frame.h"
#include "platform/stale_temp_files.h"
#include "shell/lumenade_app.h"
#include "shell/main_window_frame.h"
#include "imaging/retinex_directories.h"
#include "tools/command_line.h"
#include "tools/temp_files.h"
#include "tools/tool_environment.h"

#include <set>
#include <string>
#include <unistd.h>

BatchCommand::BatchCommand(BatchView* view, CommandLine* commandLine,
                           const wxArrayString& files, const wxString& outputDir)
    : wxCommand(false, wxEmptyString), m_Files(files), m_OutputDir(outputDir),
      m_Document(dynamic_cast<BatchDocument*>(view->GetDocument())), m_View(view),
      m_CommandLine(commandLine)
{
}

BatchCommand::~BatchCommand() = default;

namespace {

/// True while the program waits for the batch runs to end so it can quit.
bool BatchRunEndsTheProgram()
{
    MainWindowFrame* main = wxTheApp ? wxGetApp().FindMainFrame() : nullptr;
    return main && main->IsExitPending();
}

void BatchRunEnded()
{
    if (MainWindowFrame* main = wxTheApp ? wxGetApp().FindMainFrame() : nullptr)
        main->BatchRunEnded();
}

}  // namespace

bool BatchCommand::Do()
{
    if (!m_CommandLine || !m_Document)
        return true;
    BatchWindowFrame* frame = m_View->GetBatchFrame();

    // The run's tool writes its output-name file into a folder of this run
    // alone, so another window running the same tool at once, or a file
    // left by an earlier run, can never be read as this run's result.
    const std::string workingDirectory = GetToolWorkingDirectory().utf8_string();
    const std::string runDirectory = lumenade::MakeRunDirectory(workingDirectory);
    if (runDirectory.empty()) {
        wxMessageBox(wxString::Format("Cannot create a working folder in \"%s\".",
                                      wxString::FromUTF8(workingDirectory)),
                     "Error", wxOK | wxICON_ERROR, frame);
        return true;
    }
    m_CommandLine->SetWorkingDirectory(wxString::FromUTF8(runDirectory));

    // Half-written files that killed runs left in the folders this run
    // writes into go first, once a folder.
    std::set<wxString> outputFolders;
    for (const wxString& file : m_Files)
        outputFolders.insert(m_OutputDir.empty() ? wxFileName(file).GetPath() : m_OutputDir);
    for (const wxString& folder : outputFolders)
        lumenade::RemoveStaleTempFiles(std::string(folder.fn_str()));
    RemoveLeftoverExchangeFiles();

    m_Document->ClearCancelled();
    m_Document->SetRunning(true);
    if (frame)
        frame->EnableControls(false);

    for (size_t i = 0; i < m_Files.size(); ++i) {
        // Each file's result is only what its own tool run wrote.
        const wxString outputNamePath = m_CommandLine->GetOutputNamePath();
        if (!outputNamePath.empty())
            ::unlink(outputNamePath.utf8_string().c_str());
        const bool ok = m_Document->ProcessFile(frame, *m_CommandLine, m_Files[i], m_OutputDir);
        if (ok && frame)
            frame->AppendOutput(m_CommandLine->ReadOutputFileName());
        if (m_Document->IsCancelled())
            break;
        if (!ok && frame)
            frame->AppendOutput("-- FAILED to convert: " + m_Files[i]);
    }
    m_CommandLine.reset();
    lumenade::RemoveRunDirectory(runDirectory);

    // Cancelled for a close (of this window or of the program): the window
    // goes without a word.
    const bool closing = m_Document->IsCloseAfterRunRequested() || BatchRunEndsTheProgram();
    if (m_Document->IsCancelled()) {
        if (frame)
            frame->AppendOutput("--- Cancelled ---");
        if (!closing)
            wxMessageBox("Successfully Cancelled", "Information", wxOK | wxICON_INFORMATION,
                         nullptr);
    }
    if (frame)
        frame->EnableControls(true);
    m_Document->SetRunning(false);
    if (m_Document->IsCloseAfterRunRequested() && frame) {
        // Not from here: this command, its document and its window are
        // still on the stack of the Execute button.
        frame->CallAfter([frame] { frame->Close(true); });
    }
    BatchRunEnded();
    return true;
}

bool BatchCommand::Undo()
{
    return false;
}
