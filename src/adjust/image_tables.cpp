// Lookup tables and pixel copies between an adjustment's source and working
// images.
#include "adjust/image_tables.h"

#include <cstring>

#include <vector>

#include <wx/image.h>
#include <wx/utils.h>

#include "docview/image_canvas.h"
#include "docview/image_document.h"
#include "docview/image_view.h"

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

bool PreviewTablesOnImage(ImageDocument* document, const wxImage* source, wxImage* target,
                          const RgbTables& tables)
{
    if (!SameSize(source, target))
        return false;
    std::vector<const ImageCanvas*> canvases;
    if (document) {
        for (wxObjectList::compatibility_iterator node = document->GetViews().GetFirst(); node;
             node = node->GetNext()) {
            const auto* view = dynamic_cast<ImageView*>(static_cast<wxView*>(node->GetData()));
            const ImageCanvas* canvas = view ? view->GetCanvas() : nullptr;
            if (!canvas)
                continue;
            // A view that shows another picture (or none) leaves no pixel of
            // the target to skip.
            if (!canvas->GetImage().IsOk() || canvas->GetImage().GetData() != target->GetData())
                return ApplyTablesToImage(source, target, tables);
            canvases.push_back(canvas);
        }
    }
    if (canvases.empty())
        return ApplyTablesToImage(source, target, tables);
    std::vector<int> columns, rows;
    for (const ImageCanvas* canvas : canvases) {
        canvas->GetShownPixels(columns, rows);
        ApplyRgbTablesAt(source->GetData(), target->GetData(),
                         static_cast<std::size_t>(target->GetWidth()), rows, columns, tables);
    }
    return true;
}

bool CopyImagePixels(const wxImage* source, wxImage* target)
{
    if (!SameSize(source, target))
        return false;
    if (source->GetData() != target->GetData())
        std::memcpy(target->GetData(), source->GetData(), 3 * PixelCount(*source));
    return true;
}
