// Applying composed per-channel lookup tables to RGB pixels.
#include <gtest/gtest.h>

#include "adjust/rgb_tables.h"

namespace {

// Maps each level i to 255 − i, so applying it twice gives the input back.
ByteTable Inverted()
{
    ByteTable table;
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(255 - i);
    return table;
}

TEST(RgbTables, ColourTableComesFirstMasterSecond)
{
    ByteTable red = IdentityTable();
    red[100] = 150;
    ByteTable master = IdentityTable();
    master[150] = 200;
    // The arguments go master, red, green, blue: red gets the edited table, green the identity,
    // blue the inversion.
    const RgbTables tables = ComposeRgbTables(master, red, IdentityTable(), Inverted());
    const std::uint8_t src[] = {100, 100, 100, 150, 7, 0};
    std::uint8_t dst[6] = {};
    ApplyRgbTables(src, dst, 2, tables);
    EXPECT_EQ(dst[0], 200);  // red 100 -> 150 -> 200
    EXPECT_EQ(dst[1], 100);
    // Blue 100 is inverted to 155 and the master's identity entry keeps it.
    EXPECT_EQ(dst[2], 155);
    EXPECT_EQ(dst[3], 200);  // red 150 -> 150 -> 200
    EXPECT_EQ(dst[4], 7);
    EXPECT_EQ(dst[5], 255);
}

TEST(RgbTables, ByteTableLimitsValuesAndKeepsMissingEntries)
{
    std::vector<int> table(10, 0);
    table[1] = -5;
    table[2] = 300;
    // A 10-entry vector covers levels 0 to 9 only; -5 and 300 are clamped into 0..255.
    const ByteTable bytes = ToByteTable(table);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(bytes[10], 10);  // past the short table: unchanged
    EXPECT_EQ(bytes[255], 255);
}

TEST(RgbTables, ThreadedRunsMatchOneThreadInPlaceToo)
{
    // An odd pixel count, so the last band is longer than the others.
    const std::size_t pixels = 1001;
    std::vector<std::uint8_t> src(3 * pixels);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
    const RgbTables tables = ComposeRgbTables(Inverted(), IdentityTable(), Inverted(), Inverted());

    std::vector<std::uint8_t> single(src.size());
    ApplyRgbTables(src.data(), single.data(), pixels, tables, 1);
    for (unsigned threads : {2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        std::vector<std::uint8_t> inPlace = src;
        // Passing one buffer as both source and destination checks the in-place run, for each
        // thread count, against the separate one-thread result.
        ApplyRgbTables(inPlace.data(), inPlace.data(), pixels, tables, threads);
        EXPECT_EQ(inPlace, single);
    }
    EXPECT_EQ(single[0], 255 - src[0]);  // red: by the master only
    EXPECT_EQ(single[1], src[1]);        // green: inverted twice
    EXPECT_EQ(single[2], src[2]);
}

}  // namespace
