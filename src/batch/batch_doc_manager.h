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

    /// Cancels every batch that is running; true when there was one.
    /// Closing the program must wait for such a run to end: its document,
    /// window and command are still in use.
    bool CancelRunningBatches();
    /// True while some batch run is under way.
    bool IsAnyBatchRunning();
    /// Closes every batch window without questions. A running batch is
    /// cancelled, and its window closes once the run has unwound.
    void CloseAllBatches();
};
