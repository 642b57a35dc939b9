// The arithmetic of a tone curve: its lookup table and the choice of the
// control point nearest to a position. Display-free, so it is tested without
// a window; the curves control works through these functions.
#pragma once

#include <vector>

/// A control point of a curve in curve units (input x, output y).
struct CurvePoint
{
    int x = 0;
    int y = 0;
};

/// The lookup table of a curve over the inputs left .. left+width-1 through
/// points sorted by x with no x twice: straight lines between neighbouring
/// points (integer arithmetic, division truncating toward zero), flat at the
/// first point's y before it and at the last point's y after it. Entry k is
/// the output for input left + k. Empty when there are no points.
std::vector<int> MakeCurveTable(int left, int width, const std::vector<CurvePoint>& points);

/// Index of the point nearest to (x, y): the least horizontal distance, then
/// the least vertical distance, then the later point. -1 when there are none.
int FindNearestCurvePoint(const std::vector<CurvePoint>& points, int x, int y);
