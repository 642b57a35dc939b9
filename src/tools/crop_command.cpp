// Crop in memory.
#include "tools/crop_command.h"

#include <memory>

#include "docview/image_document.h"
#include "tools/image_geometry.h"

using namespace lumenade;

CropCommand::CropCommand(ImageDocument* document, const wxRect& rect)
    : wxCommand(false, wxEmptyString), m_document(document), m_rect(rect)
{
}

bool CropCommand::Do()
{
    if (!m_document || m_document->GetBusyCount() > 0)
        return false;
    const wxImage* current = m_document->GetCurrentImage();
    if (!current || !current->IsOk())
        return false;
    const PixelRect r{m_rect.x, m_rect.y, m_rect.width, m_rect.height};
    if (!RectInside(r, current->GetWidth(), current->GetHeight()))
        return false;
    auto result = std::make_unique<wxImage>(r.width, r.height, false);
    if (!result->IsOk())
        return false;
    CopyRect(current->GetData(), current->GetWidth(), current->GetHeight(), r, result->GetData());
    m_document->AddImage(result.release());
    return true;
}
