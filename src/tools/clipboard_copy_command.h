// Copy of a rectangle of the current image to the clipboard.
#pragma once

#include <wx/cmdproc.h>
#include <wx/gdicmn.h>

class ImageDocument;
class wxImage;

/// Puts the rectangle of the image (which must lie inside it) on the
/// clipboard as a bitmap, replacing its contents; false when the rectangle
/// is not inside the image or the clipboard cannot be opened.
bool PutImageRectOnClipboard(const wxImage& image, const wxRect& rect);

class ClipboardCopyCommand : public wxCommand
{
public:
    ClipboardCopyCommand(ImageDocument* document, const wxRect& rect);

    /// Puts the rectangle on the clipboard; the history does not change.
    /// True also when the clipboard could not be opened; false when there is
    /// no current image or the rectangle is not inside it.
    bool Do() override;
    bool Undo() override { return false; }

private:
    ImageDocument* m_document;
    wxRect m_rect;
};
