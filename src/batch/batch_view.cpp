// The view of a batch document.
#include "batch/batch_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(BatchView, wxView);

void BatchView::OnDraw(wxDC*) {}
