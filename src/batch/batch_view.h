// The view of a batch document; its creation opens the batch window.
#pragma once

#include <wx/docview.h>

class BatchWindowFrame;

class BatchView : public wxView
{
public:
    BatchView() = default;

    void OnDraw(wxDC* dc) override;
    /// The window keeps its own title: nothing to do.
    void OnChangeFilename() override;
    /// Opens the batch window ("Batch Processing") for the document.
    bool OnCreate(wxDocument* doc, long flags) override;
    /// False when the document refuses to close. Otherwise, with
    /// deleteWindow, unlinks and destroys the window; the view then forgets it.
    bool OnClose(bool deleteWindow) override;

    /// The batch window of this view, null once it is gone.
    BatchWindowFrame* GetBatchFrame() const;

private:
    wxDECLARE_DYNAMIC_CLASS(BatchView);
};
