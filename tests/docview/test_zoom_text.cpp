// Zoom box texts: what is shown for a factor and what an entry asks for.
#include "docview/zoom_text.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatZoomText, RoundsThePercentHalfUp)
{
    // Each factor is turned into a percent and rounded half up: 1/3 gives 33.33, shown as 33; 2/3
    // gives 66.67, shown as 67; 0.4567 gives 45.67, shown as 46 with " (Auto)" added.
    struct Case { double zoom; bool autoZoom; const char* text; } cases[] = {
        {0.25, false, "25%"},   {1.0 / 3, false, "33%"}, {0.5, false, "50%"},
        {2.0 / 3, false, "67%"}, {0.75, false, "75%"},   {1.0, false, "100%"},
        {2.0, false, "200%"},   {4.0, false, "400%"},   {8.0, false, "800%"},
        {0.4567, true, "46% (Auto)"}, {0.0, false, "0%"}, {1.5, false, "150%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lumenade::FormatZoomText(c.zoom, c.autoZoom), c.text);
    }
}

TEST(ParseZoomEntry, AcceptsPercentagesAndRefusesNonsense)
{
    using lumenade::ZoomEntry;
    // The rules for an entry: a percent with an optional "%", with spaces allowed around the
    // number and before the sign; the factor is the percent divided by 100, so 12.5 gives 0.125.
    // Accepted values run from 0 up to 3200, and "AutoZoom" must match case exactly.
    struct Case { const char* text; ZoomEntry::Kind kind; double factor; } cases[] = {
        {"150", ZoomEntry::Factor, 1.5},
        {"150%", ZoomEntry::Factor, 1.5},
        {"  50% ", ZoomEntry::Factor, 0.5},
        {"50 %", ZoomEntry::Factor, 0.5},
        {"12.5", ZoomEntry::Factor, 0.125},
        {"0", ZoomEntry::Factor, 0.0},
        {"3200", ZoomEntry::Factor, 32.0},
        {"AutoZoom", ZoomEntry::Auto, 0.0},
        {"", ZoomEntry::Empty, 0.0},
        {"   ", ZoomEntry::Empty, 0.0},
        {"abc", ZoomEntry::Invalid, 0.0},
        {"12abc", ZoomEntry::Invalid, 0.0},
        {"%", ZoomEntry::Invalid, 0.0},
        {"50%%", ZoomEntry::Invalid, 0.0},
        {"-5", ZoomEntry::Invalid, 0.0},
        {"1e999", ZoomEntry::Invalid, 0.0},
        {"nan", ZoomEntry::Invalid, 0.0},
        {"inf", ZoomEntry::Invalid, 0.0},
        {"3201", ZoomEntry::Invalid, 0.0},
        {"12,5", ZoomEntry::Invalid, 0.0},
        {"autozoom", ZoomEntry::Invalid, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ZoomEntry e = lumenade::ParseZoomEntry(c.text);
        EXPECT_EQ(e.kind, c.kind);
        // The factor is only compared for the Factor kind; for the other kinds its value is not
        // checked.
        if (c.kind == ZoomEntry::Factor) {
            EXPECT_DOUBLE_EQ(e.factor, c.factor);
        }
    }
}

}  // namespace
