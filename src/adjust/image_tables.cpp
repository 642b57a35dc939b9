// Lookup tables and pixel copies between an adjustment's source and working
// images.
#include "adjust/image_tables.h"

#include <cstring>

#include <vector>

#include <wx/image.h>
#include <wx/utils.h>
#include <wx/weakref.h>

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

/// Copies the source's pixels into the target, on the terms of
/// ApplyTablesToImage.
bool CopyImagePixels(const wxImage* source, wxImage* target)
{
    if (!SameSize(source, target))
        return false;
    if (source->GetData() != target->GetData())
        std::memcpy(target->GetData(), source->GetData(), 3 * PixelCount(*source));
    return true;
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

struct TablesPreview::Follower
{
    wxWeakRef<ImageCanvas> canvas;
    // The pixels it shows that hold the last step's tables.
    std::vector<int> columns;
    std::vector<int> rows;
};

TablesPreview::TablesPreview(ImageDocument* document, const wxImage* source, wxImage* target)
    : m_document(document), m_source(source), m_target(target), m_tables()
{
}

TablesPreview::~TablesPreview()
{
    StopFollowing();
}

bool TablesPreview::Show(const RgbTables& tables)
{
    if (m_stopped || !SameSize(m_source, m_target))
        return false;
    std::vector<ImageCanvas*> canvases;
    if (m_document) {
        for (wxObjectList::compatibility_iterator node = m_document->GetViews().GetFirst(); node;
             node = node->GetNext()) {
            auto* view = dynamic_cast<ImageView*>(static_cast<wxView*>(node->GetData()));
            ImageCanvas* canvas = view ? view->GetCanvas() : nullptr;
            if (!canvas)
                continue;
            // A view that shows another picture (or none) leaves no pixel of
            // the target to skip.
            if (!canvas->GetImage().IsOk() || canvas->GetImage().GetData() != m_target->GetData())
                return Finish(tables);
            canvases.push_back(canvas);
        }
    }
    if (canvases.empty())
        return Finish(tables);
    m_tables = tables;
    StopFollowing();
    for (ImageCanvas* canvas : canvases) {
        Follower follower{canvas, {}, {}};
        canvas->GetShownPixels(follower.columns, follower.rows);
        ApplyRgbTablesAt(m_source->GetData(), m_target->GetData(),
                         static_cast<std::size_t>(m_target->GetWidth()), follower.rows,
                         follower.columns, m_tables);
        canvas->SetBeforeRedraw([this, canvas](const std::vector<int>& columns,
                                               const std::vector<int>& rows) {
            OnRedraw(canvas, columns, rows);
        });
        m_followers.push_back(std::move(follower));
    }
    return true;
}

void TablesPreview::OnRedraw(const ImageCanvas* canvas, const std::vector<int>& columns,
                             const std::vector<int>& rows)
{
    if (m_stopped || !canvas->GetImage().IsOk() ||
        canvas->GetImage().GetData() != m_target->GetData())
        return;
    for (Follower& follower : m_followers) {
        if (follower.canvas.get() != canvas)
            continue;
        // A paint at the same place and zoom finds its pixels written.
        if (follower.columns == columns && follower.rows == rows)
            return;
        ApplyRgbTablesAt(m_source->GetData(), m_target->GetData(),
                         static_cast<std::size_t>(m_target->GetWidth()), rows, columns,
                         m_tables);
        follower.columns = columns;
        follower.rows = rows;
        return;
    }
}

bool TablesPreview::Finish(const RgbTables& tables)
{
    if (m_stopped)
        return false;
    // Every pixel holds these tables: nothing is left for a redraw to write.
    StopFollowing();
    return ApplyTablesToImage(m_source, m_target, tables);
}

bool TablesPreview::ShowSource()
{
    if (m_stopped)
        return false;
    StopFollowing();
    return CopyImagePixels(m_source, m_target);
}

void TablesPreview::Stop()
{
    StopFollowing();
    m_stopped = true;
}

void TablesPreview::StopFollowing()
{
    for (Follower& follower : m_followers)
        if (ImageCanvas* canvas = follower.canvas.get())
            canvas->SetBeforeRedraw(nullptr);
    m_followers.clear();
}
