// Reading images: every format by content, and refusal of truncated,
// malformed and oversized files, in the library and through a tool.
#include "imaging/image_probe.h"
#include "imaging/memory_budget.h"
#include "imaging/tool_error.h"
#include "tool_image.h"
#include "tool_test_support.h"

#include "support/test_env.h"

#include "imaging/image_reader.h"
#include "imaging/orientation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/imaggif.h>
#include <wx/mstream.h>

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
        {"PNM bitmap short of a row", "P4 9 1\n\x55"},
        {"XPM larger than its file",
         "/* XPM */\nstatic char *x[] = {\n\"100000 100000 1 1\",\n\"a c #ff0000\",\n};\n"},
        {"PNM of 20000 x 20000 pixels in 21 bytes", "P6\n20000 20000\n255\nab"},
        {"PNM range 0", std::string("P6\n2 2\n0\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 21)},
        {"PNM plain without a range", "P2\n6 5\n\n"},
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
        // Bitmaps: 1 is black; raw rows are padded to whole bytes.
        {"raw bitmap", std::string("P4 3 2\n\xa0\x5f", 9),
         {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255}},
        {"plain bitmap, digits run together", "P1 3 1\n# c\n0 11", {255, 255, 255, 0, 0, 0, 0, 0, 0}},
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

namespace {

lmtool::ReadResult ReadAccepting(const std::string& bytes, wxImage& image)
{
    lmtool::ReadOptions options;
    options.acceptDamaged = true;
    return lmtool::ReadImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                 image, options);
}

std::vector<unsigned char> Pixels(const wxImage& image)
{
    return std::vector<unsigned char>(
        image.GetData(), image.GetData() + size_t(image.GetWidth()) * image.GetHeight() * 3);
}

// A GIF of the given size with a 4-colour table (red, green, blue, white),
// an optional graphic control block and the given image flags, whose
// compressed data (minimum code size 2) is "lzw" in one sub-block.
std::string Gif(int w, int h, unsigned imageFlags, const std::string& lzw, int transparent = -1)
{
    std::string g = "GIF89a";
    g += {char(w), 0, char(h), 0, char(0x81), 0, 0};
    g += std::string("\xff\0\0\0\xff\0\0\0\xff\xff\xff\xff", 12);
    if (transparent >= 0)
        g += std::string("\x21\xf9\x04\x01\0\0", 6) + char(transparent) + '\0';
    g += {0x2c, 0, 0, 0, 0, char(w), 0, char(h), 0, char(imageFlags)};
    g += '\x02';
    g += char(lzw.size()) + lzw + '\0';
    g += ';';
    return g;
}

// Codes clear, 0, 1, 2, 3, end: the indices 0 to 3 in order.
const std::string kLzw0123("\x44\x34\x05", 3);

}  // namespace

TEST(ImageReading, DamagedFilesAreRefusedUnlessAskedAndThenShowWhatTheyHold)
{
    const std::string jpeg = SampleBytes(kSamples[2], 64, 48);
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string damage;
        std::vector<unsigned char> start;  // the first pixels, read from the file
    };
    const Case cases[] = {
        {"JPEG cut inside its scan", jpeg.substr(0, jpeg.size() * 2 / 3), "truncated JPEG data", {}},
        {"raw PPM with one row of two", std::string("P6 2 2 255\n\x01\x02\x03\x04\x05\x06\x07", 18),
         "truncated PNM data", {1, 2, 3, 4, 5, 6, 128, 128, 128}},
        {"plain PGM with one row of two", "P2 2 2 255\n1 2 3", "truncated PNM data",
         {1, 1, 1, 2, 2, 2, 128, 128, 128}},
        {"GIF whose compressed data ends early", Gif(2, 2, 0, "\x44"), "truncated GIF data",
         {255, 0, 0, 128, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(Decodes(c.bytes, &why));
        EXPECT_NE(why.find(c.damage), std::string::npos) << why;

        wxImage image;
        const lmtool::ReadResult r = ReadAccepting(c.bytes, image);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.damage, c.damage);
        ASSERT_TRUE(image.IsOk());
        const std::vector<unsigned char> pixels = Pixels(image);
        ASSERT_GE(pixels.size(), c.start.size());
        EXPECT_EQ(std::vector<unsigned char>(pixels.begin(), pixels.begin() + c.start.size()), c.start);
    }
    // The JPEG keeps its size; its missing part is grey.
    wxImage image;
    ASSERT_TRUE(ReadAccepting(jpeg.substr(0, jpeg.size() * 2 / 3), image).ok);
    EXPECT_EQ(image.GetWidth(), 64);
    EXPECT_EQ(image.GetHeight(), 48);
    EXPECT_NEAR(image.GetRed(63, 47), 128, 2);

    // Sound files carry no damage.
    wxImage sound;
    const lmtool::ReadResult r = ReadAccepting(jpeg, sound);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.damage, "");
}

TEST(ImageReading, GifIsDecodedAsTheToolkitDecodesSoundFiles)
{
    // Sizes with short and long compressed data (the long ones fill the
    // code table and clear it).
    for (const auto& size : {std::pair<int, int>{9, 7}, {300, 200}}) {
        SCOPED_TRACE(size.first);
        const std::string bytes = SampleBytes(kSamples[5], size.first, size.second);
        wxImage ours, theirs;
        ASSERT_TRUE(ReadAccepting(bytes, ours).ok);
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        wxGIFHandler toolkit;
        ASSERT_TRUE(toolkit.LoadFile(&theirs, stream, false, 0));
        EXPECT_EQ(Pixels(ours), Pixels(theirs));
    }

    // Colour table, interlaced row order and the transparent colour.
    struct Case
    {
        const char* what;
        std::string bytes;
        int w, h;
        std::vector<unsigned char> rgb;
    };
    const unsigned char R[] = {255, 0, 0}, G[] = {0, 255, 0}, B[] = {0, 0, 255}, W[] = {255, 255, 255};
    auto rgb = [](std::initializer_list<const unsigned char*> px) {
        std::vector<unsigned char> v;
        for (const unsigned char* p : px)
            v.insert(v.end(), p, p + 3);
        return v;
    };
    const Case cases[] = {
        {"in order", Gif(2, 2, 0, kLzw0123), 2, 2, rgb({R, G, B, W})},
        {"interlaced: rows 0, 2, 1, 3", Gif(1, 4, 0x40, kLzw0123), 1, 4, rgb({R, B, G, W})},
        {"colour 0 transparent", Gif(2, 2, 0, kLzw0123, 0), 2, 2, rgb({W, G, B, W})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxImage image;
        const lmtool::ReadResult r = ReadAccepting(c.bytes, image);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.damage, "");
        EXPECT_EQ(image.GetWidth(), c.w);
        EXPECT_EQ(image.GetHeight(), c.h);
        EXPECT_EQ(Pixels(image), c.rgb);
    }
}

namespace {

// A BMP with a palette of "colours" shades (colour i is grey 16 * i) and the
// given pixel data: its depth, compression and info header size (40, or 124
// for the latest kind, whose palette lies further on) as asked. A negative
// height makes the rows run top down.
std::string PaletteBmp(int w, int h, int bpp, int compression, const std::string& pixels,
                       int colours = 16, uint32_t headerSize = 40)
{
    std::string b(14 + headerSize, '\0');
    b[0] = 'B';
    b[1] = 'M';
    const uint32_t offset = 14 + headerSize + colours * 4;
    Put32Le(b, 2, uint32_t(offset + pixels.size()));
    Put32Le(b, 10, offset);
    Put32Le(b, 14, headerSize);
    Put32Le(b, 18, uint32_t(w));
    Put32Le(b, 22, uint32_t(h));
    b[26] = 1;
    b[28] = char(bpp);
    Put32Le(b, 30, uint32_t(compression));
    Put32Le(b, 46, uint32_t(colours));
    for (int i = 0; i < colours; ++i)
        b += {char(16 * i), char(16 * i), char(16 * i), 0};
    return b + pixels;
}

// An RLE BMP of the given size and depth (8 or 4) whose palette is 16
// shades, with the given runs.
std::string RleBmp(int w, int h, int bpp, const std::string& runs)
{
    return PaletteBmp(w, h, bpp, bpp == 8 ? 1 : 2, runs);
}

std::vector<unsigned char> Greys(std::initializer_list<int> indices)
{
    std::vector<unsigned char> v;
    for (int i : indices)
        v.insert(v.end(), 3, static_cast<unsigned char>(16 * i));
    return v;
}

// A made-up BMP and the pixels it must decode to.
struct BmpCase
{
    const char* what;
    std::string bytes;
    std::vector<unsigned char> rgb;  // rows top to bottom
};

void ExpectPixels(const std::vector<BmpCase>& cases)
{
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.what);
        wxImage image;
        const lmtool::ReadResult r = ReadAccepting(c.bytes, image);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(Pixels(image), c.rgb);
    }
}

}  // namespace

TEST(ImageReading, RleBmpRunsStayInsideThePicture)
{
    const std::vector<BmpCase> cases = {
        // Bottom row: a run of 2 colour 1, absolute 3 4 6 (padded); top row
        // after an end of line: delta right 1, run of 1 colour 5; end.
        {"sound RLE8",
         RleBmp(5, 2, 8, std::string("\x02\x01\x00\x03\x03\x04\x06\x00\x00\x00\x00\x02\x01\x00"
                                     "\x01\x05\x00\x01", 18)),
         Greys({0, 5, 0, 0, 0, 1, 1, 3, 4, 6})},
        {"sound RLE4: a run alternates its two colours",
         RleBmp(4, 1, 4, std::string("\x03\x12\x00\x01", 4)), Greys({1, 2, 1, 0})},
        // Runs, absolute runs and deltas that reach past the right edge and
        // the top row are cut at the edge.
        {"RLE8 run past the edge", RleBmp(2, 1, 8, std::string("\xff\x03\x00\x01", 4)), Greys({3, 3})},
        {"RLE8 absolute run past the edge",
         RleBmp(2, 1, 8, std::string("\x00\x05\x01\x02\x03\x04\x05\x00\x00\x01", 10)), Greys({1, 2})},
        {"RLE8 delta past the top",
         RleBmp(2, 2, 8, std::string("\x00\x02\xff\xff\x01\x07\x00\x00\x00\x00\x00\x00\x01\x09\x00\x01", 16)),
         Greys({0, 0, 0, 0})},
        {"RLE4 absolute run past the edge", RleBmp(3, 1, 4, std::string("\x00\x07\x12\x34\x56\x70\x00\x01", 8)),
         Greys({1, 2, 3})},
    };
    ExpectPixels(cases);
    // A sound file reads as the toolkit reads it.
    wxImage ours, theirs;
    ASSERT_TRUE(ReadAccepting(cases[0].bytes, ours).ok);
    wxMemoryInputStream stream(cases[0].bytes.data(), cases[0].bytes.size());
    wxBMPHandler toolkit;
    ASSERT_TRUE(toolkit.LoadFile(&theirs, stream, false, 0));
    EXPECT_EQ(Pixels(ours), Pixels(theirs));
}

// Uncompressed palette BMPs: each depth's packing, both row orders, the
// palette where the header's size puts it, and indexes the palette does not
// hold, which are black (the toolkit's decoder read them from beyond the
// end of its palette: heap memory went into the picture).
TEST(ImageReading, PaletteBmpIndexesStayInsideThePalette)
{
    ExpectPixels({
        // Rows are padded to 4 bytes and run bottom up.
        {"8-bit", PaletteBmp(3, 2, 8, 0, std::string("\x01\x02\x03\0\x04\x05\x06\0", 8)),
         Greys({4, 5, 6, 1, 2, 3})},
        {"8-bit top down", PaletteBmp(3, -2, 8, 0, std::string("\x01\x02\x03\0\x04\x05\x06\0", 8)),
         Greys({1, 2, 3, 4, 5, 6})},
        {"4-bit: high nibble first", PaletteBmp(3, 1, 4, 0, std::string("\x12\x30\0\0", 4)),
         Greys({1, 2, 3})},
        {"1-bit: high bit first", PaletteBmp(10, 1, 1, 0, std::string("\xa0\x40\0\0", 4), 2),
         Greys({1, 0, 1, 0, 0, 0, 0, 0, 0, 1})},
        {"palette after a 124-byte header",
         PaletteBmp(2, 1, 8, 0, std::string("\x07\x09\0\0", 4), 16, 124), Greys({7, 9})},
        {"8-bit indexes beyond a palette of 2",
         PaletteBmp(4, 1, 8, 0, std::string("\x01\x02\xc8\xff", 4), 2), Greys({1, 0, 0, 0})},
        {"4-bit indexes beyond a palette of 3",
         PaletteBmp(4, 1, 4, 0, std::string("\x24\xf1\0\0", 4), 3), Greys({2, 0, 0, 1})},
        {"1-bit index beyond a palette of 1", PaletteBmp(2, 1, 1, 0, std::string("\x40\0\0\0", 4), 1),
         Greys({0, 0})},
    });

    // Sound files of every depth read as the toolkit reads them.
    const std::string sound[] = {
        PaletteBmp(3, 2, 8, 0, std::string("\x01\x02\x03\0\x04\x05\x06\0", 8)),
        PaletteBmp(3, -2, 4, 0, std::string("\x12\x30\0\0\x45\x60\0\0", 8)),
        PaletteBmp(10, 1, 1, 0, std::string("\xa0\x40\0\0", 4), 2),
    };
    for (const std::string& bytes : sound) {
        wxImage ours, theirs;
        ASSERT_TRUE(ReadAccepting(bytes, ours).ok);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxBMPHandler toolkit;
        ASSERT_TRUE(toolkit.LoadFile(&theirs, in, false, 0));
        EXPECT_EQ(Pixels(ours), Pixels(theirs));
    }
}

// Files the fuzzers found crashing a decoder or breaking a promise of the
// reader: each is read to its probed size or refused with a one-line reason,
// by the tools and with damaged files accepted alike.
TEST(ImageReading, FuzzFoundFilesAreReadOrRefusedSafely)
{
    const std::vector<std::string> files = lumenade_test::FilesIn(lumenade_test::DataDir() + "/fuzz");
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::string bytes = ReadFile(path);
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const lmtool::ImageProbe probe = lmtool::ProbeImage(data, bytes.size());
        wxImage image;
        const lmtool::ReadResult r = ReadAccepting(bytes, image);
        EXPECT_EQ(r.ok, image.IsOk());
        EXPECT_EQ(r.ok, r.error.empty()) << r.error;
        // The probed size, its sides swapped for a picture stored on its side.
        const bool swapped = lmimage::OrientationSwapsSides(r.orientation);
        const uint64_t width = swapped ? probe.height : probe.width;
        const uint64_t height = swapped ? probe.width : probe.height;
        if (r.ok) {
            EXPECT_EQ(uint64_t(image.GetWidth()), width);
        }
        std::string why;
        if (Decodes(bytes, &why)) {
            lmtool::Image decoded = lmtool::DecodeImage(data, bytes.size(), "fuzz");
            EXPECT_EQ(uint64_t(decoded.Width()), width);
            EXPECT_EQ(uint64_t(decoded.Height()), height);
        } else {
            EXPECT_FALSE(why.empty());
            EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        }
    }
}
