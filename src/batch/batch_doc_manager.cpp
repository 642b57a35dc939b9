// The document manager of the batch documents.
#include "batch/batch_doc_manager.h"

#include "batch/batch_document.h"
#include "batch/batch_view.h"

BatchDocManager::BatchDocManager(long flags, bool initialize)
    : wxDocManager(flags, initialize)
{
}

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
    for (wxList::compatibility_iterator node = GetDocuments().GetFirst(); node;
         node = node->GetNext()) {
        auto* doc = dynamic_cast<BatchDocument*>(node->GetData());
        if (doc && doc->IsProcessing()) {
            doc->Cancel();
            running = true;
        }
    }
    return running;
}
