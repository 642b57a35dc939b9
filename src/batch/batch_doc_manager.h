// The document manager of the batch documents, beside the image documents.
#pragma once

#include <wx/docview.h>

class BatchDocManager : public wxDocManager
{
public:
    explicit BatchDocManager(long flags = 0, bool initialize = true);

    /// The one (invisible) batch template, created on first use and again
    /// after Clear deleted it. Never null.
    wxDocTemplate* GetBatchTemplate();

    /// Cancels every batch that is processing a file; true when there was
    /// one. Closing the program must wait for such a run to end: its
    /// document, window and command are still in use.
    bool CancelRunningBatches();
};
