// Reading images: every format by content, and refusal of truncated,
// malformed and oversized files, in the library and through a tool.
#include "image_probe.h"
#include "memory_budget.h"
#include "tool_error.h"
#include "tool_image.h"
#include "tool_test_support.h"

#include "support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using lumenade_test::MakeTempDir;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;

namespace {

struct Sample
{
    const char* ext;
    lmtool::ImageFormat format;
};

const Sample kSamples[] = {
    {".bmp", lmtool::ImageFormat::Bmp}, {".png", lmtool::ImageFormat::Png},
    {".jpg", lmtool::ImageFormat::Jpeg}, {".tif", lmtool::ImageFormat::Tiff},
    {".ppm", lmtool::ImageFormat::Pnm}, {".gif", lmtool::ImageFormat::Gif},
};

std::string SampleBytes(const Sample& s, int w = 9, int h = 7)
{
    const std::string path = MakeTempDir("sample") + "/image" + s.ext;
    EXPECT_TRUE(tooltest::SaveWithToolkit(tooltest::Pattern(w, h), path));
    return ReadFile(path);
}

bool Decodes(const std::string& bytes, std::string* why = nullptr)
{
    try {
        lmtool::Image img = lmtool::DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                bytes.size(), "sample");
        return !img.IsEmpty();
    } catch (const lmtool::ToolError& e) {
        if (why)
            *why = e.what();
        return false;
    }
}

void Put32Le(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

TEST(ImageReading, EveryFormatIsFoundByContentAndDecoded)
{
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.ext);
        const std::string bytes = SampleBytes(s);
        const auto probe =
            lmtool::ProbeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EXPECT_EQ(probe.format, s.format);
        EXPECT_EQ(probe.error, "");
        EXPECT_EQ(probe.width, 9u);
        EXPECT_EQ(probe.height, 7u);
        lmtool::Image img = lmtool::DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                bytes.size(), "sample");
        EXPECT_EQ(img.Width(), 9);
        EXPECT_EQ(img.Height(), 7);
    }
}

TEST(ImageReading, EveryTruncationIsRefused)
{
    // Each prefix of a whole file is refused with a reason, never decoded
    // into a partly made-up picture. A GIF that lacks only its trailer holds
    // every pixel and is read.
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.ext);
        const std::string bytes = SampleBytes(s);
        ASSERT_TRUE(Decodes(bytes));
        for (size_t n = 0; n < bytes.size(); ++n) {
            if (s.format == lmtool::ImageFormat::Gif && n == bytes.size() - 1)
                continue;
            std::string why;
            EXPECT_FALSE(Decodes(bytes.substr(0, n), &why)) << "prefix of " << n << " bytes";
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(ImageReading, MalformedHeadersAreRefused)
{
    struct Case { const char* what; std::string bytes; };
    std::string bmpDepth = tooltest::BmpBytes(tooltest::Pattern(2, 2));
    bmpDepth[28] = 7;
    std::string bmpHuge = tooltest::BmpBytes(tooltest::Pattern(2, 2));
    Put32Le(bmpHuge, 18, 60000);
    Put32Le(bmpHuge, 22, 60000);
    std::string bmpPalette = tooltest::BmpBytes(tooltest::Pattern(2, 2));
    Put32Le(bmpPalette, 46, 1u << 30);
    std::string bmpZero = tooltest::BmpBytes(tooltest::Pattern(2, 2));
    Put32Le(bmpZero, 18, 0);
    std::string pngHuge = SampleBytes(kSamples[1]);
    // IHDR width and height, big-endian: 100000 x 100000.
    const char big[] = {0, 1, static_cast<char>(0x86), static_cast<char>(0xa0)};
    pngHuge.replace(16, 4, big, 4);
    pngHuge.replace(20, 4, big, 4);
    std::string gifHuge = SampleBytes(kSamples[5]);
    const Case cases[] = {
        {"empty", ""},
        {"text", "this is not an image"},
        {"BMP depth", bmpDepth},
        {"BMP size beyond the data", bmpHuge},
        {"BMP palette", bmpPalette},
        {"BMP width 0", bmpZero},
        {"PNG 100000 x 100000", pngHuge},
        {"JPEG without a frame", std::string("\xff\xd8\xff\xd9", 4)},
        {"JPEG garbage after SOI", std::string("\xff\xd8\xff\x12\x34\x56", 6)},
        {"PNM without size", "P6\n# only a comment\n"},
        {"PNM 16-bit", "P6 1 1 65535\n\x01\x02\x03\x04\x05\x06"},
        {"PNM bitmap", "P4 8 1\n\x55"},
        {"TIFF header only", std::string("II*\0\x08\0\0\0", 8)},
        {"GIF header only", "GIF89a"},
        {"GIF without an image", std::string("GIF89a\x01\0\x01\0\0\0\0\x21\xf9\x04\0\0\0\0\0\x3b", 23)},
        // Made the toolkit's PNM reader divide by zero.
        {"PNM header run into its samples",
         std::string("P55\n6 222\x01\0\0\0\0\0\0\x03 \n6 222\x01\0\0\0\0\0\0\x03 P2222", 38)},
        {"PNM plain samples missing", "P3 2 1 255\n1 2 3 4 5"},
        {"PNM plain sample not a number", "P2 2 1 255\n1 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(Decodes(c.bytes, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
    std::string why;
    Decodes(pngHuge, &why);
    EXPECT_NE(why.find("too large"), std::string::npos) << why;
}

TEST(ImageReading, PnmSamplesAreScaledToTheirRange)
{
    struct Case { const char* what; std::string bytes; std::vector<unsigned char> rgb; };
    const Case cases[] = {
        {"plain colour, range 15", "P3\n# comment\n2 1\n15\n15 0 0   0 15 7\n", {255, 0, 0, 0, 255, 119}},
        {"plain grey", "P2 2 1 255 7 200", {7, 7, 7, 200, 200, 200}},
        {"raw grey", std::string("P5 2 1 255\n\x10\x20", 13), {16, 16, 16, 32, 32, 32}},
        {"raw colour, range 1", std::string("P6 1 1 1\n\x01\x00\x01", 12), {255, 0, 255}},
        {"raw above its range", std::string("P5 1 1 100\n\xff", 12), {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lmtool::Image img = lmtool::DecodeImage(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                                c.bytes.size(), "sample");
        ASSERT_EQ(size_t(img.Width()) * img.Height() * 3, c.rgb.size());
        EXPECT_EQ(std::vector<unsigned char>(img.Data(), img.Data() + c.rgb.size()), c.rgb);
    }
}

TEST(ImageReading, MemoryIsCheckedBeforeAllocating)
{
    const uint64_t mb = 1 << 20;
    EXPECT_TRUE(lmtool::FitsInMemory(100 * mb, 1024 * mb));
    EXPECT_FALSE(lmtool::FitsInMemory(1000 * mb, 1024 * mb));
    EXPECT_FALSE(lmtool::FitsInMemory(1, 32 * mb));
    EXPECT_GT(lmtool::AvailableMemory(), 0u);
    // Far more than any machine has: refused with a message, nothing made.
    try {
        lmtool::RequireMemory(uint64_t(1) << 62, "the test");
        FAIL() << "accepted";
    } catch (const lmtool::ToolError& e) {
        EXPECT_EQ(e.ExitCode(), 1);
        EXPECT_NE(std::string(e.what()).find("not enough memory"), std::string::npos);
    }
    EXPECT_THROW(lmtool::Image(1 << 20, 1 << 20), lmtool::ToolError);
    EXPECT_THROW(lmtool::Image(0, 5), lmtool::ToolError);
}

TEST(ImageReading, ToolsRefuseBadInputsWithExitOneAndOneLine)
{
    tooltest::UsePrivateRetinexHome();
    const std::string dir = MakeTempDir("bad");
    std::vector<std::pair<std::string, std::string>> inputs;  // name, bytes
    for (const Sample& s : kSamples) {
        const std::string bytes = SampleBytes(s);
        inputs.emplace_back(std::string("half") + s.ext, bytes.substr(0, bytes.size() / 2));
        inputs.emplace_back(std::string("header") + s.ext, bytes.substr(0, 12));
    }
    inputs.emplace_back("garbage", "GIF89a\x01\x02garbage garbage");
    inputs.emplace_back("empty", "");
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.first);
        const std::string path = dir + "/" + in.first;
        ASSERT_TRUE(WriteFile(path, in.second));
        const tooltest::RunResult r =
            tooltest::RunTool("negative", {"-fB", "-i", path, "-o", dir + "/out.bmp"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(tooltest::Lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("negative: cannot read '" + path + "': ", 0), 0u) << r.err;
    }

    // Not a file at all, or not there: refused without waiting on it.
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir, fifo, dir + "/missing"}) {
        SCOPED_TRACE(path);
        const tooltest::RunResult r =
            tooltest::RunTool("negative", {"-fB", "-i", path, "-o", dir + "/out.bmp"});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
    }
    struct stat st;
    EXPECT_NE(::stat((dir + "/out.bmp").c_str(), &st), 0);
}
