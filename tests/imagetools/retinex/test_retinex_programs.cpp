// retinexp.exe and servo.exe run through the spawner with the engine switches
// exactly as the application writes them, in file and directory mode, and
// refuse malformed pictures and scale lists.
#include "retinex_test_images.h"
#include "../tool_test_support.h"

#include "support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

namespace {

using lumenade_test::MakeTempDir;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;

// Splits on any whitespace, so the leading blank in every switch string adds no empty word; " -N 3
// -s 5" gives "-N", "3", "-s", "5", each passed to the tool as its own argument.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// True whenever stat succeeds on the path, so an existing directory also counts.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class RetinexPrograms : public testing::Test {
protected:
    void SetUp() override
    {
        // The directory test joins this work directory and "rtx-name" with nothing between them,
        // so it is used here exactly as returned.
        m_workDir = tooltest::UsePrivateRetinexHome();
        m_dir = MakeTempDir("retinex");
        // A dim scene, as a BMP without extension like the application's
        // exchange files.
        const double tint[3] = {1.0, 0.9, 0.75};
        // The picture is 96 by 64, and the tint weights the red, green and blue channels 1.0, 0.9
        // and 0.75.
        const retinex_test::Picture scene = retinex_test::MakeScene(96, 64, 70, 8, tint);
        m_image.width = scene.width;
        m_image.height = scene.height;
        // The scene's pixels are copied into the fixture's Rgb, which BmpBytes encodes and
        // MeanLuma reads as packed three-byte pixels.
        m_image.pixels.assign(scene.pixels.begin(), scene.pixels.end());
        m_input = m_dir + "/LMS0001.tmp";
        m_output = m_dir + "/LMD0001.tmp";
        m_progress = m_dir + "/LMP0001.tmp";
        // The output and progress files exist, empty, before any tool runs; the malformed and
        // scale tests remove the output again so that its absence afterwards shows the tool wrote
        // nothing.
        ASSERT_TRUE(WriteFile(m_input, tooltest::BmpBytes(m_image)));
        ASSERT_TRUE(WriteFile(m_output, ""));
        ASSERT_TRUE(WriteFile(m_progress, ""));
    }

    // File mode: "-fB" with the input, output and progress paths come first, then each engine
    // switch as a separate argument, the order the application writes them in.
    std::vector<std::string> FileMode(const std::string& engineSwitches) const
    {
        std::vector<std::string> args = {"-fB", "-i", m_input, "-o", m_output, "-u", m_progress};
        for (auto& w : Words(engineSwitches))
            args.push_back(w);
        return args;
    }

    std::string m_workDir, m_dir, m_input, m_output, m_progress;
    tooltest::Rgb m_image;
};

// Weights each pixel's channels 0.299, 0.587 and 0.114; a grey pixel (100, 100, 100) gives 100,
// and the sum is divided by the pixel count.
double MeanLuma(const tooltest::Rgb& image)
{
    double sum = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 3)
        sum += 0.299 * image.pixels[i] + 0.587 * image.pixels[i + 1] + 0.114 * image.pixels[i + 2];
    return sum / (image.pixels.size() / 3);
}

// The engine switches of the application's settings records, as it builds
// them: the defaults, portrait, gain and offset, sharpening and gamma,
// custom and single scales, and every other switch.
TEST_F(RetinexPrograms, SettingsCommandLinesGiveBrighterPictures)
{
    const struct {
        const char* tool;
        const char* switches;
    } cases[] = {
        {"retinexp", " -m -A0 -PS -S 0 -G 1.0 -T -N 3 -s 5.000000 20.000000 240.000000"
                     " -w 0.333333 0.333333 0.333333 -X"},
        {"retinexp", " -m -A0 -PP -S 0 -G 1.0 -T -X"},
        {"retinexp", " -m -A0 -g 175.000000 -go -0.575000 -PS -S 0 -G 1.0 -T -N 3"
                     " -s 5.000000 20.000000 240.000000 -w 0.333333 0.333333 0.333333 -X"},
        {"retinexp", " -m -A0 -PS -S 0.200000 -G 1.400000 -T -N 3 -s 5.000000 20.000000 240.000000"
                     " -w 0.333333 0.333333 0.333333 -X"},
        {"retinexp", " -m -A0 -PS -S 0 -G 1.0 -T -N 2 -s 10.000000 100.000000 -w 0.250000 0.750000 -X"},
        {"retinexp", " -m -A0 -c -PS -v -S 0 -G 1.0 -T -N 3 -s 5.000000 20.000000 240.000000"
                     " -w 0.333333 0.333333 0.333333 -X -B"},
        {"retinexp", " -M -A -g 220.000000 -go -0.400000 -R -PC -v -S 1.500000 -G 1.200000 -t -N 1"
                     " -s 30.000000 -w 1.000000 -x -B"},
        {"servo", " -PP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + c.switches);
        // The progress file is emptied before each case, so the final "100%" line checked below
        // can only come from this run.
        ASSERT_TRUE(WriteFile(m_progress, ""));
        const tooltest::RunResult r = tooltest::RunTool(c.tool, FileMode(c.switches));
        // On failure the tool's stderr is printed; a successful run must also leave stderr empty.
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const tooltest::Rgb out = tooltest::ParseBmp24(ReadFile(m_output));
        ASSERT_EQ(out.width, m_image.width);
        ASSERT_EQ(out.height, m_image.height);
        const auto lines = tooltest::Lines(ReadFile(m_progress));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "100%");
        // The negative run (-R) enhances the inverted scene; all others must
        // brighten the dim one.
        if (std::string(c.switches).find(" -R") == std::string::npos) {
            // Only cases without " -R" are checked: the output's mean luma must exceed one and a
            // half times the input's.
            EXPECT_GT(MeanLuma(out), 1.5 * MeanLuma(m_image));
        }
    }
}

TEST_F(RetinexPrograms, QuietSwitchSilencesTheReport)
{
    tooltest::RunResult r = tooltest::RunTool("retinexp", FileMode(" -m -A0 -PS -S 0 -G 1.0 -T -X"));
    ASSERT_EQ(r.code, 0) << r.err;
    // Without -v the tool reports its mode on stdout; the second run, identical except for -v,
    // must print nothing at all.
    EXPECT_NE(r.out.find("scenic mode"), std::string::npos) << r.out;
    r = tooltest::RunTool("retinexp", FileMode(" -m -A0 -PS -v -S 0 -G 1.0 -T -X"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(RetinexPrograms, DirectoryModeNamesItsOutputInTheSharedNameFile)
{
    const std::string outDir = MakeTempDir("batch");
    for (const char* tool : {"retinexp", "servo"}) {
        SCOPED_TRACE(tool);
        ::remove((m_workDir + "rtx-name").c_str());
        // Directory mode: "-fP" with "-O" names an output directory instead of a file, and the
        // tool records the file it chose in rtx-name, which is removed just before so that a name
        // left by the previous tool cannot satisfy the check.
        const std::vector<std::string> args = {"-fP", "-i", m_input, "-O", outDir, "-u", m_progress, "-PP", "-v"};
        const tooltest::RunResult r = tooltest::RunTool(tool, args);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string written = ReadFile(m_workDir + "rtx-name");
        ASSERT_FALSE(written.empty());
        // rfind from position 0 can only match at the start, so this checks that the written path
        // begins with the output directory and a slash.
        EXPECT_EQ(written.rfind(outDir + "/", 0), 0u) << written;
        const tooltest::Rgb out = tooltest::DecodeWithToolkit(written);
        EXPECT_EQ(out.width, m_image.width);
        EXPECT_EQ(out.height, m_image.height);
    }
}

TEST_F(RetinexPrograms, MalformedPictureFailsWithAMessage)
{
    const struct {
        const char* name;
        std::string bytes;
    } inputs[] = {
        {"not an image", "this is no picture at all"},
        {"empty", ""},
        {"truncated BMP", tooltest::BmpBytes(m_image).substr(0, 80)},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        // The same input path is overwritten with each malformed byte string, the truncated one
        // keeping the BMP's first 80 bytes.
        ASSERT_TRUE(WriteFile(m_input, input.bytes));
        ::remove(m_output.c_str());
        const tooltest::RunResult r = tooltest::RunTool("retinexp", FileMode(" -m -A0 -PS -S 0 -G 1.0 -T -X"));
        // A bad picture exits with code 1, unlike the usage errors below, which exit with 2, and
        // neither may create the output file.
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err, "");
        EXPECT_FALSE(Exists(m_output));
    }
}

TEST_F(RetinexPrograms, ScaleListsThatDisagreeWithTheCountAreUsageErrors)
{
    // Each list must be rejected as a usage error; the last case shows that -PP skips the scale
    // lists only when they are well formed, since a single sigma with a count of 2 still fails.
    const char* cases[] = {
        " -PS -N 3 -s 5 20 -w 1 1 1",          // too few sigmas
        " -PS -N 2 -s 5 20 240 -w 1 1",        // too many sigmas
        " -PS -N 2 -s 5 20 -w 1",              // too few weights
        " -PS -N 3 -s 5 20 240",               // no weights
        " -PS -s 5 20 240 -w 1 1 1",           // no count
        " -PS -N 0 -s -w",                     // no scales at all
        " -PS -N 2 -s 5 20 -w 0 0",            // weights adding up to 0
        " -PP -N 2 -s 5 -w 1 1",               // portrait ignores scales, not malformed ones
    };
    for (const char* switches : cases) {
        SCOPED_TRACE(switches);
        ::remove(m_output.c_str());
        const tooltest::RunResult r = tooltest::RunTool("retinexp", FileMode(switches));
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err, "");
        EXPECT_FALSE(Exists(m_output));
    }
}

}  // namespace
