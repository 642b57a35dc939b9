// The application's command-line builders and the tool programs agree: a
// line built by the builders, split as the toolkit splits it for the
// spawner, runs the tool on exactly the given files, and in directory mode
// the builder reads back the output-name file the tool wrote.
#include "tool_test_support.h"

#include "support/test_env.h"
#include "tools/command_line.h"
#include "tools/retinex_settings.h"
#include "tools/tool_environment.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <wx/cmdline.h>

using lumenade_test::MakeTempDir;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;

namespace {

// Each test gets a private Retinex home, a tool environment that points the builders at the built
// binaries and that home, and a 4 x 3 input BMP. The input's name holds a leading dash, double and
// single quotes, a backslash and a command substitution, so any quoting slip in a builder shows up
// as a wrong file or a stray file.
class BuilderContract : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_workDir = tooltest::UsePrivateRetinexHome();
        ToolEnvironment env;
        env.toolDirectory = [] { return wxString::FromUTF8(lumenade_test::BinDir() + "/"); };
        // The path is copied into the lambda rather than read through this, so the stored function
        // keeps its own copy for as long as the environment holds it.
        const std::string work = m_workDir;
        env.workingDirectory = [work] { return wxString::FromUTF8(work); };
        SetToolEnvironment(env);
        m_dir = MakeTempDir("contract");
        // A name the shell would love to misread.
        m_input = m_dir + "/-in \"x\" \\ $(touch pwned) 'y'.bmp";
        ASSERT_TRUE(WriteFile(m_input, tooltest::BmpBytes(tooltest::Pattern(4, 3))));
    }
    // A default environment is put back so that later tests do not run with this fixture's
    // directories.
    void TearDown() override { SetToolEnvironment(ToolEnvironment()); }

    // Splits the line as wxExecute does and runs it through the spawner.
    tooltest::RunResult Run(const wxString& line)
    {
        // The Unix split honours quotes and backslashes, so every word the builder quoted must
        // come back whole here; the words go to the spawner as argv, with no shell in between.
        const wxArrayString args = wxCmdLineParser::ConvertStringToArgs(line, wxCMD_LINE_SPLIT_UNIX);
        std::vector<std::string> argv = {tooltest::BinPath("lmspawn.exe")};
        for (const wxString& a : args)
            argv.push_back(a.utf8_string());
        return tooltest::RunProgram(argv);
    }

    // m_input lives in m_dir, which is also where the file-mode outputs go.
    std::string m_workDir, m_dir, m_input;
};

// stat succeeds for any kind of entry, not only regular files.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST_F(BuilderContract, FileModeLinesRunOnTheGivenFiles)
{
    struct Case { const char* what; std::unique_ptr<CommandLine> builder; int width, height; };
    // The expected sizes follow from the 4 x 3 input: a rotation by 270 swaps the sides to 3 x 4,
    // and the resize asks for 7 x 5.
    Case cases[] = {
        {"negative", std::make_unique<NoParamsCommandLine>(TOOL_FORMAT_BMP, TOOL_NEGATIVE), 4, 3},
        {"gamma", std::make_unique<GammaCommandLine>(TOOL_FORMAT_BMP, 1.4), 4, 3},
        {"sharpen", std::make_unique<SharpenCommandLine>(TOOL_FORMAT_BMP, 0.2), 4, 3},
        {"rotate 270", std::make_unique<RotateCommandLine>(TOOL_FORMAT_BMP, 2), 3, 4},
        {"flip", std::make_unique<ReflectCommandLine>(TOOL_FORMAT_BMP, true), 4, 3},
        {"resize", std::make_unique<ResizeCommandLine>(TOOL_FORMAT_BMP, 1, 7, 5), 7, 5},
    };
    // The output and progress names carry quotes and a command substitution as well, so all three
    // paths on the line are tested.
    const std::string output = m_dir + "/LMD \"out\".tmp";
    const std::string progress = m_dir + "/LMP $(p).tmp";
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are emptied before each case, so a result left by an earlier case cannot
        // satisfy this one.
        ASSERT_TRUE(WriteFile(output, ""));
        ASSERT_TRUE(WriteFile(progress, ""));
        const tooltest::RunResult r =
            Run(c.builder->Build(wxString::FromUTF8(m_input), wxString::FromUTF8(output), false,
                                 wxString::FromUTF8(progress)));
        ASSERT_EQ(r.code, 0) << r.err;
        const tooltest::Rgb out = tooltest::ParseBmp24(ReadFile(output));
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
        // The last line of the progress file has to be exactly "100%".
        EXPECT_EQ(tooltest::Lines(ReadFile(progress)).back(), "100%");
    }
    // Neither the input's directory nor the current directory gained a "pwned" file, so the
    // substitution in the input name never reached a shell.
    EXPECT_FALSE(Exists(m_dir + "/pwned"));
    EXPECT_FALSE(Exists("pwned"));
}

TEST_F(BuilderContract, DirectoryModeOutputNamesAreReadBack)
{
    // Gamma factors whose "%6.3f" text rounds differently from the factor:
    // both sides name the file from the text.
    std::vector<std::unique_ptr<CommandLine>> builders;
    // With "%6.3f", 1.2951 prints as " 1.295", 0.0049 as " 0.005" and 12.5 as "12.500".
    for (double g : {1.4, 1.2951, 1.005, 0.0049, 12.5})
        builders.push_back(std::make_unique<GammaCommandLine>(TOOL_FORMAT_JPEG, g));
    builders.push_back(std::make_unique<NoParamsCommandLine>(TOOL_FORMAT_TIFF, TOOL_CONVERT));
    builders.push_back(std::make_unique<NoParamsCommandLine>(TOOL_FORMAT_PPM, TOOL_GRAYSCALE));
    builders.push_back(std::make_unique<RotateCommandLine>(TOOL_FORMAT_BMP, 1));
    builders.push_back(std::make_unique<ReflectCommandLine>(TOOL_FORMAT_BMP, false));
    builders.push_back(std::make_unique<SharpenCommandLine>(TOOL_FORMAT_BMP, 0.2));
    builders.push_back(std::make_unique<ResizeCommandLine>(TOOL_FORMAT_BMP, 2, 8, 6));
    // The output directory's name mixes quotes and a substitution, like the input's name.
    const std::string outDir = MakeTempDir("batch \"out\" $(x)");
    for (const auto& b : builders) {
        // Directory mode is selected by true, with an empty progress name; the tool picks the
        // output file name itself.
        const wxString line = b->Build(wxString::FromUTF8(m_input), wxString::FromUTF8(outDir), true, "");
        SCOPED_TRACE(line.utf8_string());
        const tooltest::RunResult r = Run(line);
        ASSERT_EQ(r.code, 0) << r.err;
        // ReadOutputFileName is called only after the run, once the tool has written the name
        // file.
        const std::string written = b->ReadOutputFileName().utf8_string();
        // rfind at position 0 returns 0 only when the path begins with the output directory
        // followed by a slash.
        EXPECT_EQ(written.rfind(outDir + "/", 0), 0u) << written;
        EXPECT_TRUE(Exists(written)) << written;
    }
}

TEST_F(BuilderContract, TheExtremesTheDialogsAcceptRunTheTools)
{
    // What the Retinex settings and scales dialogs, the Tools prompts, the
    // batch pages and the resize dialog let through, at their limits.
    auto retinex = [](auto change) {
        // Each case starts from default settings and changes only the fields it tests.
        RetinexSettings s;
        change(s);
        return std::make_unique<RetinexCommandLine>(TOOL_FORMAT_BMP, s);
    };
    auto scales = [&](RetinexScaleParamList list) {
        // The list is captured by value, so the settings take their own copy.
        return retinex([list](RetinexSettings& s) {
            s.usecustomscales = true;
            s.scales = list;
        });
    };
    RetinexScaleParamList many;
    // This gives sigmas 1 to 200, each with weight 1.
    for (int k = 0; k < 200; ++k)  // far more than a few
        many.push_back({1.0 + k, 1.0});
    struct Case { const char* what; std::unique_ptr<CommandLine> builder; int width, height; };
    // Every Retinex, gamma and sharpen case keeps the 4 x 3 size of the input; only the resize
    // cases change it, down to a single pixel and up to a million pixels along one side.
    Case cases[] = {
        {"gain 0", retinex([](RetinexSettings& s) { s.usegain = true; s.gain = 0; }), 4, 3},
        {"gain 1500", retinex([](RetinexSettings& s) { s.usegain = true; s.gain = 1500; }), 4, 3},
        {"offset -4", retinex([](RetinexSettings& s) { s.useoffset = true; s.offset = -4; }), 4, 3},
        {"offset 0", retinex([](RetinexSettings& s) { s.useoffset = true; s.offset = 0; }), 4, 3},
        {"sharpness 1e6", retinex([](RetinexSettings& s) { s.alwayssharpen = true; s.sharpnessfactor = 1e6; }), 4, 3},
        {"sharpness 1e300", retinex([](RetinexSettings& s) { s.alwayssharpen = true; s.sharpnessfactor = 1e300; }), 4, 3},
        {"sharpness 0.000001", retinex([](RetinexSettings& s) { s.alwayssharpen = true; s.sharpnessfactor = 1e-6; }), 4, 3},
        {"gamma 0.000001", retinex([](RetinexSettings& s) { s.alwaysgamma = true; s.gammafactor = 1e-6; }), 4, 3},
        {"gamma 1e300", retinex([](RetinexSettings& s) { s.alwaysgamma = true; s.gammafactor = 1e300; }), 4, 3},
        {"high contrast", retinex([](RetinexSettings& s) { s.processmode = RETINEX_MODE_HIGH_CONTRAST; }), 4, 3},
        {"an added scale: sigma 0", scales({{5, 1}, {0, 1}}), 4, 3},
        {"a negative sigma", scales({{-3, 1}, {20, 1}}), 4, 3},
        {"sigmas beyond 100000", scales({{1e6, 1}, {1e300, 1}}), 4, 3},
        {"a sigma written as 0.000000", scales({{1e-7, 1}}), 4, 3},
        {"negative weights", scales({{5, 2}, {20, -1}, {240, 0}}), 4, 3},
        {"weights whose sum overflows", scales({{5, 1e308}, {20, 1e308}}), 4, 3},
        {"weights that nearly cancel", scales({{5, 1e300}, {20, -1e300}, {240, 1}}), 4, 3},
        {"200 scales", scales(many), 4, 3},
        {"gamma tool 0.0005", std::make_unique<GammaCommandLine>(TOOL_FORMAT_BMP, 0.0005), 4, 3},
        {"gamma tool 1e300", std::make_unique<GammaCommandLine>(TOOL_FORMAT_BMP, 1e300), 4, 3},
        {"sharpen tool 0.0005", std::make_unique<SharpenCommandLine>(TOOL_FORMAT_BMP, 0.0005), 4, 3},
        {"sharpen tool 1e300", std::make_unique<SharpenCommandLine>(TOOL_FORMAT_BMP, 1e300), 4, 3},
        {"resize to 1000000 x 1", std::make_unique<ResizeCommandLine>(TOOL_FORMAT_BMP, 0, 1000000, 1), 1000000, 1},
        {"resize to 1 x 1000000", std::make_unique<ResizeCommandLine>(TOOL_FORMAT_BMP, 1, 1, 1000000), 1, 1000000},
        {"resize to 1 x 1", std::make_unique<ResizeCommandLine>(TOOL_FORMAT_BMP, 2, 1, 1), 1, 1},
    };
    const std::string output = m_dir + "/extreme.bmp";
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::remove(output.c_str());
        // Progress reporting is left off by passing an empty name.
        const tooltest::RunResult r =
            Run(c.builder->Build(wxString::FromUTF8(m_input), wxString::FromUTF8(output), false, ""));
        // Each extreme has to give exit code 0 and a readable 24-bit BMP of the expected size.
        ASSERT_EQ(r.code, 0) << r.err;
        const tooltest::Rgb out = tooltest::ParseBmp24(ReadFile(output));
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
    }
}
