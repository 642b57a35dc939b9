// The document "Paste as new document" creates.
#include "docview/clipboard_image_document.h"

#include "docview/image_handlers.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

wxIMPLEMENT_DYNAMIC_CLASS(ClipboardImageDocument, ImageDocument);

bool ClipboardImageDocument::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    if (!wxTheClipboard->Open())
        return false;
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    if (!got || !data.GetBitmap().IsOk())
        return false;
    // The unique_ptr owns the image until AddImage takes it.
    auto image = std::make_unique<wxImage>(data.GetBitmap().ConvertToImage());
    if (!image->IsOk())
        return false;
    NormaliseLoadedImage(*image);
    AddImage(image.release());
    // Marks no image of the document as saved, so the pasted image counts as unsaved and the
    // document is modified whenever it has a current image.
    SetSavedImageIndex(-1);
    Modify(GetCurrentImageIndex() != -1);
    SetDocumentSaved(false);
    return true;
}
