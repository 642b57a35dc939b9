// The view of an image document.
#include "docview/image_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(ImageView, wxView);

void ImageView::OnDraw(wxDC*) {}

void ImageView::FitFrame() {}
