// The shared argument parser of the tool programs.
#include "tool_arguments.h"
#include "imaging/tool_error.h"

#include <gtest/gtest.h>

using lmtool::CommonOptions;
using lmtool::OutputFormat;
using lmtool::ToolArguments;

namespace {

// Turns a parse into an exit code: 0 when it succeeds, and the ToolError's own code when it
// throws. Any other exception escapes and fails the test.
int ExitCodeOf(const ToolArguments& parser, const std::vector<std::string>& args)
{
    try {
        parser.Parse(args);
        return 0;
    } catch (const lmtool::ToolError& e) {
        return e.ExitCode();
    }
}

}  // namespace

TEST(ToolArguments, CommonSwitchesAsTheBuildersWriteThem)
{
    // One parser serves several Parse calls, and each call returns its own options. So -fT in one
    // call leaves the next call's format Unspecified.
    ToolArguments parser;
    // -f takes its letter in the same token: B, T, J and P give Bmp, Tiff, Jpeg and Ppm.
    const CommonOptions file =
        parser.Parse({"-fB", "-i", "/tmp/LMS1", "-o", "/tmp/LMD1", "-u", "/tmp/LMP1"});
    EXPECT_EQ(file.format, OutputFormat::Bmp);
    EXPECT_EQ(file.input, "/tmp/LMS1");
    EXPECT_EQ(file.outputFile, "/tmp/LMD1");
    EXPECT_EQ(file.progressFile, "/tmp/LMP1");
    // -o names one output file, which means file mode; -O names a folder and turns directory mode
    // on.
    EXPECT_FALSE(file.directoryMode);

    const CommonOptions dir = parser.Parse({"-fT", "-i", "a.jpg", "-O", "/out"});
    EXPECT_EQ(dir.format, OutputFormat::Tiff);
    EXPECT_EQ(dir.outputDir, "/out");
    EXPECT_TRUE(dir.directoryMode);
    EXPECT_TRUE(dir.progressFile.empty());

    // No output switch at all: directory mode beside the input; no format.
    const CommonOptions beside = parser.Parse({"-i", "a.jpg"});
    EXPECT_EQ(beside.format, OutputFormat::Unspecified);
    EXPECT_TRUE(beside.directoryMode);
    EXPECT_TRUE(beside.outputDir.empty());

    EXPECT_EQ(parser.Parse({"-fJ", "-i", "a"}).format, OutputFormat::Jpeg);
    EXPECT_EQ(parser.Parse({"-fP", "-i", "a"}).format, OutputFormat::Ppm);
}

TEST(ToolArguments, ValuesAreTakenWholeEvenWhenTheyLookLikeSwitches)
{
    ToolArguments parser;
    double gain = 0, offset = 0;
    bool a0 = false;
    parser.AddSwitch("-g", [&](lmtool::ArgCursor& c) { gain = c.NextDouble(); });
    parser.AddSwitch("-go", [&](lmtool::ArgCursor& c) { offset = c.NextDouble(); });
    parser.AddFlag("-A0", &a0);
    const CommonOptions o =
        parser.Parse({"-i", "-fB", "-o", "-i", "-g", "175.000000", "-go", "-0.575000", "-A0"});
    EXPECT_EQ(o.input, "-fB");
    EXPECT_EQ(o.outputFile, "-i");
    // There is no format, because -fB was consumed as the input's value.
    EXPECT_EQ(o.format, OutputFormat::Unspecified);
    EXPECT_DOUBLE_EQ(gain, 175.0);
    EXPECT_DOUBLE_EQ(offset, -0.575);
    EXPECT_TRUE(a0);
}

TEST(ToolArguments, NumbersAreWholeTokensInTheCLocale)
{
    struct Case { const char* text; bool ok; double value; };
    // Accepted: a leading blank and a single sign. Refused: a decimal comma, trailing text, empty
    // text, nan, inf, exponents and doubled signs.
    const Case cases[] = {
        {"1.400", true, 1.4},  {" 1.400", true, 1.4}, {"+2", true, 2},   {"-0.5", true, -0.5},
        {"12", true, 12},      {"1,4", false, 0},     {"1.4x", false, 0}, {"", false, 0},
        {"nan", false, 0},     {"inf", false, 0},     {"1e3", false, 0},  {"--1", false, 0},
        {"++1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The value -99 shows whether the parser wrote to v; it is checked only for accepted
        // texts.
        double v = -99;
        EXPECT_EQ(lmtool::ParseDouble(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
    long n = 0;
    EXPECT_TRUE(lmtool::ParseInt("480", n));
    EXPECT_EQ(n, 480);
    EXPECT_FALSE(lmtool::ParseInt("4.5", n));
    // A value beyond a long's range is refused.
    EXPECT_FALSE(lmtool::ParseInt("99999999999999999999999", n));
}

TEST(ToolArguments, WrongCommandLinesAreUsageErrors)
{
    ToolArguments parser;
    bool v = false;
    parser.AddFlag("-V", &v);
    // -S needs two integers, so a single value, or a word as the second one, is a usage error.
    parser.AddSwitch("-S", [](lmtool::ArgCursor& c) { c.NextInt(); c.NextInt(); });
    struct Case { std::vector<std::string> args; int code; };
    // Exit code 2 marks every usage error; the first case is a correct line, kept for comparison.
    const Case cases[] = {
        {{"-V", "-i", "a", "-o", "b"}, 0},
        {{}, 2},                                   // no input
        {{"-i", ""}, 2},                           // empty input
        {{"-i"}, 2},                               // missing value
        {{"-i", "a", "-o"}, 2},
        {{"-i", "a", "-i", "b"}, 2},               // given twice
        {{"-fB", "-fJ", "-i", "a"}, 2},
        {{"-i", "a", "-o", "b", "-O", "c"}, 2},    // both output kinds
        {{"-i", "a", "-o", ""}, 2},
        {{"-i", "a", "-X"}, 2},                    // unknown switch
        {{"-i", "a", "-Vx"}, 2},                   // only whole tokens match
        {{"-i", "a", "-f"}, 2},
        {{"-i", "a", "stray"}, 2},
        {{"-i", "a", "-S", "480"}, 2},             // too few values
        {{"-i", "a", "-S", "480", "six"}, 2},
    };
    for (const Case& c : cases) {
        // Brackets around each token make empty tokens visible in the trace.
        std::string joined;
        for (const auto& a : c.args)
            joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        EXPECT_EQ(ExitCodeOf(parser, c.args), c.code);
    }
}

TEST(ToolArguments, MessagesStayOnOneLine)
{
    ToolArguments parser;
    try {
        // An unknown switch that contains a newline must not split the error message across lines.
        parser.Parse({"-i", "a", "-bad\nname"});
        FAIL() << "no error";
    } catch (const lmtool::ToolError& e) {
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
}
