// Lookup tables and pixel copies between an adjustment's source and working
// images.
#include "adjust/image_tables.h"

#include <cstring>

#include <wx/image.h>
#include <wx/utils.h>

namespace {

bool SameSize(const wxImage* source, const wxImage* target)
{
    return source && target && source->IsOk() && target->IsOk() &&
           source->GetWidth() == target->GetWidth() &&
           source->GetHeight() == target->GetHeight();
}

std::size_t PixelCount(const wxImage& image)
{
    return static_cast<std::size_t>(image.GetWidth()) *
           static_cast<std::size_t>(image.GetHeight());
}

}  // namespace

bool CopyImagePixels(const wxImage* source, wxImage* target)
{
    if (!SameSize(source, target))
        return false;
    if (source->GetData() != target->GetData())
        std::memcpy(target->GetData(), source->GetData(), 3 * PixelCount(*source));
    return true;
}

bool ApplyTablesToImage(const wxImage* source, wxImage* target, const RgbTables& tables)
{
    if (!SameSize(source, target))
        return false;
    wxBusyCursor busy;
    // GetData gives the shared buffer itself, so every image sharing the
    // target's pixels (the views' history image) sees the result.
    ApplyRgbTables(source->GetData(), target->GetData(), PixelCount(*source), tables);
    return true;
}
