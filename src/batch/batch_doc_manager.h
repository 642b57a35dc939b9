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
};
