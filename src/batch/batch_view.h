// The view of a batch document; its creation opens the batch window.
#pragma once

#include <wx/docview.h>

class BatchView : public wxView
{
public:
    BatchView() = default;
    void OnDraw(wxDC* dc) override;

private:
    wxDECLARE_DYNAMIC_CLASS(BatchView);
};
