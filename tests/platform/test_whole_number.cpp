// Whole numbers read as the number their text begins with: never wrapped.
#include "platform/whole_number.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

TEST(WholeNumber, ReadsTheLeadingNumberAndNeverWraps)
{
    struct Case
    {
        const char* text;
        int value;
    } cases[] = {
        {"640", 640},
        {"  34 ", 34},
        {"+7", 7},
        {"-5", -5},
        {"12px", 12},
        {"150% or so", 150},
        {"1.5", 1},
        {"1e999", 1},
        {"", 0},
        {"abc", 0},
        {"none", 0},
        {"- 5", 0},  // a sign with nothing after it is no number
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // Beyond int: the nearest limit, never what a plain int read gives
        // (4294967897 would wrap to 601, 99999999999 to 1215752191).
        {"2147483648", INT_MAX},
        {"4294967897", INT_MAX},
        {"99999999999", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lumenade::LeadingWholeNumber(c.text), c.value);
    }
}

}  // namespace
