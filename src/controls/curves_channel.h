// One tone curve of the curves control: its input and output range, colour,
// visibility and control points, and the lookup table the points give.
#pragma once

#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>

/// Owned points; the pointers stay valid while the list changes around them.
using wxListPoint = std::vector<std::unique_ptr<wxPoint>>;

class CurvesChannel
{
public:
    /// Starts with the straight diagonal from the range's first corner to its
    /// last, or with no points when the range is at most one wide.
    CurvesChannel(const wxRect& range, const wxColour& colour, bool visible);
    CurvesChannel(const CurvesChannel& other);
    CurvesChannel& operator=(const CurvesChannel& other);
    CurvesChannel(CurvesChannel&&) = default;
    CurvesChannel& operator=(CurvesChannel&&) = default;

    /// Back to the diagonal.
    void Reset();
    /// One output for every input of the range: straight lines between the
    /// points, flat beyond the first and the last.
    wxArrayInt MakeLookupTable() const;
    /// The point nearest to a position (least |dx|, then |dy|, then the later
    /// one); null when there are none.
    wxPoint* FindNearestPoint(const wxPoint& position) const;
    /// Inserts by x; refuses null and a point whose x is present. The channel
    /// owns the point when this returns true.
    bool InsertPoint(wxPoint* point);
    /// Takes a point of the list out without deleting it; the caller owns it.
    /// Null when it is not in the list.
    wxPoint* TakePoint(wxPoint* point);
    /// Takes a point of the list out and deletes it.
    void DeletePoint(wxPoint* point);
    wxPoint* GetPreviousPoint(wxPoint* point) const;
    wxPoint* GetNextPoint(wxPoint* point) const;
    /// The y of the point at x; false when there is none.
    bool GetPointY(int x, int& y) const;

    /// Limits a position to the range's inputs and outputs.
    wxPoint ClampToRange(const wxPoint& position) const;

    wxRect range;
    wxColour colour;
    bool visible = false;
    wxListPoint points;

private:
    int IndexOf(const wxPoint* point) const;
};

using CurvesChannelArray = std::vector<CurvesChannel>;
