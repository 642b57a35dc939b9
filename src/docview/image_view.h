// The view of an image document.
#pragma once

#include <wx/docview.h>

class ImageView : public wxView
{
public:
    ImageView() = default;
    void OnDraw(wxDC* dc) override;
    /// Sizes the view's frame to its image.
    void FitFrame();

private:
    wxDECLARE_DYNAMIC_CLASS(ImageView);
};
