// Cut in memory.
#include "tools/clipboard_cut_command.h"

#include <memory>

#include <wx/image.h>

#include "docview/image_document.h"
#include "tools/clipboard_copy_command.h"
#include "tools/crop_command.h"
#include "tools/image_geometry.h"

using namespace lumenade;

ClipboardCutCommand::ClipboardCutCommand(ImageDocument* document, const wxRect& rect)
    : wxCommand(false, wxEmptyString), m_document(document), m_rect(rect)
{
}

bool ClipboardCutCommand::Do()
{
    // A null image ends the cut before anything reaches the clipboard or the document.
    const wxImage* current = ImageHoldingRect(m_document, m_rect);
    if (!current)
        return false;
    const PixelRect r{m_rect.x, m_rect.y, m_rect.width, m_rect.height};
    // The result is not checked, so the whitening below still happens when the clipboard could not
    // be opened.
    PutImageRectOnClipboard(*current, m_rect);

    auto result = std::make_unique<wxImage>(current->Copy());
    if (!result->IsOk())
        return false;
    // Only the copy is whitened. AddImage is handed the raw pointer, so release() gives up
    // ownership only after the version is ready.
    FillRect(result->GetData(), result->GetWidth(), result->GetHeight(), r, Rgb{255, 255, 255});
    m_document->AddImage(result.release());
    return true;
}
