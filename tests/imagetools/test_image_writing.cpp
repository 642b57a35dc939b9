// Writing pictures: JPEG at full quality with full-resolution colour, TIFF
// output in a compression that fits colour whatever the input's, and the
// printing resolution kept through the tools' exchange files and outputs.
#include "tool_test_support.h"

#include "imaging/bmp_codec.h"
#include "imaging/image_resolution.h"
#include "imaging/large_pages.h"
#include "imaging/jpeg_writer.h"
#include "tool_image.h"

#include "support/test_env.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <utility>
#include <vector>
#include <wx/image.h>
#include <wx/imagtiff.h>
#include <wx/mstream.h>

using lumenade_test::MakeTempDir;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;
using tooltest::RunTool;

namespace {

// The sampling factors (h << 4 | v) of each component in a JPEG's frame
// header; empty when there is none.
std::vector<int> SamplingFactors(const std::string& jpeg)
{
    for (size_t i = 2; i + 4 < jpeg.size();) {
        if (static_cast<unsigned char>(jpeg[i]) != 0xff)
            return {};
        const unsigned char marker = static_cast<unsigned char>(jpeg[i + 1]);
        const size_t length = (static_cast<unsigned char>(jpeg[i + 2]) << 8) |
                              static_cast<unsigned char>(jpeg[i + 3]);
        if (marker >= 0xc0 && marker <= 0xc2) {
            std::vector<int> factors;
            const size_t count = static_cast<unsigned char>(jpeg[i + 9]);
            for (size_t c = 0; c < count && i + 11 + 3 * c < jpeg.size(); ++c)
                factors.push_back(static_cast<unsigned char>(jpeg[i + 11 + 3 * c]));
            return factors;
        }
        i += 2 + length;
    }
    return {};
}

double Psnr(const wxImage& a, const wxImage& b)
{
    const size_t n = size_t(a.GetWidth()) * a.GetHeight() * 3;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = double(a.GetData()[i]) - b.GetData()[i];
        sum += d * d;
    }
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

wxImage Photo()
{
    lmtool::InitImageHandlers();
    wxImage photo(wxString::FromUTF8(lumenade_test::DataDir() + "/photo_small.jpg"), wxBITMAP_TYPE_JPEG);
    EXPECT_TRUE(photo.IsOk());
    return photo;
}

void SetDpi(wxImage& image, int x, int y)
{
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONX, x);
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONY, y);
}

std::pair<int, int> Dpi(const wxImage& image)
{
    int x = 0, y = 0;
    lmimage::ResolutionDotsPerInch(image, x, y);
    return {x, y};
}

// A width x height TIFF in a compression the TIFF library cannot write 8-bit
// colour with: bilevel fax (Group 3 or 4), 2-bit grey NeXT (written as
// literal rows, as the library only decodes it) or LogL luminance (SGILog).
// The picture is a pattern of light and dark stripes.
bool WriteSpecialTiff(const std::string& path, uint16_t compression, int width, int height)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    const bool sgilog = compression == COMPRESSION_SGILOG, next = compression == COMPRESSION_NEXT;
    const int bits = sgilog ? 32 : next ? 2 : 1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 sgilog ? PHOTOMETRIC_LOGL : next ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
    bool ok = TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) == 1;
    if (sgilog) {
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
    }
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
    std::string strip;
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool light = (x / 2 + y) % 2 == 0;
            if (sgilog) {
                const float luminance = light ? 0.8f : 0.05f;
                std::memcpy(&row[size_t(x) * 4], &luminance, 4);
            } else if (next) {
                const unsigned shift = 6 - 2 * (x % 4);
                row[x / 4] = static_cast<unsigned char>((row[x / 4] & ~(3u << shift)) | (light ? 3u : 0u) << shift);
            } else {
                const unsigned bit = 0x80u >> (x % 8);
                row[x / 8] = static_cast<unsigned char>(light ? row[x / 8] & ~bit : row[x / 8] | bit);
            }
        }
        if (next)
            strip += '\0' + std::string(row.begin(), row.end());  // a literal row
        else
            ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    if (ok && next)
        ok = TIFFWriteRawStrip(tif, 0, strip.data(), tmsize_t(strip.size())) == tmsize_t(strip.size());
    TIFFClose(tif);
    return ok;
}

// The compression and samples a pixel of a TIFF file; 0 when it cannot be
// read.
std::pair<int, int> TiffLayout(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return {0, 0};
    uint16_t compression = 0, samples = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFClose(tif);
    return {compression, samples};
}

}  // namespace

TEST(JpegWriting, FullResolutionColourAtHighQuality)
{
    wxImage photo = Photo();
    ASSERT_TRUE(photo.IsOk());
    wxMemoryOutputStream out;
    ASSERT_TRUE(photo.SaveFile(out, wxBITMAP_TYPE_JPEG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    EXPECT_EQ(SamplingFactors(bytes), (std::vector<int>{0x11, 0x11, 0x11}));

    // Saving a photograph again loses next to nothing: the toolkit's own
    // writer, at its default quality, gives about 34 dB here.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage again(in, wxBITMAP_TYPE_JPEG);
    ASSERT_TRUE(again.IsOk());
    EXPECT_GT(Psnr(photo, again), 40.0);

    // An explicit quality option is still honoured.
    photo.SetOption(wxIMAGE_OPTION_QUALITY, 30);
    wxMemoryOutputStream low;
    ASSERT_TRUE(photo.SaveFile(low, wxBITMAP_TYPE_JPEG));
    EXPECT_LT(low.GetSize(), bytes.size() / 2);
}

TEST(JpegWriting, AWriteErrorIsReportedNotHidden)
{
    wxImage photo = Photo();
    // A disk that is full from the first byte.
    struct FullDisk : wxOutputStream
    {
        size_t OnSysWrite(const void*, size_t) override
        {
            m_lasterror = wxSTREAM_WRITE_ERROR;
            return 0;
        }
    } full;
    std::string error;
    EXPECT_FALSE(lmimage::WriteJpeg(photo, full, lmimage::kJpegQuality, &error));
    EXPECT_FALSE(error.empty());
}

namespace {

// A plain BMP's bytes through DecodePlainBmp, or through
// DecodePlainBmpInPlace in a buffer of their own that the image takes.
bool DecodeBmp(const std::string& bytes, bool inPlace, wxImage& image)
{
    if (!inPlace)
        return lmtool::DecodePlainBmp(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image);
    unsigned char* data = static_cast<unsigned char*>(lmtool::AllocateLarge(bytes.size()));
    if (!data)
        return false;
    std::memcpy(data, bytes.data(), bytes.size());
    const bool ok = lmtool::DecodePlainBmpInPlace(data, bytes.size(), image);
    EXPECT_EQ(ok, data == nullptr) << "the image takes the bytes when, and only when, it is decoded";
    std::free(data);
    return ok;
}

}  // namespace

TEST(ImageResolution, SurvivesEveryWriterAndTheExchangeBmp)
{
    wxImage photo = Photo();
    SetDpi(photo, 300, 240);
    for (const wxBitmapType type : {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_PNG}) {
        SCOPED_TRACE(type);
        wxMemoryOutputStream out;
        ASSERT_TRUE(photo.SaveFile(out, type));
        wxMemoryInputStream in(out);
        wxImage back(in, type);
        EXPECT_EQ(Dpi(back), std::make_pair(300, 240));
    }

    // The tools' own BMP writer and reader: the resolution goes through, and
    // a picture without one gets none (not a made-up 72 dpi).
    const std::string dir = MakeTempDir("bmp");
    for (const bool withDpi : {true, false}) {
        wxImage image = photo.Copy();
        if (!withDpi)
            image = wxImage(image.GetWidth(), image.GetHeight(), image.GetData(), true).Copy();
        const std::string path = dir + (withDpi ? "/dpi.bmp" : "/none.bmp");
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_TRUE(lmtool::EncodeBmp24(image, f));
        std::fclose(f);
        const std::string bytes = ReadFile(path);
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(inPlace ? "in place" : "copied");
            wxImage back;
            ASSERT_TRUE(DecodeBmp(bytes, inPlace, back));
            EXPECT_EQ(Dpi(back), withDpi ? std::make_pair(300, 240) : std::make_pair(0, 0));
        }
    }
}

// The exchange BMP against a file built byte by byte here: every row
// padding (widths 1 to 21 also cover every tail of the writer's five-pixel
// steps), pictures that end inside a block of rows and rows longer than a
// block. Read back, bottom-up as written and top-down, and with bytes
// between the header and the pixels, each gives the picture again, copied
// out of the file's bytes or decoded within them (odd and even heights: a
// middle row that pairs with itself).
TEST(ExchangeBmp, EveryPaddingAndBlockEdgeSurvivesTheRoundTrip)
{
    std::vector<std::pair<int, int>> sizes;
    for (int w = 1; w <= 21; ++w)
        sizes.emplace_back(w, 3 + w % 2);
    sizes.emplace_back(4, 1);
    sizes.emplace_back(1, 9);
    sizes.emplace_back(1501, 1000);  // several blocks and threads, one byte of padding
    sizes.emplace_back(350001, 2);
    const std::string dir = MakeTempDir("exchange");
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        wxImage image(w, h, false);
        unsigned char* rgb = image.GetData();
        for (size_t i = 0; i < size_t(w) * h * 3; ++i)
            rgb[i] = static_cast<unsigned char>(i * 7 + i / 3 * 13 + (i % 3) * 101);

        const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
        std::string expected(stride * h, '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = rgb + (size_t(y) * w + x) * 3;
                char* q = &expected[size_t(h - 1 - y) * stride + size_t(x) * 3];
                q[0] = static_cast<char>(p[2]);
                q[1] = static_cast<char>(p[1]);
                q[2] = static_cast<char>(p[0]);
            }

        const std::string path = dir + "/exchange.bmp";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_TRUE(lmtool::EncodeBmp24(image, f));
        ASSERT_EQ(std::fclose(f), 0);
        const std::string bytes = ReadFile(path);
        ASSERT_EQ(bytes.size(), 54 + expected.size());
        ASSERT_TRUE(bytes.compare(54, std::string::npos, expected) == 0);

        std::string topDown = bytes.substr(0, 54);
        for (int y = h - 1; y >= 0; --y)
            topDown += bytes.substr(54 + size_t(y) * stride, stride);
        const uint32_t negative = uint32_t(-int64_t(h));
        for (int i = 0; i < 4; ++i)
            topDown[22 + i] = static_cast<char>((negative >> (8 * i)) & 0xff);
        // The pixels 7 bytes further on, after bytes of something else.
        auto gapped = [](std::string file) {
            file.insert(54, "\x11\x22\x33\x44\x55\x66\x77");
            file[10] = 54 + 7;
            return file;
        };
        const std::pair<const char*, std::string> files[] = {
            {"bottom-up", bytes}, {"top-down", topDown}, {"bottom-up after a gap", gapped(bytes)},
            {"top-down after a gap", gapped(topDown)}};
        for (const auto& [name, file] : files)
            for (const bool inPlace : {false, true}) {
                SCOPED_TRACE(testing::Message() << name << (inPlace ? ", in place" : ", copied"));
                wxImage back;
                ASSERT_TRUE(DecodeBmp(file, inPlace, back));
                ASSERT_EQ(back.GetWidth(), w);
                ASSERT_EQ(back.GetHeight(), h);
                ASSERT_EQ(std::memcmp(back.GetData(), rgb, size_t(w) * h * 3), 0);
            }
    }
}

// Decoding within the file's bytes refuses what DecodePlainBmp refuses, and
// then leaves the bytes as they were, for the other decoders to read.
TEST(ExchangeBmp, DecodingInPlaceLeavesOtherFilesAlone)
{
    wxImage image(6, 5, false);
    for (int i = 0; i < 6 * 5 * 3; ++i)
        image.GetData()[i] = static_cast<unsigned char>(i * 11);
    const std::string dir = MakeTempDir("inplace");
    const std::string path = dir + "/plain.bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_TRUE(lmtool::EncodeBmp24(image, f));
    ASSERT_EQ(std::fclose(f), 0);
    const std::string plain = ReadFile(path);
    std::string eightBit = plain, compressed = plain, wide = plain;
    eightBit[28] = 8;
    compressed[30] = 1;
    wide[18] = 7;  // a row more than the file holds
    const std::pair<const char*, std::string> cases[] = {
        {"one byte short", plain.substr(0, plain.size() - 1)},
        {"8-bit", eightBit},
        {"compressed", compressed},
        {"rows longer than the file's", wide},
        {"header only", plain.substr(0, 54)}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        unsigned char* data = static_cast<unsigned char*>(lmtool::AllocateLarge(bytes.size()));
        ASSERT_TRUE(data);
        std::memcpy(data, bytes.data(), bytes.size());
        unsigned char* const given = data;
        wxImage back;
        EXPECT_FALSE(lmtool::DecodePlainBmpInPlace(data, bytes.size(), back));
        ASSERT_EQ(data, given);
        EXPECT_EQ(std::memcmp(data, bytes.data(), bytes.size()), 0);
        EXPECT_FALSE(back.IsOk());
        std::free(data);
    }
}

TEST(ImageResolution, ToolOutputsKeepTheInputsResolution)
{
    tooltest::UsePrivateRetinexHome();
    const std::string dir = MakeTempDir("dpi");
    wxImage photo = Photo();
    SetDpi(photo, 300, 300);
    const std::string input = dir + "/in.jpg";
    ASSERT_TRUE(photo.SaveFile(wxString::FromUTF8(input), wxBITMAP_TYPE_JPEG));

    struct Case { const char* tool; const char* format; const char* ext; wxBitmapType type; };
    const Case cases[] = {
        {"negative", "-fJ", ".jpg", wxBITMAP_TYPE_JPEG},
        {"retinexp", "-fT", ".tif", wxBITMAP_TYPE_TIFF},
        {"rotateim", "-fB", ".bmp", wxBITMAP_TYPE_BMP},
        {"interp", "-fJ", ".jpg", wxBITMAP_TYPE_JPEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const std::string output = dir + "/" + c.tool + c.ext;
        std::vector<std::string> args = {c.format, "-i", input, "-o", output};
        if (std::string(c.tool) == "rotateim")
            args.insert(args.begin(), "-90");
        if (std::string(c.tool) == "interp")
            args.insert(args.begin(), {"-S", "20", "30"});
        const tooltest::RunResult r = RunTool(c.tool, args);
        ASSERT_EQ(r.code, 0) << r.err;
        wxImage back(wxString::FromUTF8(output), c.type);
        ASSERT_TRUE(back.IsOk());
        EXPECT_EQ(Dpi(back), std::make_pair(300, 300));
    }
}

// Every tool that keeps the picture it read writes its TIFF output as 8-bit
// colour in a compression that fits it, never in the input's fax, NeXT or
// SGILog compression, which cannot hold colour ("Bits/sample must be 1 for
// Group 3/4 encoding/decoding"). The input's compression goes on where it
// fits.
TEST(TiffWriting, ToolOutputOfSpecialTiffInputsIsColourInAFittingCompression)
{
    tooltest::UsePrivateRetinexHome();
    lmtool::InitImageHandlers();
    const std::string dir = MakeTempDir("tiff");
    struct Tool { const char* name; std::vector<std::string> before, after; };
    const Tool tools[] = {
        {"autolevels", {}, {}}, {"gamma", {"-g", "1.400"}, {}}, {"chisteq", {}, {}},
        {"negative", {}, {}},   {"rgb2gs", {}, {}},             {"sharpen", {}, {"-F", "0.200"}},
        {"retinexp", {}, {}},   {"servo", {}, {}},              {"cnvrtim", {}, {}},
    };
    struct Input { const char* name; uint16_t compression; };
    const Input inputs[] = {{"group3", COMPRESSION_CCITTFAX3}, {"group4", COMPRESSION_CCITTFAX4},
                            {"next", COMPRESSION_NEXT}, {"sgilog", COMPRESSION_SGILOG}};
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.name);
        const std::string input = dir + "/" + in.name + ".tif";
        ASSERT_TRUE(WriteSpecialTiff(input, in.compression, 12, 6));
        const tooltest::Rgb source = tooltest::DecodeWithToolkit(input);
        ASSERT_EQ(source.width, 12);
        for (const Tool& t : tools) {
            SCOPED_TRACE(t.name);
            const std::string output = dir + "/" + in.name + "-" + t.name + ".tif";
            std::vector<std::string> args = t.before;
            for (const std::string& a : {std::string("-fT"), std::string("-i"), input, std::string("-o"), output})
                args.push_back(a);
            args.insert(args.end(), t.after.begin(), t.after.end());
            const tooltest::RunResult r = RunTool(t.name, args);
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(TiffLayout(output), std::make_pair(int(COMPRESSION_LZW), 3));
            const tooltest::Rgb written = tooltest::DecodeWithToolkit(output);
            EXPECT_EQ(written.width, 12);
            EXPECT_EQ(written.height, 6);
            if (std::string(t.name) == "cnvrtim") {
                EXPECT_EQ(written, source);
            }
        }
    }

    // A compression that fits colour is the output's too.
    wxImage photo = Photo();
    photo.SetOption(wxIMAGE_OPTION_TIFF_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    const std::string deflated = dir + "/deflated.tif";
    ASSERT_TRUE(photo.SaveFile(wxString::FromUTF8(deflated), wxBITMAP_TYPE_TIFF));
    const std::string output = dir + "/deflated-negative.tif";
    const tooltest::RunResult r = RunTool("negative", {"-fT", "-i", deflated, "-o", output});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(TiffLayout(output), std::make_pair(int(COMPRESSION_ADOBE_DEFLATE), 3));
}
