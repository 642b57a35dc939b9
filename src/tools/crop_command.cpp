// Crop in memory.
#include "tools/crop_command.h"

#include <memory>

#include "docview/image_document.h"
#include "tools/image_geometry.h"

using namespace lumenade;

// Crop runs in memory: ImageHoldingRect accepts the rectangle only when the document is idle and
// the rectangle lies inside its current image, then Do copies those pixels into a new image and
// adds it as the next version.
CropCommand::CropCommand(ImageDocument* document, const wxRect& rect)
    : wxCommand(false, wxEmptyString), m_document(document), m_rect(rect)
{
}

const wxImage* ImageHoldingRect(ImageDocument* document, const wxRect& rect)
{
    // A busy count above zero means a tool run holds the document, as
    // ExternalCommand::EnableDocument marks it.
    if (!document || document->GetBusyCount() > 0)
        return nullptr;
    const wxImage* current = document->GetCurrentImage();
    if (!current || !current->IsOk() ||
        !RectInside({rect.x, rect.y, rect.width, rect.height}, current->GetWidth(),
                    current->GetHeight()))
        return nullptr;
    return current;
}

bool CropCommand::Do()
{
    const wxImage* current = ImageHoldingRect(m_document, m_rect);
    if (!current)
        return false;
    const PixelRect r{m_rect.x, m_rect.y, m_rect.width, m_rect.height};
    // The pixels are left uncleared because CopyRect overwrites every one; a rectangle
    // (10,20,100,50) gives a 100x50 image.
    auto result = std::make_unique<wxImage>(r.width, r.height, false);
    if (!result->IsOk())
        return false;
    CopyRect(current->GetData(), current->GetWidth(), current->GetHeight(), r, result->GetData());
    // The document takes ownership of the image, so the unique_ptr lets it go.
    m_document->AddImage(result.release());
    return true;
}
