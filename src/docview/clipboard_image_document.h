// The document "Paste as new document" creates: its first version is the
// bitmap on the clipboard; files open in it exactly as in an image document.
#pragma once

#include "docview/image_document.h"

class ClipboardImageDocument : public ImageDocument
{
public:
    ClipboardImageDocument() = default;

    /// Takes the clipboard's bitmap as the only version (not saved, so the
    /// document counts as modified); false when the clipboard holds none.
    bool OnNewDocument() override;

private:
    wxDECLARE_DYNAMIC_CLASS(ClipboardImageDocument);
};
