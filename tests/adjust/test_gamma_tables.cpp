// Gamma tables: truncation, clamping and one gamma per band.
#include "adjust/gamma_tables.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using lumenade::GammaTables;
using lumenade::MakeGammaTable;

// Each case gives a gamma, an entry and its expected value. Gammas above 1 raise the middle
// entries and gammas below 1 lower them. The top entry ends at 254 for 0.8 and 0.5 but stays 255
// for 1.2 and 3.0.
TEST(GammaTables, EntriesAreTruncatedAndClamped)
{
    struct Case { double gamma; int input; int output; };
    const Case cases[] = {
        {1.2, 1, 2}, {1.2, 16, 25}, {1.2, 64, 80}, {1.2, 128, 143}, {1.2, 255, 255},
        {0.8, 1, 0}, {0.8, 64, 45}, {0.8, 128, 107}, {0.8, 255, 254},
        {0.5, 255, 254}, {3.0, 255, 255}, {3.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << " entry " << c.input);
        unsigned char table[256];
        MakeGammaTable(table, c.gamma);
        EXPECT_EQ(table[c.input], c.output);
    }
    // Gamma 1.0 must give the identity table, checked at all 256 entries.
    unsigned char identity[256];
    MakeGammaTable(identity, 1.0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(identity[i], i);
    unsigned char degenerate[256];
    MakeGammaTable(degenerate, std::nan(""));  // no number: every entry 0
    EXPECT_EQ(degenerate[200], 0);
}

TEST(GammaTables, EachBandGetsItsOwnGamma)
{
    // Each band's entry 128 equals the single-table value for its gamma in the cases above: 143,
    // 128 and 107.
    const RgbTables tables = GammaTables(1.2, 1.0, 0.8);
    EXPECT_EQ(tables.red[128], 143);
    EXPECT_EQ(tables.green[128], 128);
    EXPECT_EQ(tables.blue[128], 107);
}

}  // namespace
