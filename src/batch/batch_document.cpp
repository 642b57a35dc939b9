// A batch document: the run state of one batch window.
#include "batch/batch_document.h"

#include <string>

#include <wx/filefn.h>

#include "shell/app_settings.h"
#include "shell/lumenade_app.h"
#include "tools/command_line.h"
#include "tools/command_progress_dialog.h"
#include "tools/temp_files.h"

wxIMPLEMENT_DYNAMIC_CLASS(BatchDocument, wxDocument);

BatchDocument::BatchDocument()
{
    if (wxTheApp) {
        if (AppSettings* settings = wxGetApp().GetSettings())
            m_ShowProgress = settings->GetProgramSettings().m_ShowBatchProgress;
    }
}

bool BatchDocument::ProcessFile(wxWindow* parent, const CommandLine& commandLine,
                                const wxString& input, const wxString& outputDir)
{
    int result = -1;
    // A new, empty progress file of our own for every file (made
    // exclusively, so no other process's file is ever reused). Without one
    // the tool simply reports no progress.
    wxString progressFile;
    lumenade::MakeProgressFileName(progressFile);

    const wxString command = commandLine.Build(input, outputDir, true, progressFile);
    if (!command.empty()) {
        // A shown dialog that stays open after its tool ended, to show why
        // it failed, holds the batch at this file until the user closes it.
        m_ProgressDialog = new CommandProgressDialog(parent, command, &result, progressFile,
                                                     commandLine.GetWorkingDirectory());
        m_ProgressDialog->Show(m_ShowProgress);
        m_ProgressDialog->WaitForCompletion();
        m_ProgressDialog->Destroy();
        m_ProgressDialog = nullptr;
    }

    if (!progressFile.empty() && wxFileExists(progressFile))
        wxRemoveFile(progressFile);
    return result == 0;
}

void BatchDocument::SetShowProgress(bool show)
{
    m_ShowProgress = show;
    if (m_ProgressDialog)
        m_ProgressDialog->Show(show);
}

bool BatchDocument::Cancel()
{
    if (m_ProgressDialog)
        m_ProgressDialog->CancelProcess();
    m_Cancelled = true;
    return true;
}
