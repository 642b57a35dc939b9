// A batch document: the run state of one batch window.
#pragma once

#include <wx/docview.h>

class BatchDocument : public wxDocument
{
public:
    BatchDocument() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(BatchDocument);
};
