// Gamma tables and their application to RGB pixels.
#include "adjust/gamma_tables.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

using lumenade::ApplyGammaTables;
using lumenade::MakeGammaTable;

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
    unsigned char identity[256];
    MakeGammaTable(identity, 1.0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(identity[i], i);
    unsigned char degenerate[256];
    MakeGammaTable(degenerate, std::nan(""));  // no number: every entry 0
    EXPECT_EQ(degenerate[200], 0);
}

TEST(GammaTables, EachBandGoesThroughItsOwnTableInEveryPart)
{
    std::vector<unsigned char> source(3 * 1001);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i * 7);
    unsigned char red[256], blue[256];
    MakeGammaTable(red, 1.2);
    MakeGammaTable(blue, 0.8);
    for (unsigned parts : {0u, 1u, 3u}) {
        SCOPED_TRACE(testing::Message() << parts << " parts");
        std::vector<unsigned char> out(source.size(), 1);
        ApplyGammaTables(source.data(), out.data(), 1001, 1.2, 1.0, 0.8, parts);
        for (size_t p = 0; p < 1001; ++p) {
            ASSERT_EQ(out[3 * p], red[source[3 * p]]) << p;
            ASSERT_EQ(out[3 * p + 1], source[3 * p + 1]) << p;
            ASSERT_EQ(out[3 * p + 2], blue[source[3 * p + 2]]) << p;
        }
    }
    // In place.
    std::vector<unsigned char> inPlace = source;
    ApplyGammaTables(inPlace.data(), inPlace.data(), 1001, 1.2, 1.2, 1.2, 2);
    EXPECT_EQ(inPlace[3], red[source[3]]);
}

}  // namespace
