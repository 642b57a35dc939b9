// Whole numbers read with a range check: never wrapped, never clamped.
#include "platform/whole_number.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

TEST(WholeNumber, ReadsOnlyWholeNumbersWithinTheRange)
{
    struct Case
    {
        const char* text;
        long min, max;
        bool accepted;
        long value;
    } cases[] = {
        {"640", 1, INT_MAX, true, 640},
        {"  34 ", 1, INT_MAX, true, 34},
        {"+7", 0, 10, true, 7},
        {"-5", -10, 10, true, -5},
        {"2147483647", 1, INT_MAX, true, 2147483647},
        {"2147483648", 1, INT_MAX, false, 0},
        {"4294967897", 1, INT_MAX, false, 0},   // wrapped to 601 by a plain int read
        {"99999999999999999999", 1, LONG_MAX, false, 0},  // beyond long itself
        {"-5", 0, 3200, false, 0},
        {"0", 1, 10, false, 0},
        {"12px", 1, 100, false, 0},
        {"1e999", 1, 100, false, 0},
        {"1.5", 1, 100, false, 0},
        {"- 5", -10, 10, false, 0},
        {"", 0, 10, false, 0},
        {"abc", 0, 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        long value = 0;
        EXPECT_EQ(lumenade::ParseWholeNumber(c.text, c.min, c.max, value), c.accepted);
        EXPECT_EQ(value, c.value) << "a refused text leaves the value alone";
    }
}

}  // namespace
