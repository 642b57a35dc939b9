// Cut of a rectangle of the current image: on the clipboard, and whitened
// in a new version.
#pragma once

#include <wx/cmdproc.h>
#include <wx/gdicmn.h>

class ImageDocument;

class ClipboardCutCommand : public wxCommand
{
public:
    ClipboardCutCommand(ImageDocument* document, const wxRect& rect);

    /// Puts the rectangle on the clipboard (going on if it cannot be opened)
    /// and adds a copy of the image with the rectangle white; false when
    /// there is no current image, the document is busy or the rectangle is
    /// not inside the image.
    bool Do() override;
    bool Undo() override { return false; }

private:
    ImageDocument* m_document;
    wxRect m_rect;
};
