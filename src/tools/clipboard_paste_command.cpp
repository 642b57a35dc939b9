// Paste in memory. A paste being placed is the end of something the user
// has already started, so it is applied even while a tool runs.
#include "tools/clipboard_paste_command.h"

#include <memory>

#include "docview/image_document.h"
#include "tools/image_geometry.h"

ClipboardPasteCommand::ClipboardPasteCommand(ImageDocument* document, const wxImage& image,
                                             const wxPoint& position)
    : wxCommand(false, wxEmptyString), m_document(document), m_image(image), m_position(position)
{
}

bool ClipboardPasteCommand::Do()
{
    if (!m_document || !m_image.IsOk())
        return false;
    const wxImage* current = m_document->GetCurrentImage();
    if (!current || !current->IsOk()) {
        m_document->AddImage(new wxImage(m_image));
        return true;
    }
    auto result = std::make_unique<wxImage>(current->Copy());
    if (!result->IsOk())
        return false;
    lumenade::PasteInto(result->GetData(), result->GetWidth(), result->GetHeight(),
                        m_image.GetData(), m_image.GetWidth(), m_image.GetHeight(), m_position.x,
                        m_position.y);
    m_document->AddImage(result.release());
    return true;
}
