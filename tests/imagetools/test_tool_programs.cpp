// The tool programs run through the spawner with command lines as the
// application's builders write them (already split into arguments).
#include "tool_test_support.h"

#include "imaging/tool_table.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using lumenade_test::MakeTempDir;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;
using tooltest::Rgb;
using tooltest::RunTool;

namespace {

bool Exists(const std::string& path)
{
    // stat follows links, so a link whose target is gone counts as absent.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Each test gets a private work folder, a fresh temporary folder, and an input, output and
// progress file named as in interactive runs.
class ToolPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is joined to name files without a slash, as in m_workDir + "neg-name", so it
        // ends with one.
        m_workDir = tooltest::UsePrivateRetinexHome();
        m_dir = MakeTempDir("run");
        m_input = m_dir + "/LMS0001.tmp";  // interactive runs pass a BMP without extension
        // A 3 x 2 pattern, small enough for every pixel to be compared.
        m_image = tooltest::Pattern(3, 2);
        ASSERT_TRUE(WriteFile(m_input, tooltest::BmpBytes(m_image)));
        m_output = m_dir + "/LMD0001.tmp";
        m_progress = m_dir + "/LMP0001.tmp";
        // The output and progress files exist empty before the run, so whatever is read back
        // afterwards comes from the tool.
        ASSERT_TRUE(WriteFile(m_output, ""));
        ASSERT_TRUE(WriteFile(m_progress, ""));
    }

    // File mode, BMP out: the interactive command line.
    std::vector<std::string> FileMode() const
    {
        return {"-fB", "-i", m_input, "-o", m_output, "-u", m_progress};
    }

    // a is taken by value, so the caller's vector stays unchanged.
    static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // Places the tool's leading switches, then the file-mode part, then any switches the tool
    // wants last. It requires a clean exit with nothing on stderr and returns the BMP written.
    Rgb RunFileMode(const std::string& tool, const std::vector<std::string>& before,
                    const std::vector<std::string>& after = {})
    {
        const tooltest::RunResult r = RunTool(tool, Join(Join(before, FileMode()), after));
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return tooltest::ParseBmp24(ReadFile(m_output));
    }

    std::string m_workDir, m_dir, m_input, m_output, m_progress;
    Rgb m_image;
};

// Pixel (x, y) of the width x height result is copied from the input at (sx, sy). Both callbacks
// get the result's coordinates and size, so a rotation can swap the sizes.
Rgb Map(const Rgb& in, int width, int height, int (*sx)(int, int, int, int), int (*sy)(int, int, int, int))
{
    Rgb out = Rgb::Blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = in.At(sx(x, y, width, height), sy(x, y, width, height));
            std::copy(p, p + 3, out.At(x, y));
        }
    return out;
}

}  // namespace

TEST_F(ToolPrograms, NegativeInvertsEveryValue)
{
    Rgb expected = m_image;
    // The expected image is 255 - v on every byte: 0 becomes 255, and 10 becomes 245.
    for (auto& v : expected.pixels)
        v = static_cast<unsigned char>(255 - v);
    EXPECT_EQ(RunFileMode("negative", {}), expected);
}

TEST_F(ToolPrograms, GrayscaleTakesLumaIntoAllChannels)
{
    Rgb colours;
    colours.width = 5;
    colours.height = 1;
    // The pixels are pure red, green, blue, white, and (10, 20, 30).
    colours.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 10, 20, 30};
    ASSERT_TRUE(WriteFile(m_input, tooltest::BmpBytes(colours)));
    // Traced: red gives 0.299 x 255 = 76.2, so 76; green 149.7, so 150; blue 29.1, so 29; and (10,
    // 20, 30) gives 2.99 + 11.74 + 3.42 = 18.15, so 18.
    const Rgb out = RunFileMode("rgb2gs", {});
    // 0.299 R + 0.587 G + 0.114 B, rounded.
    const unsigned char grey[] = {76, 150, 29, 255, 18};
    ASSERT_EQ(out.width, 5);
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        const unsigned char* p = out.At(x, 0);
        EXPECT_EQ(p[0], grey[x]);
        EXPECT_EQ(p[1], grey[x]);
        EXPECT_EQ(p[2], grey[x]);
    }
}

TEST_F(ToolPrograms, ReflectFlipsAndMirrors)
{
    const int w = m_image.width, h = m_image.height;
    // The flipped image keeps x and takes row h - 1 - y; the mirrored one keeps y and takes column
    // w - 1 - x.
    const Rgb flipped = Map(m_image, w, h, [](int x, int, int, int) { return x; },
                            [](int, int y, int, int hh) { return hh - 1 - y; });
    const Rgb mirrored = Map(m_image, w, h, [](int x, int, int ww, int) { return ww - 1 - x; },
                             [](int, int y, int, int) { return y; });
    // -V flips top to bottom, and -H mirrors left to right.
    EXPECT_EQ(RunFileMode("reflectim", {"-V"}), flipped);
    EXPECT_EQ(RunFileMode("reflectim", {"-H"}), mirrored);
}

TEST_F(ToolPrograms, MirrorAndFlipIntoOneFolderAreTwoFiles)
{
    const std::string outDir = MakeTempDir("reflected");
    const std::string input = m_dir + "/photo.bmp";
    ASSERT_TRUE(WriteFile(input, tooltest::BmpBytes(m_image)));
    struct Case
    {
        const char* direction;
        std::string expected;
    };
    // In directory mode each direction gets its own suffix, _refH or _refV, so the two results do
    // not overwrite each other in one folder.
    const Case cases[] = {{"-H", outDir + "/photo_refH.bmp"}, {"-V", outDir + "/photo_refV.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        const tooltest::RunResult r = RunTool("reflectim", {c.direction, "-fB", "-i", input, "-O", outDir});
        ASSERT_EQ(r.code, 0) << r.err;
        // The tool writes its result's full path into ref-name in the work folder.
        EXPECT_EQ(ReadFile(m_workDir + "ref-name"), c.expected);
    }
    const Rgb mirrored = tooltest::ParseBmp24(ReadFile(cases[0].expected));
    const Rgb flipped = tooltest::ParseBmp24(ReadFile(cases[1].expected));
    ASSERT_GT(mirrored.width, 0);
    ASSERT_GT(flipped.width, 0);
    // Different results prove that the second run did not replace the first.
    EXPECT_FALSE(mirrored == flipped);
}

TEST_F(ToolPrograms, WritesItsOutputNameWhereTheApplicationSays)
{
    // The folder handed over in the environment wins over RETINEXHOME's.
    const std::string given = MakeTempDir("handed over");
    // LUMENADE_WORKDIR is unset right after each run, so later tests find the private home in
    // force again.
    ASSERT_EQ(::setenv("LUMENADE_WORKDIR", given.c_str(), 1), 0);
    const std::string outDir = MakeTempDir("out");
    const tooltest::RunResult r = RunTool("negative", {"-fB", "-i", m_input, "-O", outDir});
    ::unsetenv("LUMENADE_WORKDIR");
    ASSERT_EQ(r.code, 0) << r.err;
    // The result's name drops the input's .tmp and adds _neg.bmp: LMS0001.tmp becomes
    // LMS0001_neg.bmp.
    EXPECT_EQ(ReadFile(given + "/neg-name"), outDir + "/LMS0001_neg.bmp");
    EXPECT_FALSE(Exists(m_workDir + "neg-name"));

    // A named folder that is gone (its run was stopped) is not made again:
    // the tool fails rather than leave a folder nobody removes.
    const std::string gone = given + "/run-gone";
    ASSERT_EQ(::setenv("LUMENADE_WORKDIR", gone.c_str(), 1), 0);
    const tooltest::RunResult late = RunTool("negative", {"-fB", "-i", m_input, "-O", outDir});
    ::unsetenv("LUMENADE_WORKDIR");
    EXPECT_EQ(late.code, 1);
    EXPECT_FALSE(Exists(gone));
}

TEST_F(ToolPrograms, RotateTurnsClockwise)
{
    // The results of 90 and 270 are h x w. Map's callbacks get the output size, so ow is h and oh
    // is w.
    const int w = m_image.width, h = m_image.height;
    // Clockwise by 90: the output pixel (x, y) comes from (y, h - 1 - x).
    const Rgb r90 = Map(m_image, h, w, [](int, int y, int, int) { return y; },
                        [](int x, int, int ow, int) { return ow - 1 - x; });
    const Rgb r180 = Map(m_image, w, h, [](int x, int, int ww, int) { return ww - 1 - x; },
                         [](int, int y, int, int hh) { return hh - 1 - y; });
    // Clockwise by 270 is anticlockwise by 90: output (x, y) comes from (w - 1 - y, x).
    const Rgb r270 = Map(m_image, h, w, [](int, int y, int, int oh) { return oh - 1 - y; },
                         [](int x, int, int, int) { return x; });
    EXPECT_EQ(RunFileMode("rotateim", {"-90"}), r90);
    EXPECT_EQ(RunFileMode("rotateim", {"-180"}), r180);
    EXPECT_EQ(RunFileMode("rotateim", {"-270"}), r270);
}

TEST_F(ToolPrograms, GammaAndIdentityLikeSettings)
{
    // A factor of 1 leaves the image as it was; cnvrtim converts only.
    EXPECT_EQ(RunFileMode("gamma", {"-g", "1.000"}), m_image);
    // cnvrtim only reads and writes, and a sharpen factor of 0 changes nothing; sharpen's -F goes
    // after the common part.
    EXPECT_EQ(RunFileMode("cnvrtim", {}), m_image);
    EXPECT_EQ(RunFileMode("sharpen", {}, {"-F", "0.000"}), m_image);
    // Above 1 lightens: 255 (64/255)^(1/2) = 127.75.
    Rgb dark;
    dark.width = 1;
    dark.height = 1;
    dark.pixels = {64, 0, 255};
    // The input is replaced by one dark pixel of 64, 0, 255.
    ASSERT_TRUE(WriteFile(m_input, tooltest::BmpBytes(dark)));
    // A leading blank in the factor is accepted. 0 and 255 are fixed points of the curve, and 64
    // becomes 127.75, rounded to 128.
    const Rgb out = RunFileMode("gamma", {"-g", " 2.000"});
    ASSERT_EQ(out.width, 1);
    EXPECT_EQ(out.pixels, (std::vector<unsigned char>{128, 0, 255}));
}

TEST_F(ToolPrograms, ResizeGivesTheRequestedSizeHeightFirst)
{
    // -P and -G each choose a method; the empty entry adds no switch, so the default method runs.
    for (const char* method : {"-P", "-G", ""}) {
        SCOPED_TRACE(method);
        std::vector<std::string> before;
        if (*method)
            before.push_back(method);
        for (auto size : {std::pair<int, int>{5, 7}, {1, 1}, {2, 3}}) {
            // Cutting back to the method switch alone before each size keeps earlier -S values out
            // of the line.
            before.resize(*method ? 1 : 0);
            before.insert(before.end(), {"-S", std::to_string(size.first), std::to_string(size.second)});
            const Rgb out = RunFileMode("interp", before);
            // -S takes the height first: 5 7 gives 5 rows of 7 pixels.
            EXPECT_EQ(out.height, size.first);
            EXPECT_EQ(out.width, size.second);
        }
    }
    // Pixel replication to twice the size repeats each pixel twice.
    const Rgb big = RunFileMode("interp", {"-P", "-S", "4", "6"});
    // Going from 3 x 2 to 6 x 4 by replication, output (x, y) is input (x / 2, y / 2), so (5, 3)
    // comes from (2, 1).
    ASSERT_EQ(big.width, 6);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_TRUE(std::equal(big.At(x, y), big.At(x, y) + 3, m_image.At(x / 2, y / 2)));
}

struct ToolCase
{
    // The table entry gives the tool's program name and the file it writes its result's name to by
    // default.
    lmtool::ToolName tool;
    std::vector<std::string> before, after;  // own switches around the common part
    const char* nameFile = nullptr;           // output-name file where the switches name it
};

// Lets GoogleTest print a parameter by its tool name in failure messages.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.tool.name; }

// gamma's name file carries its factor, with 1.400 written as gm1.40--name, so it overrides the
// table's name file.
const ToolCase kToolCases[] = {
    {lmtool::kAutolevelsTool, {}, {}},    {lmtool::kBlurTool, {}, {}},
    {lmtool::kConvertTool, {}, {}},       {lmtool::kDespeckleTool, {}, {}},
    {lmtool::kLatinhibTool, {}, {}},      {lmtool::kSobelTool, {}, {}},
    {lmtool::kGammaTool, {"-g", "1.400"}, {}, "gm1.40--name"},
    {lmtool::kHistogramEqTool, {}, {}},   {lmtool::kResizeTool, {"-S", "4", "5"}, {}},
    {lmtool::kNegativeTool, {}, {}},      {lmtool::kReflectTool, {"-H"}, {}},
    {lmtool::kGrayscaleTool, {}, {}},     {lmtool::kRotateTool, {"-270"}, {}},
    {lmtool::kSharpenTool, {}, {"-F", "0.200"}},
};

// Combines the fixture's file set and helpers with one ToolCase per instance.
class EveryTool : public ToolPrograms, public ::testing::WithParamInterface<ToolCase>
{
};

TEST_P(EveryTool, WorksInFileAndDirectoryMode)
{
    const ToolCase& t = GetParam();
    const Rgb file = RunFileMode(t.tool.name, t.before, t.after);
    EXPECT_GT(file.width, 0);
    // The last progress line reads 100% once the file-mode run is done.
    EXPECT_EQ(tooltest::Lines(ReadFile(m_progress)).back(), "100%");

    // Directory mode, as a batch run builds it, into a folder with a blank.
    const std::string outDir = MakeTempDir("batch out");
    // The output folder's name contains a blank, and the progress file is passed again.
    const tooltest::RunResult r = RunTool(
        t.tool.name, Join(Join(t.before, {"-fB", "-i", m_input, "-O", outDir, "-u", m_progress}), t.after));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string written = ReadFile(m_workDir + (t.nameFile ? t.nameFile : t.tool.outputNameFile));
    ASSERT_FALSE(written.empty());
    // rfind at position 0 is a prefix test: the name must start with the output folder.
    EXPECT_EQ(written.rfind(outDir + "/", 0), 0u) << written;
    EXPECT_EQ(written.find('\n'), std::string::npos);
    // Directory mode must produce the same pixels as file mode.
    EXPECT_EQ(tooltest::ParseBmp24(ReadFile(written)), file);
    EXPECT_EQ(tooltest::Lines(ReadFile(m_progress)).back(), "100%");
}

INSTANTIATE_TEST_SUITE_P(Tools, EveryTool, ::testing::ValuesIn(kToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) {
                             return std::string(info.param.tool.name);
                         });

TEST_F(ToolPrograms, EachOutputFormat)
{
    struct Format { const char* flag; const char* magic; const char* ext; bool lossless; };
    // Magic bytes for each format. TIFF's entry is empty because its two byte orders start
    // differently, so it is checked on its own below.
    const Format formats[] = {
        {"-fB", "BM", ".bmp", true},
        {"-fJ", "\xff\xd8\xff", ".jpg", false},
        {"-fT", "", ".tif", true},
        {"-fP", "P6", ".ppm", true},
    };
    const std::string outDir = MakeTempDir("formats");
    for (const Format& f : formats) {
        SCOPED_TRACE(f.flag);
        // File mode.
        const std::string out = m_dir + "/out" + f.ext;
        tooltest::RunResult r = RunTool("cnvrtim", {f.flag, "-i", m_input, "-o", out});
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string bytes = ReadFile(out);
        EXPECT_EQ(bytes.rfind(f.magic, 0), 0u);
        // A little-endian TIFF starts with II*, a big-endian one with MM.
        if (std::string(f.ext) == ".tif") {
            EXPECT_TRUE(bytes.rfind("II*", 0) == 0 || bytes.rfind("MM", 0) == 0);
        }
        const Rgb decoded = tooltest::DecodeWithToolkit(out);
        EXPECT_EQ(decoded.width, m_image.width);
        EXPECT_EQ(decoded.height, m_image.height);
        // JPEG is lossy, so it is compared by size alone.
        if (f.lossless) {
            EXPECT_EQ(decoded, m_image);
        }

        // Directory mode names the file with the format's extension.
        r = RunTool("negative", {f.flag, "-i", m_input, "-O", outDir});
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string written = ReadFile(m_workDir + "neg-name");
        // The last four characters of the name are the format's extension.
        EXPECT_EQ(written.substr(written.size() - 4), f.ext);
        EXPECT_TRUE(Exists(written));
    }
}

TEST_F(ToolPrograms, ReadsEveryInputFormatByContent)
{
    struct Input { const char* name; bool lossless; };
    const Input inputs[] = {{"in.png", true}, {"in.jpg", false}, {"in.tif", true},
                            {"in.ppm", true}, {"in.gif", true},  {"in.bmp", true}};
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.name);
        // Stored without its extension: only the content tells the format.
        const std::string named = m_dir + "/" + in.name;
        ASSERT_TRUE(tooltest::SaveWithToolkit(m_image, named));
        const std::string bare = m_dir + "/input";
        ASSERT_EQ(::rename(named.c_str(), bare.c_str()), 0);
        // Each pass renames onto the same bare name, so one path serves every format.
        const tooltest::RunResult r = RunTool("cnvrtim", {"-fB", "-i", bare, "-o", m_output});
        ASSERT_EQ(r.code, 0) << r.err;
        const Rgb out = tooltest::ParseBmp24(ReadFile(m_output));
        EXPECT_EQ(out.width, 3);
        EXPECT_EQ(out.height, 2);
        // Only PNG, TIFF, PPM and BMP are compared pixel for pixel; JPEG and GIF are compared by
        // size alone.
        if (in.lossless && std::string(in.name) != "in.gif") {
            EXPECT_EQ(out, m_image);
        }
    }
}

TEST_F(ToolPrograms, ProgressRisesToOneHundredAfterTheOutputIsWritten)
{
    RunFileMode("autolevels", {});
    const auto lines = tooltest::Lines(ReadFile(m_progress));
    ASSERT_FALSE(lines.empty());
    int last = -1;
    for (const auto& line : lines) {
        // Each line holds at least one digit and a percent sign.
        ASSERT_GE(line.size(), 2u);
        ASSERT_EQ(line.back(), '%') << line;
        const int v = std::stoi(line.substr(0, line.size() - 1));
        // The values never fall and never go above 100.
        EXPECT_GE(v, last);
        EXPECT_LE(v, 100);
        last = v;
    }
    EXPECT_EQ(lines.back(), "100%");

    // A failed run never reports 100%.
    ASSERT_TRUE(WriteFile(m_progress, ""));
    ASSERT_TRUE(WriteFile(m_input, "not an image"));
    const tooltest::RunResult r = RunTool("negative", FileMode());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(ReadFile(m_progress).find("100%"), std::string::npos);
}

TEST_F(ToolPrograms, GammaNamesItsOutputNameFileFromTheParsedFactor)
{
    // The "%6.3f" text is what the application and the tool share: 1.295 has
    // no exact binary value and prints as 1.29 with two decimals, whatever
    // factor the text was made from.
    struct Case { const char* text; const char* nameFile; };
    // Traced: " 1.400" gives gm1.40, 12.500 gives gm12.50, and 0.001 gives gm0.00.
    const Case cases[] = {{" 1.400", "gm1.40--name"}, {"12.500", "gm12.50--name"},
                          {"1.295", "gm1.29--name"}, {"0.001", "gm0.00--name"}};
    const std::string outDir = MakeTempDir("gamma");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const tooltest::RunResult r = RunTool("gamma", {"-g", c.text, "-fB", "-i", m_input, "-O", outDir});
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string written = ReadFile(m_workDir + c.nameFile);
        // The name file holds a path that exists, which shows that the tool and the name agree.
        EXPECT_TRUE(Exists(written)) << written;
    }
}

TEST_F(ToolPrograms, WrongSwitchesAreUsageErrors)
{
    struct Case { const char* tool; std::vector<std::string> before, after; };
    // The cases are missing, zero, negative or non-numeric factors; no angle, an unsupported angle
    // or two angles; no direction or both; no size, a zero size or two methods; and an unknown
    // switch.
    const Case cases[] = {
        {"gamma", {}, {}},                      {"gamma", {"-g", "0"}, {}},
        {"gamma", {"-g", "-1.000"}, {}},        {"gamma", {"-g", "abc"}, {}},
        {"sharpen", {}, {}},                    {"sharpen", {}, {"-F", "-0.5"}},
        {"rotateim", {}, {}},                   {"rotateim", {"-45"}, {}},
        {"rotateim", {"-90", "-180"}, {}},      {"reflectim", {}, {}},
        {"reflectim", {"-V", "-H"}, {}},        {"interp", {}, {}},
        {"interp", {"-S", "0", "5"}, {}},       {"interp", {"-P", "-G", "-S", "2", "2"}, {}},
        {"negative", {"-x"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const tooltest::RunResult r = RunTool(c.tool, Join(Join(c.before, FileMode()), c.after));
        // A usage error exits with 2 and prints a single stderr line that starts with the tool's
        // name and a colon.
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(tooltest::Lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind(std::string(c.tool) + ": ", 0), 0u) << r.err;
    }
}

TEST_F(ToolPrograms, NeverOverwritesTheInput)
{
    const std::string original = ReadFile(m_input);
    const std::string link = m_dir + "/link.bmp";
    ASSERT_EQ(::symlink(m_input.c_str(), link.c_str()), 0);
    // Three spellings of the input: the path itself, a symbolic link to it, and a path that leaves
    // its folder by .. and enters it again.
    for (const std::string& out : {m_input, link, m_dir + "/../" + m_dir.substr(m_dir.rfind('/') + 1) + "/LMS0001.tmp"}) {
        SCOPED_TRACE(out);
        const tooltest::RunResult r = RunTool("negative", {"-fB", "-i", m_input, "-o", out});
        // Each spelling is refused with exit 1 and a message naming the input, and the input keeps
        // its bytes.
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("input"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(m_input), original);
    }
}

TEST_F(ToolPrograms, OutputErrorsExitOne)
{
    // A folder that does not exist, in both modes; the input stays alone.
    tooltest::RunResult r = RunTool("negative", {"-fB", "-i", m_input, "-o", m_dir + "/none/out.bmp"});
    // In file mode a missing folder fails when writing; in directory mode the message names it as
    // not existing.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    r = RunTool("negative", {"-fB", "-i", m_input, "-O", m_dir + "/none"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
    // An output that cannot replace what is there leaves no temporary file.
    ASSERT_EQ(::mkdir((m_dir + "/sub").c_str(), 0700), 0);
    r = RunTool("negative", {"-fB", "-i", m_input, "-o", m_dir + "/sub"});
    EXPECT_EQ(r.code, 1);
    // A directory in the way of the output fails the run, and the folder then holds only the three
    // files the fixture made, plus sub.
    EXPECT_EQ(tooltest::RunProgram({"/bin/ls", "-A", m_dir}).out,
              "LMD0001.tmp\nLMP0001.tmp\nLMS0001.tmp\nsub\n");
}

TEST_F(ToolPrograms, HostileFileNamesArriveIntactAndHarmNothing)
{
    // A name full of shell syntax: quotes, a backslash, command substitution in both forms, a
    // semicolon and a leading dash.
    const std::string nasty = "-x \"q\" \\ $(touch pwned) `touch pwned2`; echo '.bmp";
    const std::string dir = MakeTempDir("hostile");
    const std::string in = dir + "/" + nasty;
    ASSERT_TRUE(WriteFile(in, tooltest::BmpBytes(m_image)));
    const std::string before = tooltest::RunProgram({"/bin/ls", "-A", dir}).out;

    // File mode.
    const std::string out = dir + "/-out \"$(touch pwned)\".bmp";
    // The progress file's name also carries substitution syntax, and the file is created in the
    // folder.
    tooltest::RunResult r = RunTool("negative", {"-fB", "-i", in, "-o", out, "-u", dir + "/-p $(x)"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(tooltest::ParseBmp24(ReadFile(out)).width, 3);

    // Directory mode beside the input (no -O) and into the same folder.
    r = RunTool("negative", {"-fB", "-i", in});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string written = ReadFile(m_workDir + "neg-name");
    // The name ends in '.bmp after a quote, and only .bmp is replaced, so the result ends in
    // '_neg.bmp.
    EXPECT_EQ(written, dir + "/-x \"q\" \\ $(touch pwned) `touch pwned2`; echo '_neg.bmp");
    EXPECT_TRUE(Exists(written));

    // None of the embedded commands ran, either in the folder or in the working directory.
    EXPECT_FALSE(Exists(dir + "/pwned"));
    EXPECT_FALSE(Exists("pwned"));
    EXPECT_FALSE(Exists("pwned2"));
    EXPECT_EQ(ReadFile(in), tooltest::BmpBytes(m_image));
    // Exactly the input and the three new files.
    EXPECT_EQ(tooltest::Lines(tooltest::RunProgram({"/bin/ls", "-A", dir}).out).size(),
              tooltest::Lines(before).size() + 3);
}
