// Crop of the current image to a rectangle, as a new version.
#pragma once

#include <wx/cmdproc.h>
#include <wx/gdicmn.h>

class ImageDocument;
class wxImage;

/// The document's current image when an in-memory command may take the
/// rectangle (image pixels) from it: the document is idle, has a current
/// image and the rectangle lies wholly inside it; otherwise null.
const wxImage* ImageHoldingRect(ImageDocument* document, const wxRect& rect);

class CropCommand : public wxCommand
{
public:
    /// rect is in image pixels.
    CropCommand(ImageDocument* document, const wxRect& rect);

    /// Adds the rectangle's pixels as the new image; false, history
    /// unchanged, when there is no current image, the document is busy or
    /// the rectangle does not lie wholly inside the image.
    bool Do() override;
    bool Undo() override { return false; }

private:
    ImageDocument* m_document;
    wxRect m_rect;
};
