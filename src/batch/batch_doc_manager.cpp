// The document manager of the batch documents.
#include "batch/batch_doc_manager.h"

#include "batch/batch_document.h"
#include "batch/batch_view.h"
#include "batch/batch_window_frame.h"

BatchDocManager::BatchDocManager(long flags, bool initialize)
    : wxDocManager(flags, initialize)
{
}

// Makes the template only when the list is empty, so there is one at a time; Clear(true) deletes
// templates, and the next call builds it again. Returns the first template in the list.
wxDocTemplate* BatchDocManager::GetBatchTemplate()
{
    if (GetTemplates().empty()) {
        // The template constructor adds it to this manager, which owns it.
        new wxDocTemplate(this, "Batch file list", "*", wxEmptyString, wxEmptyString,
                          "BatchDocument", "BatchView", wxCLASSINFO(BatchDocument),
                          wxCLASSINFO(BatchView), wxTEMPLATE_INVISIBLE);
    }
    return static_cast<wxDocTemplate*>(GetTemplates().GetFirst()->GetData());
}

bool BatchDocManager::CancelRunningBatches()
{
    bool running = false;
    // Does not stop at the first running document: every running batch gets Cancel. The result
    // only says that one was running, not that any run has ended.
    for (wxList::compatibility_iterator node = GetDocuments().GetFirst(); node;
         node = node->GetNext()) {
        auto* doc = dynamic_cast<BatchDocument*>(node->GetData());
        if (doc && doc->IsRunning()) {
            doc->Cancel();
            running = true;
        }
    }
    return running;
}

bool BatchDocManager::IsAnyBatchRunning()
{
    for (wxDocument* document : GetDocumentsVector())
        if (auto* doc = dynamic_cast<BatchDocument*>(document); doc && doc->IsRunning())
            return true;
    return false;
}

void BatchDocManager::CloseAllBatches()
{
    // With nothing running, Clear(true) closes every document and deletes the templates at once.
    if (!IsAnyBatchRunning()) {
        Clear(true);
        return;
    }
    // The templates stay for the documents that are still running; their
    // windows' forced close waits for the run.
    for (wxDocument* document : GetDocumentsVector()) {
        auto* doc = dynamic_cast<BatchDocument*>(document);
        auto* view = doc ? dynamic_cast<BatchView*>(doc->GetFirstView()) : nullptr;
        wxWindow* frame = view ? view->GetBatchFrame() : nullptr;
        // A running batch's window gets a forced close, which its handler turns into cancel, hide
        // and close after the run; every other document closes directly.
        if (doc && doc->IsRunning() && frame)
            frame->Close(true);
        else
            CloseDocument(document, true);
    }
}
