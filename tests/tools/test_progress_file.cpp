// Percentage lines of a tool's progress file.
#include "tools/progress_file.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

// The table fixes which lines count as a percentage. A counting line has optional leading spaces
// or tabs, an optional sign, digits, optional blanks and then one '%' that ends the line. Anything
// after the '%', a fraction, digits split by a space, a bare '%' or a value too large for int
// makes the line not count.
TEST(ProgressFile, LineParser)
{
    struct Case
    {
        const char* line;
        bool counts;
        int percent;
    };
    const Case cases[] = {
        {"30%", true, 30},
        {"30 %", true, 30},
        {" 30%", true, 30},
        {"\t 7\t%", true, 7},
        {"+45%", true, 45},
        {"-5%", true, -5},
        {"0%", true, 0},
        {"150%", true, 150},
        {"30% ", false, 0},
        {"30%%", false, 0},
        {"done 30%", false, 0},
        {"30.5%", false, 0},
        {"3 0%", false, 0},
        {"%", false, 0},
        {" %", false, 0},
        {"-%", false, 0},
        {"", false, 0},
        {"30", false, 0},
        {"99999999999999999999%", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        // The -123 sentinel shows that a line which does not count leaves the output untouched,
        // instead of zeroing it.
        int percent = -123;
        EXPECT_EQ(ParseProgressLine(c.line, percent), c.counts);
        EXPECT_EQ(percent, c.counts ? c.percent : -123);
    }
}

// ReadLastProgress reports the last counting line, not the largest one. "\r\n" and a lone "\r"
// both end a line. An unterminated final "60%" still counts, but a half-written "6" does not, so
// the earlier 10 stands.
TEST(ProgressFile, LastCountingLineWinsWhateverTheLineEnds)
{
    const std::string dir = lumenade_test::MakeTempDir("progress");
    struct Case
    {
        const char* name;
        std::string bytes;
        bool found;
        int percent;
    };
    const Case cases[] = {
        {"last, not largest", "10%\n20%\n15%\n", true, 15},
        {"CR LF and CR line ends", "10%\r\n55%\r77%\r\nnoise\r\n", true, 77},
        {"ignored lines after the last count", "40%\nstep 5\n\n", true, 40},
        {"unterminated last line", "10%\n60%", true, 60},
        {"half-written last line", "10%\n6", true, 10},
        {"empty file", "", false, 0},
        {"no counting line", "starting\nworking\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/p.txt";
        ASSERT_TRUE(lumenade_test::WriteFile(path, c.bytes));
        int percent = -1;
        EXPECT_EQ(ReadLastProgress(path, percent), c.found);
        EXPECT_EQ(percent, c.found ? c.percent : -1);
    }
    // A missing file behaves like an empty one: it returns false and leaves the output unchanged.
    int percent = -1;
    EXPECT_FALSE(ReadLastProgress(dir + "/missing.txt", percent));
    EXPECT_EQ(percent, -1);
}
