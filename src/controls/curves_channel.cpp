// One tone curve of the curves control.
#include "controls/curves_channel.h"

#include <algorithm>

#include "controls/curve_table.h"

namespace {

/// The control points as the curve arithmetic takes them.
std::vector<CurvePoint> CurvePointsOf(const wxListPoint& points)
{
    std::vector<CurvePoint> curve;
    curve.reserve(points.size());
    for (const auto& point : points)
        curve.push_back(CurvePoint{point->x, point->y});
    return curve;
}

}  // namespace

// The channel starts with the diagonal; for example, a range at (0, 0) that is 256 by 256 gives
// the points (0, 0) and (255, 255).
CurvesChannel::CurvesChannel(const wxRect& range_, const wxColour& colour_, bool visible_)
    : range(range_), colour(colour_), visible(visible_)
{
    Reset();
}

// Each point is allocated anew, so a pointer into other.points never belongs to the copy, and
// IndexOf on the copy does not find it.
CurvesChannel::CurvesChannel(const CurvesChannel& other)
    : range(other.range), colour(other.colour), visible(other.visible)
{
    points.reserve(other.points.size());
    for (const auto& point : other.points)
        points.push_back(std::make_unique<wxPoint>(*point));
}

CurvesChannel& CurvesChannel::operator=(const CurvesChannel& other)
{
    if (this != &other) {
        // The copy is built before anything of this channel changes, so if an allocation throws,
        // this channel stays as it was.
        CurvesChannel copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CurvesChannel::Reset()
{
    points.clear();
    // A range one wide or less gets no points, and MakeLookupTable then returns an empty table.
    if (range.width > 1) {
        points.push_back(std::make_unique<wxPoint>(range.x, range.y));
        points.push_back(std::make_unique<wxPoint>(range.x + range.width - 1,
                                                   range.y + range.height - 1));
    }
}

wxArrayInt CurvesChannel::MakeLookupTable() const
{
    // MakeCurveTable expects the points sorted by x with no x twice, the order InsertPoint keeps.
    const std::vector<int> values = MakeCurveTable(range.x, range.width, CurvePointsOf(points));
    wxArrayInt table;
    table.reserve(values.size());
    for (int value : values)
        table.push_back(value);
    return table;
}

wxPoint* CurvesChannel::FindNearestPoint(const wxPoint& position) const
{
    const int index = FindNearestCurvePoint(CurvePointsOf(points), position.x, position.y);
    // CurvePointsOf keeps the order of the points, so the index into the converted copy is also
    // the index into points.
    return index < 0 ? nullptr : points[static_cast<size_t>(index)].get();
}

bool CurvesChannel::InsertPoint(wxPoint* point)
{
    if (!point)
        return false;
    auto at = points.begin();
    // The scan stops at the first larger x, so x stays ascending. With xs 0, 100 and 255, a new x
    // of 50 goes before 100, and a new x of 100 is refused. On refusal the caller still owns the
    // point.
    for (; at != points.end(); ++at) {
        if ((*at)->x == point->x)
            return false;
        if ((*at)->x > point->x)
            break;
    }
    points.insert(at, std::unique_ptr<wxPoint>(point));
    return true;
}

int CurvesChannel::IndexOf(const wxPoint* point) const
{
    // Matches by address, not by coordinates: a separate wxPoint with equal x and y is not found.
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].get() == point)
            return static_cast<int>(i);
    return -1;
}

wxPoint* CurvesChannel::TakePoint(wxPoint* point)
{
    const int index = IndexOf(point);
    if (index < 0)
        return nullptr;
    // The point is released before the erase, so the erased unique_ptr does not delete it.
    wxPoint* taken = points[static_cast<size_t>(index)].release();
    points.erase(points.begin() + index);
    return taken;
}

void CurvesChannel::DeletePoint(wxPoint* point)
{
    // A point that is not in the list makes TakePoint return null, so nothing is deleted.
    delete TakePoint(point);
}

wxPoint* CurvesChannel::GetPreviousPoint(wxPoint* point) const
{
    const int index = IndexOf(point);
    // Both the first point (index 0) and a point not in the list (index -1) give null.
    return index > 0 ? points[static_cast<size_t>(index - 1)].get() : nullptr;
}

wxPoint* CurvesChannel::GetNextPoint(wxPoint* point) const
{
    const int index = IndexOf(point);
    return index >= 0 && index + 1 < static_cast<int>(points.size())
               ? points[static_cast<size_t>(index + 1)].get()
               : nullptr;
}

bool CurvesChannel::GetPointY(int x, int& y) const
{
    // Returns the y of the first point with this x.
    for (const auto& point : points)
        if (point->x == x) {
            y = point->y;
            return true;
        }
    return false;
}

wxPoint CurvesChannel::ClampToRange(const wxPoint& position) const
{
    // A range without inputs or outputs keeps its corner.
    const int right = std::max(range.x, range.x + range.width - 1);
    // For a range at (0, 0) that is 256 by 100, right is 255 and top is 99. With a width or height
    // of 0, the max keeps the upper bound at the corner, so std::clamp never gets an upper bound
    // below its lower one.
    const int top = std::max(range.y, range.y + range.height - 1);
    return wxPoint(std::clamp(position.x, range.x, right), std::clamp(position.y, range.y, top));
}
