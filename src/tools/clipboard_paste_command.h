// Paste of an image into the current image at a position, as a new version.
#pragma once

#include <wx/cmdproc.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

class ImageDocument;

class ClipboardPasteCommand : public wxCommand
{
public:
    /// The image shares the caller's pixels; position is where its top-left
    /// pixel goes, in the current image's pixels, and may be negative.
    ClipboardPasteCommand(ImageDocument* document, const wxImage& image, const wxPoint& position);

    /// Adds a copy of the current image with the pasted pixels that fall
    /// inside it (the pasted mask is ignored); with no current image the
    /// pasted image becomes the first version.
    bool Do() override;
    bool Undo() override { return false; }

private:
    ImageDocument* m_document;
    wxImage m_image;
    wxPoint m_position;
};
