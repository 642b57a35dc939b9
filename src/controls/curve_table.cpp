// The arithmetic of a tone curve: lookup table and nearest control point.
#include "controls/curve_table.h"

#include <cstdlib>

namespace {

/// Appends the values of the segment from a to b for the inputs a.x up to
/// b.x - 1; nothing when a is not left of b.
void AppendSegment(std::vector<int>& table, const CurvePoint& a, const CurvePoint& b)
{
    if (a.x >= b.x)
        return;
    const int dx = b.x - a.x;
    const int dy = b.y - a.y;
    for (int X = a.x; X < b.x; ++X)
        table.push_back(a.y + ((X - a.x) * dy) / dx);
}

}  // namespace

std::vector<int> MakeCurveTable(int left, int width, const std::vector<CurvePoint>& points)
{
    std::vector<int> table;
    if (width > 0)
        table.reserve(static_cast<size_t>(width));
    if (points.empty())
        return table;
    AppendSegment(table, CurvePoint{left, points.front().y}, points.front());
    for (size_t i = 1; i < points.size(); ++i)
        AppendSegment(table, points[i - 1], points[i]);
    AppendSegment(table, points.back(), CurvePoint{left + width, points.back().y});
    return table;
}

int FindNearestCurvePoint(const std::vector<CurvePoint>& points, int x, int y)
{
    int best = -1;
    int bestDx = 0;
    int bestDy = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const int dx = std::abs(points[i].x - x);
        const int dy = std::abs(points[i].y - y);
        // On a tie in both distances the later point wins.
        if (best < 0 || dx < bestDx || (dx == bestDx && dy <= bestDy)) {
            best = static_cast<int>(i);
            bestDx = dx;
            bestDy = dy;
        }
    }
    return best;
}
