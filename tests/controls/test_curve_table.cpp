// Lookup tables and nearest points of tone curves.
#include <gtest/gtest.h>

#include "controls/curve_table.h"

namespace {

struct TableCase
{
    const char* name;
    std::vector<CurvePoint> points;
    std::vector<std::pair<int, int>> entries;  // input, expected output
};

TEST(CurveTable, EntriesFollowTheSegmentsBetweenThePoints)
{
    const TableCase cases[] = {
        {"bent", {{0, 0}, {128, 200}, {255, 255}}, {{64, 100}, {127, 198}, {200, 231}, {255, 255}}},
        {"inverted", {{0, 255}, {255, 0}}, {{0, 255}, {100, 155}, {255, 0}}},
        {"falling then rising", {{0, 200}, {3, 0}, {255, 255}}, {{0, 200}, {1, 134}, {2, 67}, {3, 0}}},
        // Flat before the first point and after the last one.
        {"inner points", {{10, 40}, {200, 100}},
         {{0, 40}, {10, 40}, {105, 70}, {199, 99}, {200, 100}, {255, 100}}},
        {"one point", {{100, 30}}, {{0, 30}, {255, 30}}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> table = MakeCurveTable(0, 256, c.points);
        ASSERT_EQ(table.size(), 256u);
        for (const auto& [input, output] : c.entries)
            EXPECT_EQ(table[static_cast<size_t>(input)], output) << "input " << input;
    }
}

TEST(CurveTable, RangeWithOffsetStartsAtItsLeftEdge)
{
    // Inputs 10..13: entry k is the output for input 10 + k.
    const std::vector<int> table = MakeCurveTable(10, 4, {{10, 5}, {13, 8}});
    EXPECT_EQ(table, (std::vector<int>{5, 6, 7, 8}));
}

TEST(CurveTable, NoPointsGiveAnEmptyTable)
{
    EXPECT_TRUE(MakeCurveTable(0, 256, {}).empty());
}

TEST(CurveTable, NearestPointPrefersHorizontalThenVerticalThenLater)
{
    const std::vector<CurvePoint> points = {{0, 0}, {10, 100}, {20, 0}, {20, 0}};
    EXPECT_EQ(FindNearestCurvePoint(points, 2, 255), 0);   // horizontal distance decides
    EXPECT_EQ(FindNearestCurvePoint(points, 15, 90), 1);   // equal |dx|: nearer in y
    EXPECT_EQ(FindNearestCurvePoint(points, 5, 50), 1);    // equal |dx| and |dy|: later
    EXPECT_EQ(FindNearestCurvePoint(points, 30, 0), 3);    // same place: the later one
    EXPECT_EQ(FindNearestCurvePoint({}, 0, 0), -1);
}

}  // namespace
