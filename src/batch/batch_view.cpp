// The view of a batch document.
#include "batch/batch_view.h"

#include "batch/batch_document.h"
#include "batch/batch_window_frame.h"

wxIMPLEMENT_DYNAMIC_CLASS(BatchView, wxView);

void BatchView::OnDraw(wxDC*) {}

void BatchView::OnChangeFilename() {}

bool BatchView::OnCreate(wxDocument* doc, long)
{
    auto* frame = new BatchWindowFrame(dynamic_cast<BatchDocument*>(doc), this, nullptr,
                                       wxID_ANY, "Batch Processing", wxDefaultPosition,
                                       wxSize(600, 400));
    frame->Show(true);
    return true;
}

bool BatchView::OnClose(bool deleteWindow)
{
    if (GetDocument() && !GetDocument()->Close())
        return false;
    if (BatchWindowFrame* frame = GetBatchFrame()) {
        if (deleteWindow) {
            // The frame would otherwise still point at this view and document.
            frame->DetachDocument();
            frame->Destroy();
        } else {
            // The frame's document child part deletes this view next.
            frame->ForgetDocument();
        }
    }
    SetDocChildFrame(nullptr);
    return true;
}

BatchWindowFrame* BatchView::GetBatchFrame() const
{
    return dynamic_cast<BatchWindowFrame*>(GetFrame());
}
