// Copy to the clipboard. GTK has no device-independent bitmap format: the
// toolkit's bitmap data object travels as PNG.
#include "tools/clipboard_copy_command.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>

#include "docview/image_document.h"
#include "tools/image_geometry.h"

// The image and the rectangle are checked first, so GetSubImage only ever gets a rectangle lying
// inside the image. An invalid image or a rectangle reaching outside returns false and leaves the
// clipboard untouched.
bool PutImageRectOnClipboard(const wxImage& image, const wxRect& rect)
{
    if (!image.IsOk() ||
        !lumenade::RectInside({rect.x, rect.y, rect.width, rect.height}, image.GetWidth(),
                              image.GetHeight()))
        return false;
    wxImage part = image.GetSubImage(rect);
    // Turning the mask off keeps the mask colour of the sub-image from becoming transparency in
    // the bitmap, so every copied pixel goes to the clipboard as it is.
    part.SetMask(false);
    const wxBitmap bitmap(part);
    if (!bitmap.IsOk())
        return false;
    if (!wxTheClipboard->Open())
        return false;
    // The clipboard takes ownership of the new data object, and its previous contents are
    // replaced.
    wxTheClipboard->SetData(new wxBitmapDataObject(bitmap));
    wxTheClipboard->Close();
    return true;
}

ClipboardCopyCommand::ClipboardCopyCommand(ImageDocument* document, const wxRect& rect)
    : wxCommand(false, wxEmptyString), m_document(document), m_rect(rect)
{
}

// These checks repeat those of PutImageRectOnClipboard, so false means only that there is no
// document, no valid current image, or the rectangle is not inside it. The helper's own result is
// dropped.
bool ClipboardCopyCommand::Do()
{
    if (!m_document)
        return false;
    const wxImage* current = m_document->GetCurrentImage();
    if (!current || !current->IsOk())
        return false;
    if (!lumenade::RectInside({m_rect.x, m_rect.y, m_rect.width, m_rect.height},
                              current->GetWidth(), current->GetHeight()))
        return false;
    PutImageRectOnClipboard(*current, m_rect);
    return true;
}
