// The image view's commands: tools, in-memory commands, clipboard, dialogs,
// number prompts and their enabling rules. The commands come with their own
// change; until then the handlers do nothing.
#include "docview/image_view.h"

#include <wx/event.h>

void ImageView::OnUpdateSave(wxUpdateUIEvent&) {}
void ImageView::OnUpdateSelectionCommand(wxUpdateUIEvent&) {}
void ImageView::OnUpdatePaste(wxUpdateUIEvent&) {}
void ImageView::OnUpdateSelectionTool(wxUpdateUIEvent&) {}
void ImageView::OnUpdateRetinex(wxUpdateUIEvent&) {}
void ImageView::OnCutCopy(wxCommandEvent&) {}
void ImageView::OnPaste(wxCommandEvent&) {}
void ImageView::OnImageCommand(wxCommandEvent&) {}
void ImageView::OnRotateFlip(wxCommandEvent&) {}
void ImageView::OnResize(wxCommandEvent&) {}
void ImageView::OnStatistics(wxCommandEvent&) {}
void ImageView::OnSelectionTool(wxCommandEvent&) {}
void ImageView::OnAdjustImage(wxCommandEvent&) {}
void ImageView::OnGamma(wxCommandEvent&) {}
void ImageView::OnSharpen(wxCommandEvent&) {}
