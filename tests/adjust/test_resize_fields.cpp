// The resize dialog's field arithmetic: rounding of pixels, truncation of
// percentages, the other side following only with the aspect ratio kept.
#include "adjust/resize_fields.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

using namespace lumenade;

// Marks a field the update must leave unset; no case expects -999 as a value.
constexpr int kUnset = -999;

// The expected values are indexed by field number in this order, so the test relies on ResizeField
// numbering width, width percent, height, height percent from 0.
struct Case
{
    const char* name;
    int origWidth, origHeight;
    ResizeField edited;
    int value;
    bool keepAspect;
    int width, widthPercent, height, heightPercent;  // kUnset: not written
};

// Worked: 321 of 640 is 50.2 %, cut to 50, while the height 480 × 321 / 640 = 240.75 rounds to
// 241; 50 % of 641 × 481 is 320.5 × 240.5, rounded up to 321 × 241; 333 of 1000 gives 33 % and 750
// × 0.333 = 249.75, so 250.
const Case kCases[] = {
    {"half the width", 640, 480, RESIZE_WIDTH, 320, true, kUnset, 50, 240, 50},
    {"half the width, free", 640, 480, RESIZE_WIDTH, 320, false, kUnset, 50, kUnset, kUnset},
    {"pixels round, percent truncates", 640, 480, RESIZE_WIDTH, 321, true, kUnset, 50, 241, 50},
    {"a half pixel rounds up", 641, 481, RESIZE_WIDTH_PERCENT, 50, true, 321, kUnset, 241, 50},
    {"height percent", 640, 480, RESIZE_HEIGHT_PERCENT, 150, true, 960, 150, 720, kUnset},
    {"height percent, free", 640, 480, RESIZE_HEIGHT_PERCENT, 150, false, kUnset, kUnset, 720,
     kUnset},
    {"a third", 1000, 750, RESIZE_WIDTH, 333, true, kUnset, 33, 250, 33},
    {"height pixels", 640, 480, RESIZE_HEIGHT, 120, true, 160, 25, kUnset, 25},
    {"emptied width", 640, 480, RESIZE_WIDTH, 0, true, kUnset, 0, 0, 0},
    {"negative width", 640, 480, RESIZE_WIDTH, -64, true, kUnset, -10, -47, -10},
    {"width percent, free", 640, 480, RESIZE_WIDTH_PERCENT, 10, false, 64, kUnset, kUnset, kUnset},
    // A typed number far beyond the spin range: the results saturate
    // instead of overflowing.
    {"huge width", 1, 3, RESIZE_WIDTH, INT_MAX, true, kUnset, INT_MAX, INT_MAX, INT_MAX},
    {"huge negative percent", 1000, 2000, RESIZE_HEIGHT_PERCENT, INT_MIN, true, INT_MIN, INT_MIN,
     INT_MIN, kUnset},
};

TEST(ResizeFields, AnEditWritesTheOtherFields)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ResizeFieldUpdate u =
            UpdateResizeFields(c.edited, c.value, c.origWidth, c.origHeight, c.keepAspect);
        const int want[RESIZE_FIELD_COUNT] = {c.width, c.widthPercent, c.height, c.heightPercent};
        for (int f = 0; f < RESIZE_FIELD_COUNT; ++f) {
            SCOPED_TRACE(testing::Message() << "field " << f);
            // The set flag must match exactly, so a field written without being expected fails
            // too.
            EXPECT_EQ(u.set[f], want[f] != kUnset);
            if (want[f] != kUnset) {
                EXPECT_EQ(u.value[f], want[f]);
            }
        }
        EXPECT_FALSE(u.set[c.edited]) << "the edited field is never rewritten";
    }
}

}  // namespace
