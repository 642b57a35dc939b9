// The levels mapping, the middle marker and gamma conversions, the channel
// histogram and the automatic black and white points.
#include <gtest/gtest.h>

#include <cmath>

#include "adjust/levels_math.h"

namespace {

// One row of the table test: the five points handed to BuildLevelsTable and some input levels with
// the output expected at them.
struct LevelsCase
{
    const char* name;
    int inBlack;
    double gamma;
    int inWhite;
    int outBlack;
    int outWhite;
    std::vector<std::pair<int, int>> entries;  // input, expected output
};

TEST(LevelsTable, Entries)
{
    // Worked values: input 50..200 maps 125 to 75 × 255 / 150 = 127.5, so 128; with output
    // 100..200 the level 0 gives 100 − 50 × 100 / 150 = 66.7, so 67; gamma 2 gives 255 × √(64 /
    // 255) = 127.7, so 128.
    const LevelsCase cases[] = {
        {"defaults are the identity", 0, 1.0, 255, 0, 255,
         {{0, 0}, {1, 1}, {127, 127}, {200, 200}, {255, 255}}},
        {"output points swapped invert", 0, 1.0, 255, 255, 0, {{0, 255}, {100, 155}, {255, 0}}},
        {"input 50..200", 50, 1.0, 200, 0, 255,
         {{0, 0}, {50, 0}, {51, 2}, {125, 128}, {199, 253}, {200, 255}, {255, 255}}},
        // Levels outside the input points run past the output points.
        {"input 50..200, output 100..200", 50, 1.0, 200, 100, 200,
         {{0, 67}, {50, 100}, {125, 150}, {200, 200}, {255, 237}}},
        {"equal input points make a threshold", 100, 1.0, 100, 0, 255,
         {{0, 0}, {100, 0}, {101, 255}, {255, 255}}},
        {"gamma 2", 0, 2.0, 255, 0, 255, {{64, 128}, {128, 181}, {192, 221}}},
        {"gamma 0 uses no exponent", 0, 0.0, 255, 0, 255, {{64, 64}, {128, 128}}},
        // A threshold with a tiny gamma: huge values are limited, not wrapped.
        {"threshold with large exponent", 100, 0.01, 100, 0, 255,
         {{99, 0}, {101, 255}, {255, 255}}},
    };
    for (const LevelsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Left uninitialised, so each checked entry has been written by BuildLevelsTable.
        std::uint8_t table[256];
        BuildLevelsTable(table, c.inBlack, c.gamma, c.inWhite, c.outBlack, c.outWhite);
        for (const auto& [input, output] : c.entries)
            EXPECT_EQ(table[input], output) << "input " << input;
    }
}

TEST(LevelsTable, MiddleFromGamma)
{
    // With gamma 1 the middle is the midpoint of the input points, 128 for 0..255 and 125 for
    // 50..200; a gamma above 1 moves it down and one below 1 moves it up.
    EXPECT_EQ(MiddleFromGamma(0, 1.0, 255), 128);
    EXPECT_EQ(MiddleFromGamma(50, 1.0, 200), 125);
    EXPECT_EQ(MiddleFromGamma(0, 2.0, 255), 89);
    EXPECT_EQ(MiddleFromGamma(0, 0.5, 255), 167);
    // No exponent for a gamma of 0 or below: placed as gamma 1.
    EXPECT_EQ(MiddleFromGamma(0, 0.0, 255), 128);
    EXPECT_EQ(MiddleFromGamma(0, -3.0, 255), 128);
}

TEST(LevelsTable, GammaFromMiddleIsCutToTwoDecimals)
{
    // A middle below 128 gives a gamma above 1, up to 10 at 0 and down to 0.1 at 255; 127 gives
    // 1.01, the result cut rather than rounded to two decimals.
    const struct
    {
        int middle;
        double gamma;
    } cases[] = {{128, 1.0}, {127, 1.01}, {64, 3.16}, {192, 0.31}, {0, 10.0}, {255, 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.middle);
        EXPECT_DOUBLE_EQ(GammaFromMiddle(0, c.middle, 255), c.gamma);
    }
}

TEST(LevelsHistogram, ChannelsCountTheirComponentValueTheLargest)
{
    // Three pixels: (10, 20, 30), (10, 200, 5) and (255, 0, 0); their largest components 30, 200
    // and 255 are what the Value channel counts.
    const std::uint8_t rgb[] = {10, 20, 30, 10, 200, 5, 255, 0, 0};
    int counts[256];
    CountChannelLevels(rgb, 3, kLevelsChannelRed, counts);
    EXPECT_EQ(counts[10], 2);
    EXPECT_EQ(counts[255], 1);
    CountChannelLevels(rgb, 3, kLevelsChannelGreen, counts);
    EXPECT_EQ(counts[20], 1);
    EXPECT_EQ(counts[200], 1);
    EXPECT_EQ(counts[0], 1);
    CountChannelLevels(rgb, 3, kLevelsChannelBlue, counts);
    EXPECT_EQ(counts[30], 1);
    EXPECT_EQ(counts[5], 1);
    EXPECT_EQ(counts[0], 1);
    CountChannelLevels(rgb, 3, kLevelsChannelValue, counts);
    EXPECT_EQ(counts[30], 1);
    EXPECT_EQ(counts[200], 1);
    EXPECT_EQ(counts[255], 1);
    // The array is not cleared between calls, so a 0 at level 10, counted twice for Red, shows
    // that each call starts its counts from zero.
    EXPECT_EQ(counts[10], 0);
}

TEST(LevelsAuto, FindsThePointsPastTheFraction)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> levels;  // level, count
        int black, white;
    };
    const Case cases[] = {
        {"even", {}, 2, 253},
        {"two levels", {{100, 9900}, {255, 100}}, 100, 100},
        // The scans pass empty levels while the sum stays on the target.
        {"empty levels between", {{0, 30}, {1, 30}, {128, 9880}, {250, 60}}, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int counts[256] = {};
        std::size_t pixels = 0;
        // An empty level list stands for an even histogram of 100 pixels at every level, 25600 in
        // all.
        if (c.levels.empty())
            for (int& count : counts)
                count = 100;
        for (const auto& [level, count] : c.levels)
            counts[level] = count;
        for (int count : counts)
            pixels += static_cast<std::size_t>(count);
        // Both start at -1 so a result left unwritten would show.
        int black = -1, white = -1;
        FindAutoLevels(counts, pixels, 0.006, black, white);
        EXPECT_EQ(black, c.black);
        EXPECT_EQ(white, c.white);
    }
}

TEST(LevelsAuto, WhiteNeverBelowBlackAndEmptyImageKeepsTheEnds)
{
    int counts[256] = {};
    counts[122] = 4;
    counts[141] = 42;
    counts[176] = 49;
    int black = -1, white = -1;
    // Half the pixels from each end: the black scan ends at 176 and the
    // white scan at 141.
    FindAutoLevels(counts, 95, 0.5, black, white);
    EXPECT_EQ(black, 176);
    // The white scan stops below the black one, so white is raised to the black point 176.
    EXPECT_EQ(white, 176);

    int none[256] = {};
    FindAutoLevels(none, 0, 0.006, black, white);
    EXPECT_EQ(black, 0);
    EXPECT_EQ(white, 255);
}

}  // namespace
