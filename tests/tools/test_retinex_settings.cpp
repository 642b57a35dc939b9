// The Retinex settings record: defaults, independent copies, the scales' text
// form, mode names and the engine switches.
#include "tools/retinex_settings.h"

#include "tools/comma_locale.h"

#include <gtest/gtest.h>

namespace {

// Collects the three outputs of GetScaleStrings so that each case can compare them in one place.
struct ScaleText
{
    int count;
    std::string sigmas;
    std::string weights;
};

ScaleText TextOf(const RetinexScaleParamList& list)
{
    // The starting values are junk so that the empty and zero-sum cases, which expect count 0 and
    // empty strings, prove GetScaleStrings overwrites its outputs rather than skipping them.
    ScaleText text{-7, "junk", "junk"};
    wxString sigmas = "junk", weights = "junk";
    RetinexSettings::GetScaleStrings(list, text.count, sigmas, weights);
    text.sigmas = sigmas.ToStdString();
    text.weights = weights.ToStdString();
    return text;
}

// These are the default three scales as switches. Each weight of 1 is divided by their sum of 3,
// giving 0.333333 at six decimals. The sigmas are printed as they are.
const char* const kDefaultScaleSwitches =
    " -N 3 -s 5.000000 20.000000 240.000000 -w 0.333333 0.333333 0.333333";

}  // namespace

TEST(RetinexSettings, DefaultsMatchTheEngineDefaults)
{
    RetinexSettings s;
    EXPECT_EQ(s.loadscratch, nullptr);
    EXPECT_FALSE(s.useblackbalance);
    EXPECT_FALSE(s.usewisdom);
    EXPECT_FALSE(s.alwaysuseal);
    EXPECT_FALSE(s.usegain);
    EXPECT_FALSE(s.useoffset);
    EXPECT_TRUE(s.colorrestoration);
    EXPECT_FALSE(s.processnegative);
    EXPECT_EQ(s.processmode, 0);
    EXPECT_TRUE(s.verbose);
    EXPECT_FALSE(s.alwayssharpen);
    EXPECT_FALSE(s.alwaysgamma);
    EXPECT_TRUE(s.autodetnegoff);
    // Gain and offset hold values even while usegain and useoffset are off. The switch table shows
    // they reach the command line only when those flags are set.
    EXPECT_DOUBLE_EQ(s.gain, 175.0);
    EXPECT_DOUBLE_EQ(s.offset, -0.575);
    EXPECT_DOUBLE_EQ(s.sharpnessfactor, 0.2);
    EXPECT_DOUBLE_EQ(s.gammafactor, 1.4);
    EXPECT_FALSE(s.usecustomscales);
    EXPECT_TRUE(s.usewhitebalance);
    ASSERT_EQ(s.scales.size(), 3u);
    EXPECT_DOUBLE_EQ(s.scales[0].sigma, 5.0);
    EXPECT_DOUBLE_EQ(s.scales[1].sigma, 20.0);
    EXPECT_DOUBLE_EQ(s.scales[2].sigma, 240.0);
    for (const RetinexScaleParam& p : s.scales)
        EXPECT_DOUBLE_EQ(p.weight, 1.0);
}

// Assignment copies every field except loadscratch, which keeps the target's own pointer. Copy
// construction starts loadscratch at null. The scale lists are copied deeply, so neither record
// sees edits to the other.
TEST(RetinexSettings, CopiesShareNothingAndLeaveTheScratchAlone)
{
    RetinexSettings two;
    two.scales = {{10, 1}, {100, 3}};
    two.gain = 99.5;
    two.processmode = 2;
    two.usecustomscales = true;

    RetinexSettings five;
    five.scales = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    // The cast only produces a distinct address to compare against. The pointer is never
    // dereferenced.
    auto* marker = reinterpret_cast<RetinexLoadScratch*>(&five);
    five.loadscratch = marker;
    two.loadscratch = reinterpret_cast<RetinexLoadScratch*>(&two);

    five = two;
    EXPECT_EQ(five.loadscratch, marker) << "assignment must not take the other's scratch";
    ASSERT_EQ(five.scales.size(), 2u);
    EXPECT_DOUBLE_EQ(five.scales[1].sigma, 100.0);
    EXPECT_DOUBLE_EQ(five.gain, 99.5);
    EXPECT_EQ(five.processmode, 2);
    EXPECT_TRUE(five.usecustomscales);

    // Each side is edited after the assignment to show that the two lists no longer share
    // elements.
    five.scales[0].sigma = 42;
    two.scales[1].weight = 7;
    EXPECT_DOUBLE_EQ(two.scales[0].sigma, 10.0);
    EXPECT_DOUBLE_EQ(five.scales[1].weight, 3.0);

    RetinexSettings copy(two);
    EXPECT_EQ(copy.loadscratch, nullptr) << "a copy starts outside any read";
    copy.scales.clear();
    EXPECT_EQ(two.scales.size(), 2u);
}

TEST(RetinexSettings, SetDefaultScalesReplacesTheList)
{
    RetinexScaleParamList list = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    RetinexSettings::SetDefaultScales(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_DOUBLE_EQ(list[0].sigma, 5.0);
    EXPECT_DOUBLE_EQ(list[2].sigma, 240.0);
    EXPECT_DOUBLE_EQ(list[2].weight, 1.0);
}

TEST(RetinexSettings, ScaleStrings)
{
    struct Case
    {
        const char* name;
        RetinexScaleParamList list;
        ScaleText expected;
    };
    // Weights are normalised by their sum. For example, {1,3} sums to 4 and gives 0.25 and 0.75,
    // and {-1,3} sums to 2 and gives -0.5 and 1.5. A zero sum, or an empty list, yields count 0
    // and empty strings instead of a division by zero.
    const Case cases[] = {
        {"defaults", {{5, 1}, {20, 1}, {240, 1}},
         {3, "5.000000 20.000000 240.000000", "0.333333 0.333333 0.333333"}},
        {"weights divided by their sum, sigmas never", {{10, 1}, {100, 3}},
         {2, "10.000000 100.000000", "0.250000 0.750000"}},
        {"one scale", {{80.5, 2}}, {1, "80.500000", "1.000000"}},
        {"negative weight", {{1, -1}, {2, 3}}, {2, "1.000000 2.000000", "-0.500000 1.500000"}},
        {"empty list", {}, {0, "", ""}},
        {"weights sum to zero", {{10, 1}, {20, -1}}, {0, "", ""}},
        {"all weights zero", {{10, 0}, {20, 0}}, {0, "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScaleText got = TextOf(c.list);
        EXPECT_EQ(got.count, c.expected.count);
        EXPECT_EQ(got.sigmas, c.expected.sigmas);
        EXPECT_EQ(got.weights, c.expected.weights);
    }
}

TEST(RetinexSettings, ModeNames)
{
    EXPECT_EQ(RetinexModeNames[0], "Scenic Mode");
    EXPECT_EQ(RetinexModeNames[1], "Portrait Mode");
    EXPECT_EQ(RetinexModeNames[2], "High-Contrast Mode");
    for (int mode : {0, 1, 2})
        EXPECT_EQ(RetinexModeName(mode), RetinexModeNames[mode]);
    // Any mode outside 0..2, negative ones included, gives an empty name rather than indexing past
    // the table.
    for (int mode : {-1, 3, 1000})
        EXPECT_TRUE(RetinexModeName(mode).empty()) << mode;
}

TEST(RetinexSwitches, Table)
{
    struct Case
    {
        const char* name;
        void (*edit)(RetinexSettings&);
        const char* expected;
    };
    // Scenic mode (processmode 0) writes -PS and appends the default scale switches before the
    // closing -X.
    const std::string defaultLine =
        std::string(" -m -A0 -PS -S 0 -G 1.0 -T") + kDefaultScaleSwitches + " -X";
    // The expected strings pin down the switch order: -m/-M, -A0/-A, optional gain and offset, the
    // remaining flags, mode, -S, -G, -T/-t, the scales and finally -X/-x plus any -B. A null
    // expected value means the default line.
    const Case cases[] = {
        {"defaults", [](RetinexSettings&) {}, nullptr},
        {"portrait leaves out the scales",
         [](RetinexSettings& s) { s.processmode = 1; }, " -m -A0 -PP -S 0 -G 1.0 -T -X"},
        {"high contrast",
         [](RetinexSettings& s) { s.processmode = 2; },
         " -m -A0 -PC -S 0 -G 1.0 -T -N 3 -s 5.000000 20.000000 240.000000"
         " -w 0.333333 0.333333 0.333333 -X"},
        {"mode out of range writes no mode but the scales",
         [](RetinexSettings& s) { s.processmode = 7; },
         " -m -A0 -S 0 -G 1.0 -T -N 3 -s 5.000000 20.000000 240.000000"
         " -w 0.333333 0.333333 0.333333 -X"},
        {"gain and offset right after -A0",
         [](RetinexSettings& s) { s.usegain = s.useoffset = true; },
         " -m -A0 -g 175.000000 -go -0.575000 -PS -S 0 -G 1.0 -T -N 3"
         " -s 5.000000 20.000000 240.000000 -w 0.333333 0.333333 0.333333 -X"},
        {"sharpen and gamma values",
         [](RetinexSettings& s) {
             // With sharpen and gamma forced, -S and -G carry their factors at six decimals
             // instead of the fixed "0" and "1.0".
             s.alwayssharpen = s.alwaysgamma = true;
             s.processmode = 1;
         },
         " -m -A0 -PP -S 0.200000 -G 1.400000 -T -X"},
        {"every switch flipped",
         [](RetinexSettings& s) {
             // Portrait mode is used here too, so this line shows every flag switch without any
             // scale switches.
             s.usewisdom = s.alwaysuseal = s.processnegative = s.useblackbalance = true;
             s.colorrestoration = s.verbose = s.autodetnegoff = s.usewhitebalance = false;
             s.processmode = 1;
         },
         " -M -A -c -R -PP -v -S 0 -G 1.0 -t -x -B"},
        {"custom scales",
         [](RetinexSettings& s) {
             s.usecustomscales = true;
             s.scales = {{10, 1}, {100, 3}};
         },
         " -m -A0 -PS -S 0 -G 1.0 -T -N 2 -s 10.000000 100.000000 -w 0.250000 0.750000 -X"},
        {"custom scales off ignores the list",
         [](RetinexSettings& s) { s.scales = {{10, 1}, {100, 3}}; }, nullptr},
        {"custom empty list falls back to the defaults",
         [](RetinexSettings& s) {
             // A custom list that is empty produces the default line. BuildCommandLine falls back
             // to the default scales rather than writing -N 0.
             s.usecustomscales = true;
             s.scales.clear();
         },
         nullptr},
        {"custom weights summing to zero fall back to the defaults",
         [](RetinexSettings& s) {
             s.usecustomscales = true;
             s.scales = {{10, 1}, {20, -1}};
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RetinexSettings s;
        c.edit(s);
        // The list is saved beforehand so the test can confirm that falling back to defaults never
        // rewrites the record's own scales.
        const RetinexScaleParamList before = s.scales;
        EXPECT_EQ(s.BuildCommandLine().ToStdString(), c.expected ? c.expected : defaultLine);
        ASSERT_EQ(s.scales.size(), before.size()) << "the record's list must not change";
    }
}

TEST(RetinexSwitches, NumbersIgnoreTheUserLocale)
{
    // Under a decimal-comma locale the numbers must still use '.'. For example, 12.5 must print as
    // "12.500000", not "12,500000".
    lumenade_test::CommaDecimalLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma available";
    RetinexSettings s;
    s.usegain = s.useoffset = s.alwaysgamma = true;
    s.usecustomscales = true;
    s.scales = {{12.5, 1}, {30, 1}};
    // The two weights of 1 sum to 2, so each prints as 0.500000.
    EXPECT_EQ(s.BuildCommandLine().ToStdString(),
              " -m -A0 -g 175.000000 -go -0.575000 -PS -S 0 -G 1.400000 -T -N 2"
              " -s 12.500000 30.000000 -w 0.500000 0.500000 -X");
}
