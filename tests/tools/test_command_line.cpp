// Command lines of the external tools: the tool table, every builder in file
// and directory mode, quoting of hostile paths and the output-name files.
#include "tools/command_line.h"

#include "platform/command_quote.h"
#include "support/test_env.h"
#include "tools/comma_locale.h"
#include "tools/external_command_process.h"
#include "tools/tool_environment.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/cmdline.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace {

// The tool folder contains a space, so every expected program path must come out quoted to survive
// splitting.
const char* const kToolDir = "/opt/lm tools/";
const char* const kWorkDir = "/home/pat/maskdir/";

// Points the tool environment at fixed folders for one test.
class ToolDirs : public ::testing::Test
{
protected:
    void SetUp() override { Use(kToolDir, kWorkDir); }
    // Restores a default environment so that later tests never see these fixed folders.
    void TearDown() override { SetToolEnvironment(ToolEnvironment()); }

    // The lambdas capture the strings by value, so they stay valid after Use returns.
    static void Use(const wxString& toolDir, const wxString& workDir)
    {
        ToolEnvironment env;
        env.toolDirectory = [toolDir] { return toolDir; };
        env.workingDirectory = [workDir] { return workDir; };
        SetToolEnvironment(env);
    }
};

// Builds the expected quoted program: Q("negative.exe") gives "/opt/lm tools/negative.exe" inside
// double quotes.
std::string Q(const std::string& program)
{
    return "\"" + std::string(kToolDir) + program + "\"";
}

}  // namespace

TEST_F(ToolDirs, ToolTable)
{
    struct Row
    {
        int tool;
        const char* program;
        const char* outputName;
    };
    // Tools 1 to 16 each map to a program and an output-name file in the working folder. Tool 8
    // expects an empty output-name path, and tools 1 and 15 share one name file.
    const Row rows[] = {
        {1, "retinexp.exe", "rtx-name"},  {2, "autolevels.exe", "al-name"},
        {3, "sblur.exe", "sblr-name"},    {4, "cnvrtim.exe", "-name"},
        {5, "median.exe", "medn-name"},   {6, "latinhib.exe", "lih-name"},
        {7, "sobel.exe", "sob-name"},     {8, "gamma.exe", nullptr},
        {9, "chisteq.exe", "heq-name"},   {10, "interp.exe", "-name"},
        {11, "negative.exe", "neg-name"}, {12, "reflectim.exe", "ref-name"},
        {13, "rgb2gs.exe", "gs-name"},    {14, "rotateim.exe", "rot-name"},
        {15, "servo.exe", "rtx-name"},    {16, "sharpen.exe", "shrp-name"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tool);
        EXPECT_EQ(GetToolPath(r.tool), wxString(kToolDir) + r.program);
        EXPECT_EQ(GetToolOutputNamePath(r.tool),
                  r.outputName ? wxString(kWorkDir) + r.outputName : wxString());
    }
    // Numbers outside 1..16, including zero and negatives, give empty strings from both lookups.
    for (int bad : {0, -1, 17, 1000}) {
        EXPECT_TRUE(GetToolPath(bad).empty()) << bad;
        EXPECT_TRUE(GetToolOutputNamePath(bad).empty()) << bad;
    }
}

TEST_F(ToolDirs, BuildTable)
{
    RetinexSettings retinex;
    // The retinex switches come from default settings, so the expected strings append them instead
    // of restating them.
    const std::string retinexSwitches = retinex.BuildCommandLine().ToStdString();
    struct Case
    {
        const char* name;
        std::shared_ptr<CommandLine> line;
        const char* input;
        const char* output;
        bool dirMode;
        const char* progress;
        std::string expected;
    };
    // The shared_ptr owns each builder created with new, so the case table frees them all at the
    // end of the test.
    auto make = [](CommandLine* c) { return std::shared_ptr<CommandLine>(c); };
    // Format 1 gives -fB, followed by input, output and progress, each quoted.
    const std::string common = " -fB -i \"/t/LMS1.tmp\" -o \"/t/LMD1.tmp\" -u \"/t/LMP1.tmp\"";
    // The first constructor argument is the format (1 B, 2 J, 4 T, 5 P, 0 and 3 none); the second
    // is the tool. An empty output drops -o and an empty progress drops -u, but an empty input
    // still writes -i "". Directory mode writes -O and strips one trailing slash, so "/out/dir//"
    // becomes "/out/dir/" and "/" stays. Gamma writes its value in six places with three decimals,
    // so 1.4 gives " 1.400" and 12.5 fills the field. Rotate codes 0..2 give -90, -180 and -270;
    // any other code builds an empty string.
    const Case cases[] = {
        {"no params, file mode", make(new NoParamsCommandLine(1, 2)), "/t/LMS1.tmp",
         "/t/LMD1.tmp", false, "/t/LMP1.tmp", Q("autolevels.exe") + common},
        {"no progress file", make(new NoParamsCommandLine(1, 11)), "/in.bmp", "/out.bmp", false,
         "", Q("negative.exe") + " -fB -i \"/in.bmp\" -o \"/out.bmp\""},
        {"no output", make(new NoParamsCommandLine(1, 11)), "/in.bmp", "", false, "/p",
         Q("negative.exe") + " -fB -i \"/in.bmp\" -u \"/p\""},
        {"no output in directory mode", make(new NoParamsCommandLine(1, 11)), "/in.bmp", "",
         true, "", Q("negative.exe") + " -fB -i \"/in.bmp\""},
        {"empty input still writes -i", make(new NoParamsCommandLine(1, 11)), "", "/out.bmp",
         false, "", Q("negative.exe") + " -fB -i \"\" -o \"/out.bmp\""},
        {"format 0 has no format switch", make(new NoParamsCommandLine(0, 13)), "/a", "/b",
         false, "", Q("rgb2gs.exe") + " -i \"/a\" -o \"/b\""},
        {"format 3 has no format switch", make(new NoParamsCommandLine(3, 13)), "/a", "/b",
         false, "", Q("rgb2gs.exe") + " -i \"/a\" -o \"/b\""},
        {"JPEG", make(new NoParamsCommandLine(2, 4)), "/a", "/b", false, "",
         Q("cnvrtim.exe") + " -fJ -i \"/a\" -o \"/b\""},
        {"TIFF", make(new NoParamsCommandLine(4, 4)), "/a", "/b", false, "",
         Q("cnvrtim.exe") + " -fT -i \"/a\" -o \"/b\""},
        {"PPM", make(new NoParamsCommandLine(5, 4)), "/a", "/b", false, "",
         Q("cnvrtim.exe") + " -fP -i \"/a\" -o \"/b\""},
        {"directory mode drops one trailing slash", make(new NoParamsCommandLine(2, 3)),
         "/in/a.jpg", "/out/dir/", true, "/p",
         Q("sblur.exe") + " -fJ -i \"/in/a.jpg\" -O \"/out/dir\" -u \"/p\""},
        {"directory mode drops only one of two", make(new NoParamsCommandLine(2, 3)), "/a",
         "/out/dir//", true, "", Q("sblur.exe") + " -fJ -i \"/a\" -O \"/out/dir/\""},
        {"directory mode keeps a folder without slash", make(new NoParamsCommandLine(2, 3)),
         "/a", "/out/dir", true, "", Q("sblur.exe") + " -fJ -i \"/a\" -O \"/out/dir\""},
        {"directory mode keeps the root", make(new NoParamsCommandLine(2, 3)), "/a", "/", true,
         "", Q("sblur.exe") + " -fJ -i \"/a\" -O \"/\""},
        {"file mode never strips", make(new NoParamsCommandLine(1, 3)), "/a", "/out/dir/",
         false, "", Q("sblur.exe") + " -fB -i \"/a\" -o \"/out/dir/\""},
        {"retinex", make(new RetinexCommandLine(1, retinex)), "/t/LMS1.tmp", "/t/LMD1.tmp",
         false, "/t/LMP1.tmp", Q("retinexp.exe") + common + retinexSwitches},
        {"retinex directory mode", make(new RetinexCommandLine(4, retinex)), "/a.tif", "/o/",
         true, "/p", Q("retinexp.exe") + " -fT -i \"/a.tif\" -O \"/o\" -u \"/p\"" + retinexSwitches},
        {"servo", make(new ServoCommandLine(1)), "/t/LMS1.tmp", "/t/LMD1.tmp", false,
         "/t/LMP1.tmp", Q("servo.exe") + common + " -PP"},
        {"gamma 1.4 before the common part", make(new GammaCommandLine(1, 1.4)), "/t/LMS1.tmp",
         "/t/LMD1.tmp", false, "/t/LMP1.tmp", Q("gamma.exe") + " -g  1.400" + common},
        {"gamma 12.5", make(new GammaCommandLine(1, 12.5)), "/a", "/b", false, "",
         Q("gamma.exe") + " -g 12.500 -fB -i \"/a\" -o \"/b\""},
        {"sharpen 0.2 after the progress switch", make(new SharpenCommandLine(1, 0.2)),
         "/t/LMS1.tmp", "/t/LMD1.tmp", false, "/t/LMP1.tmp", Q("sharpen.exe") + common + " -F 0.200"},
        {"rotate 90", make(new RotateCommandLine(1, 0)), "/a", "/b", false, "",
         Q("rotateim.exe") + " -90 -fB -i \"/a\" -o \"/b\""},
        {"rotate 180", make(new RotateCommandLine(1, 1)), "/a", "/b", false, "",
         Q("rotateim.exe") + " -180 -fB -i \"/a\" -o \"/b\""},
        {"rotate 270 directory mode", make(new RotateCommandLine(5, 2)), "/a", "/o/", true, "",
         Q("rotateim.exe") + " -270 -fP -i \"/a\" -O \"/o\""},
        {"rotate code 3 builds nothing", make(new RotateCommandLine(1, 3)), "/a", "/b", false,
         "/p", ""},
        {"rotate code -1 builds nothing", make(new RotateCommandLine(1, -1)), "/a", "/b", false,
         "/p", ""},
        {"resize replication, height first", make(new ResizeCommandLine(1, 0, 640, 480)), "/a",
         "/b", false, "", Q("interp.exe") + " -P -S 480 640 -fB -i \"/a\" -o \"/b\""},
        {"resize gaussian", make(new ResizeCommandLine(1, 1, 10, 20)), "/a", "/b", false, "",
         Q("interp.exe") + " -G -S 20 10 -fB -i \"/a\" -o \"/b\""},
        {"resize cubic has no method switch", make(new ResizeCommandLine(1, 2, 640, 480)), "/a",
         "/b", false, "", Q("interp.exe") + " -S 480 640 -fB -i \"/a\" -o \"/b\""},
        {"reflect vertical", make(new ReflectCommandLine(1, true)), "/a", "/b", false, "",
         Q("reflectim.exe") + " -V -fB -i \"/a\" -o \"/b\""},
        {"reflect horizontal", make(new ReflectCommandLine(2, false)), "/a", "/o", true, "",
         Q("reflectim.exe") + " -H -fJ -i \"/a\" -O \"/o\""},
        {"tool index outside the table", make(new NoParamsCommandLine(1, 17)), "/a", "/b",
         false, "", "\"\" -fB -i \"/a\" -o \"/b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each builder is called twice with the same arguments. Both results must match, so Build
        // keeps no state that changes between calls.
        wxString got = c.line->Build(c.input, c.output, c.dirMode, c.progress);
        EXPECT_EQ(got.ToStdString(), c.expected);
        EXPECT_EQ(c.line->Build(c.input, c.output, c.dirMode, c.progress), got);
    }
}

TEST_F(ToolDirs, EmptyToolDirectoryGivesTheBareProgramName)
{
    // With an empty tool folder, only the quoted program name remains.
    Use("", "");
    NoParamsCommandLine line(1, 11);
    EXPECT_EQ(line.Build("/a", "/b", false, "").ToStdString(),
              "\"negative.exe\" -fB -i \"/a\" -o \"/b\"");
}

TEST_F(ToolDirs, NumbersIgnoreTheUserLocale)
{
    // Switches to a locale that writes a decimal comma. The test is skipped where no such locale
    // exists.
    lumenade_test::CommaDecimalLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma available";
    EXPECT_EQ(GammaCommandLine(1, 1.4).Build("/a", "/b", false, "").ToStdString(),
              Q("gamma.exe") + " -g  1.400 -fB -i \"/a\" -o \"/b\"");
    EXPECT_EQ(SharpenCommandLine(1, 0.25).Build("/a", "/b", false, "").ToStdString(),
              Q("sharpen.exe") + " -fB -i \"/a\" -o \"/b\" -F 0.250");
    // The gamma name file carries the value with two decimals and a point, whatever the locale:
    // 2.5 gives gm2.50.
    EXPECT_EQ(GammaCommandLine(1, 2.5).GetOutputNamePath(), wxString(kWorkDir) + "gm2.50--name");
}

// Every path must come back from the toolkit's own argument splitting (the
// one wxExecute uses) as exactly one argument, whatever characters it holds.
TEST_F(ToolDirs, HostilePathsSplitBackIntoSingleArguments)
{
    // Quotes, backslashes, a leading switch, shell metacharacters, a tab and non-ASCII letters
    // each have to come back unchanged.
    const wxString hostile[] = {
        "/tmp/plain.bmp",
        "/tmp/with space.bmp",
        "/tmp/a \"quoted\" name.bmp",
        "/tmp/ends with quote\"",
        "/tmp/back\\slash\\",
        "/tmp/\\\"mixed\\\\\"",
        "-o /etc/evil.bmp",
        "/tmp/it's.bmp",
        "/tmp/$(touch x) `y` ;|&.bmp",
        "/tmp/tab\there.bmp",
        wxString::FromUTF8("/tmp/Bild \xC3\xA4\xC3\xB6\xC3\xBC.bmp"),
    };
    for (const wxString& path : hostile) {
        SCOPED_TRACE(path.utf8_string());
        // The tool folder itself is built from the hostile path, so the program argument is tested
        // as well.
        Use("/opt/" + path + "/", kWorkDir);
        NoParamsCommandLine line(1, 11);
        wxString cmd = line.Build(path, path, false, path);
        // Splitting with Unix rules must give eight arguments: program, -fB, -i path, -o path, -u
        // path.
        wxArrayString args = wxCmdLineParser::ConvertStringToArgs(cmd, wxCMD_LINE_SPLIT_UNIX);
        ASSERT_EQ(args.size(), 8u) << cmd;
        EXPECT_EQ(args[0], "/opt/" + path + "/negative.exe");
        EXPECT_EQ(args[1], "-fB");
        EXPECT_EQ(args[2], "-i");
        EXPECT_EQ(args[3], path);
        EXPECT_EQ(args[4], "-o");
        EXPECT_EQ(args[5], path);
        EXPECT_EQ(args[6], "-u");
        EXPECT_EQ(args[7], path);

        // In directory mode the appended slash is stripped again, so argument 5 equals the bare
        // path. The empty progress leaves six arguments.
        cmd = NoParamsCommandLine(1, 11).Build(path, path + "/", true, "");
        args = wxCmdLineParser::ConvertStringToArgs(cmd, wxCMD_LINE_SPLIT_UNIX);
        ASSERT_EQ(args.size(), 6u) << cmd;
        EXPECT_EQ(args[5], path);
    }
    // Ordinary paths are quoted and nothing more.
    EXPECT_EQ(lumenade::QuoteCommandArgument("/tmp/LMS123.tmp"), "\"/tmp/LMS123.tmp\"");
    // Inside the double quotes, each backslash and each quote is escaped with a backslash.
    EXPECT_EQ(lumenade::QuoteCommandArgument("a\\b\"c"), "\"a\\\\b\\\"c\"");
}

// The same, through a real process start: the tool prints what it was given.
TEST_F(ToolDirs, HostilePathsReachARealProcessIntact)
{
    const wxString paths[] = {"/tmp/a \"b\" c.bmp", "-u x", "/tmp/back\\slash\\", "it's"};
    // The helper tool prints each argument it gets on its own line as "arg:" followed by the
    // argument.
    wxString cmd = lumenade::QuoteCommandArgument(LUMENADE_TEST_TOOL) + " --print-args";
    for (const wxString& p : paths)
        cmd += " " + lumenade::QuoteCommandArgument(p);
    wxArrayString out, err;
    ASSERT_EQ(wxExecute(cmd, out, err, wxEXEC_SYNC), 0) << cmd;
    // Five lines: the --print-args switch itself plus the four paths, each unchanged.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], "arg:--print-args");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(out[i + 1], "arg:" + paths[i]);
}

TEST_F(ToolDirs, OutputNameFiles)
{
    std::string dir = lumenade_test::MakeTempDir("maskdir") + "/";
    Use(kToolDir, dir);

    struct Case
    {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // A path longer than any fixed buffer (deep folders) comes back whole.
    std::string deep;
    // Each step adds 201 bytes, so 25 steps reach 5025; the file name brings the path to 5039
    // bytes.
    while (deep.size() < 5000)
        deep += "/" + std::string(200, 'd');
    deep += "/photo_neg.bmp";
    // The NUL case builds its string with an explicit length of 12, so the bytes after the NUL are
    // written to the file too.
    const Case cases[] = {
        {"a name with its line end kept", "image 01.jpg\r\n", "image 01.jpg\r\n"},
        {"a path of 5000 bytes is read whole", deep, deep},
        {"text stops at a NUL", std::string("first\0second", 12), "first"},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites tool 11's name file before reading it back.
        ASSERT_TRUE(lumenade_test::WriteFile(dir + "neg-name", c.bytes));
        EXPECT_EQ(NoParamsCommandLine(1, 11).ReadOutputFileName().ToStdString(), c.expected);
    }

    // Retinex and the servo tool share one file.
    ASSERT_TRUE(lumenade_test::WriteFile(dir + "rtx-name", "r.bmp"));
    EXPECT_EQ(RetinexCommandLine(1, RetinexSettings()).ReadOutputFileName(), "r.bmp");
    EXPECT_EQ(ServoCommandLine(1).ReadOutputFileName(), "r.bmp");

    // Silences the log messages from the failed reads below.
    wxLogNull quiet;
    // Tool 2's name file was never written, and tool 0 has no name path at all.
    EXPECT_TRUE(NoParamsCommandLine(1, 2).ReadOutputFileName().empty()) << "missing file";
    EXPECT_TRUE(NoParamsCommandLine(1, 0).ReadOutputFileName().empty()) << "no such tool";

    // A builder given a folder of its own reads there and nowhere else.
    const std::string own = lumenade_test::MakeTempDir("run") + "/";
    NoParamsCommandLine negative(1, 11);
    // A builder's own working folder overrides the environment's folder, but only for that
    // builder.
    negative.SetWorkingDirectory(own);
    EXPECT_EQ(negative.GetWorkingDirectory(), own);
    EXPECT_EQ(negative.GetOutputNamePath(), own + "neg-name");
    EXPECT_TRUE(negative.ReadOutputFileName().empty()) << "the shared file is not read";
    ASSERT_TRUE(lumenade_test::WriteFile(own + "neg-name", "own.bmp"));
    EXPECT_EQ(negative.ReadOutputFileName(), "own.bmp");
    GammaCommandLine gamma(1, 1.4);
    gamma.SetWorkingDirectory(own);
    EXPECT_EQ(gamma.GetOutputNamePath(), own + "gm1.40--name");
}

TEST_F(ToolDirs, GammaOutputNameFollowsTheValueTheToolReads)
{
    std::string dir = lumenade_test::MakeTempDir("maskdir") + "/";
    Use(kToolDir, dir);
    struct Case
    {
        double gamma;
        const char* file;
    };
    // The tool reads back the three-decimal text: 1.4449 reaches it as 1.445.
    const Case cases[] = {{1.4, "gm1.40--name"}, {2.0, "gm2.00--name"}, {1.4449, "gm1.45--name"},
                          {0.123, "gm0.12--name"}};
    // The two-decimal name is taken from the three-decimal text. So 1.4449 becomes 1.445 and then
    // gm1.45, where rounding the double directly would give gm1.44. Likewise 0.123 gives gm0.12.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GammaCommandLine line(1, c.gamma);
        EXPECT_EQ(line.GetOutputNamePath(), wxString(dir) + c.file);
        // Each file holds different text, so the value read back shows which file was read.
        ASSERT_TRUE(lumenade_test::WriteFile(dir + c.file, std::string("g-") + c.file));
        EXPECT_EQ(line.ReadOutputFileName(), wxString("g-") + c.file);
    }
}

TEST_F(ToolDirs, SpawnerGoesInFrontOfTheToolCommand)
{
    const wxString tool = NoParamsCommandLine(1, 11).Build("/a", "/b", false, "");
    // The spawner is lmspawn.exe in the tool folder, quoted and put in front of the unchanged tool
    // command.
    EXPECT_EQ(ExternalCommandProcess::BuildSpawnerCommand(tool),
              "\"/opt/lm tools/lmspawn.exe\" " + tool);
    Use("", "");
    EXPECT_EQ(ExternalCommandProcess::BuildSpawnerCommand("L"), "\"./lmspawn.exe\" L")
        << "a bare name must never be looked up on the search path";
    // A tool folder with a space and quotes must still split into exactly two arguments.
    Use("/x \"y\"/", "");
    wxArrayString args = wxCmdLineParser::ConvertStringToArgs(
        ExternalCommandProcess::BuildSpawnerCommand("L"), wxCMD_LINE_SPLIT_UNIX);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "/x \"y\"/lmspawn.exe");
}
