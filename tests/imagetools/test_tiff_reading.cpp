// Reading TIFF files: the structure check takes only directories the
// decoder reads the same way, refuses strips and tiles that cannot hold the
// picture they claim, and does so before anything large is allocated.
#include "imaging/image_probe.h"
#include "imaging/image_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/image.h>

namespace {

enum : uint16_t { kShort = 3, kLong = 4 };

struct Entry
{
    uint16_t tag;
    uint16_t type;
    std::vector<uint32_t> values;
};

// A little-endian TIFF of one directory whose entries stand in the order
// given (repeated and unsorted ones on purpose), with "data" after it. The
// values of strip and tile offsets count from the start of "data".
std::string TiffFile(const std::vector<Entry>& entries, const std::string& data)
{
    auto put = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const size_t directoryEnd = 8 + 2 + 12 * entries.size() + 4;
    size_t outOfLine = 0;
    for (const Entry& e : entries) {
        const size_t bytes = e.values.size() * (e.type == kShort ? 2 : 4);
        if (bytes > 4)
            outOfLine += bytes;
    }
    const uint32_t dataAt = static_cast<uint32_t>(directoryEnd + outOfLine);
    std::string head("II*\0", 4), values;
    put(head, 8, 4);
    put(head, static_cast<uint32_t>(entries.size()), 2);
    for (const Entry& e : entries) {
        const int size = e.type == kShort ? 2 : 4;
        std::string bytes;
        for (uint32_t v : e.values)
            put(bytes, e.tag == 273 || e.tag == 324 ? v + dataAt : v, size);
        put(head, e.tag, 2);
        put(head, e.type, 2);
        put(head, static_cast<uint32_t>(e.values.size()), 4);
        if (bytes.size() <= 4) {
            bytes.resize(4, '\0');
            head += bytes;
        } else {
            put(head, static_cast<uint32_t>(directoryEnd + values.size()), 4);
            values += bytes;
        }
    }
    put(head, 0, 4);
    return head + values + data;
}

// An 8 x 6 RGB picture whose pixels all differ.
constexpr int kW = 8, kH = 6;
std::string Pixels()
{
    std::string rgb;
    for (int i = 0; i < kW * kH * 3; ++i)
        rgb.push_back(static_cast<char>(i * 5 + 1));
    return rgb;
}

// The directory of the picture as two uncompressed strips of 4 and 2 rows,
// sorted, every tag once; "change" edits it first.
std::string Picture(const std::function<void(std::vector<Entry>&)>& change = {},
                    const std::string& data = Pixels())
{
    std::vector<Entry> e = {
        {256, kShort, {kW}},         {257, kShort, {kH}},       {258, kShort, {8, 8, 8}},
        {259, kShort, {1}},          {262, kShort, {2}},        {273, kLong, {0, 4 * kW * 3}},
        {277, kShort, {3}},          {278, kShort, {4}},        {279, kLong, {4 * kW * 3, 2 * kW * 3}},
        {284, kShort, {1}},
    };
    if (change)
        change(e);
    return TiffFile(e, data);
}

Entry* Find(std::vector<Entry>& e, uint16_t tag)
{
    for (Entry& entry : e)
        if (entry.tag == tag)
            return &entry;
    return nullptr;
}

void Set(std::vector<Entry>& e, uint16_t tag, std::vector<uint32_t> values)
{
    Find(e, tag)->values = std::move(values);
}

void Remove(std::vector<Entry>& e, uint16_t tag)
{
    e.erase(e.begin() + (Find(e, tag) - e.data()));
}

// The picture's strips replaced by one square tile of "side" pixels, of
// "bytes" at the start of the data.
void InOneTile(std::vector<Entry>& e, uint32_t side, uint32_t bytes)
{
    for (uint16_t strips : {273, 278, 279})
        Remove(e, strips);
    e.push_back({322, kLong, {side}});
    e.push_back({323, kLong, {side}});
    e.push_back({324, kLong, {0}});
    e.push_back({325, kLong, {bytes}});
}

lmtool::ReadResult Read(const std::string& bytes, wxImage& image)
{
    return lmtool::ReadImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                 image, lmtool::ReadOptions());
}

std::string RgbOf(const wxImage& image)
{
    return std::string(reinterpret_cast<const char*>(image.GetData()),
                       size_t(image.GetWidth()) * image.GetHeight() * 3);
}

// The width and height repeated, as a hostile file does it: the pair the
// picture's strips hold and a pair of 20000 x 20000, either first; both
// pairs at the start of the directory in tag order, or one of them at the
// start and the other at the end.
std::string RepeatedSize(bool largeFirst, bool sorted)
{
    return Picture([&](std::vector<Entry>& e) {
        const Entry small[] = {e[0], e[1]};
        const Entry large[] = {{256, kLong, {20000}}, {257, kLong, {20000}}};
        const Entry* first = largeFirst ? large : small;
        const Entry* second = largeFirst ? small : large;
        e.erase(e.begin(), e.begin() + 2);
        if (sorted) {
            e.insert(e.begin(), {first[0], second[0], first[1], second[1]});
        } else {
            e.insert(e.begin(), first, first + 2);
            e.insert(e.end(), second, second + 2);
        }
    });
}

}  // namespace

TEST(TiffReading, SoundLayoutsAreReadAsTheyAreStored)
{
    const std::string rgb = Pixels();
    // The same picture planar: each colour a plane of its own, one strip each.
    std::string planes;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kW * kH; ++i)
            planes.push_back(rgb[i * 3 + c]);
    // And in one tile of 32 x 32, the picture in its top left corner.
    std::string tile(32 * 32 * 3, '\0');
    for (int y = 0; y < kH; ++y)
        std::memcpy(&tile[y * 32 * 3], &rgb[y * kW * 3], kW * 3);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"two strips, the last one short", Picture()},
        {"one strip, no rows per strip", Picture([](std::vector<Entry>& e) {
             Remove(e, 278);
             Set(e, 273, {0});
             Set(e, 279, {kW * kH * 3});
         })},
        {"rows per strip past the height", Picture([](std::vector<Entry>& e) {
             Set(e, 278, {1000});
             Set(e, 273, {0});
             Set(e, 279, {kW * kH * 3});
         })},
        {"one bits-per-sample value for all samples", Picture([](std::vector<Entry>& e) { Set(e, 258, {8}); })},
        {"planes apart", Picture(
                             [](std::vector<Entry>& e) {
                                 Set(e, 278, {kH});
                                 Set(e, 273, {0, kW * kH, 2 * kW * kH});
                                 Set(e, 279, {kW * kH, kW * kH, kW * kH});
                                 Set(e, 284, {2});
                             },
                             planes)},
        {"one tile larger than the picture",
         Picture([](std::vector<Entry>& e) { InOneTile(e, 32, 32 * 32 * 3); }, tile)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        const lmtool::ImageProbe probe = lmtool::ProbeImage(data, c.bytes.size());
        EXPECT_EQ(probe.error, "");
        EXPECT_EQ(probe.width, uint64_t(kW));
        EXPECT_EQ(probe.height, uint64_t(kH));
        wxImage image;
        const lmtool::ReadResult r = Read(c.bytes, image);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(RgbOf(image), rgb);
    }
}

TEST(TiffReading, DirectoriesTheDecoderCouldReadOtherwiseAndPicturesTheirDataCannotHoldAreRefused)
{
    const std::string big(1200, 'x');  // a strip of 20000 x 20000 pixels would need far more
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"size repeated at the end, the second pair 20000 x 20000", RepeatedSize(false, false),
         "malformed TIFF directory"},
        {"size repeated at the start, the first pair 20000 x 20000", RepeatedSize(true, false),
         "malformed TIFF directory"},
        {"size repeated in order", RepeatedSize(false, true), "malformed TIFF directory"},
        {"size repeated in order, the large pair first", RepeatedSize(true, true), "malformed TIFF directory"},
        {"tags out of order, none repeated",
         Picture([](std::vector<Entry>& e) { std::swap(e[0], e[1]); }), "malformed TIFF directory"},
        {"height 20000 in the same strips",
         Picture([](std::vector<Entry>& e) { Set(e, 257, {20000}); }), "malformed TIFF directory"},
        {"height 20000 in one uncompressed strip", Picture([](std::vector<Entry>& e) {
             Set(e, 257, {20000});
             Remove(e, 278);
             Set(e, 273, {0});
             Set(e, 279, {kW * kH * 3});
         }),
         "truncated TIFF data"},
        {"20000 x 20000 in one Deflate strip of 1200 bytes", Picture(
                                                                 [](std::vector<Entry>& e) {
                                                                     Set(e, 256, {20000});
                                                                     Set(e, 257, {20000});
                                                                     Find(e, 256)->type = kLong;
                                                                     Find(e, 257)->type = kLong;
                                                                     Set(e, 259, {8});
                                                                     Remove(e, 278);
                                                                     Set(e, 273, {0});
                                                                     Set(e, 279, {1200});
                                                                 },
                                                                 big),
         "truncated TIFF data"},
        {"last strip a byte short", Picture([](std::vector<Entry>& e) { Set(e, 279, {96, 47}); }),
         "truncated TIFF data"},
        {"strip beyond the end of the file", Picture([](std::vector<Entry>& e) { Set(e, 273, {0, 4000}); }),
         "truncated TIFF data"},
        {"strip of no bytes", Picture([](std::vector<Entry>& e) { Set(e, 279, {96, 0}); }),
         "truncated TIFF data"},
        {"fewer byte counts than strips", Picture([](std::vector<Entry>& e) { Set(e, 279, {144}); }),
         "malformed TIFF directory"},
        {"no byte counts", Picture([](std::vector<Entry>& e) { Remove(e, 279); }), "malformed TIFF directory"},
        {"no height", Picture([](std::vector<Entry>& e) { Remove(e, 257); }), "malformed TIFF directory"},
        {"two widths in one entry", Picture([](std::vector<Entry>& e) { Set(e, 256, {kW, kW}); }),
         "malformed TIFF directory"},
        {"samples of different depths", Picture([](std::vector<Entry>& e) { Set(e, 258, {8, 8, 16}); }),
         "malformed TIFF directory"},
        {"tile tags beside strips", Picture([](std::vector<Entry>& e) {
             e.push_back({322, kShort, {16}});
             e.push_back({323, kShort, {16}});
         }),
         "malformed TIFF directory"},
        {"a tile of 60000 x 60000 pixels",
         Picture([](std::vector<Entry>& e) { InOneTile(e, 60000, kW * kH * 3); }), "malformed TIFF directory"},
        {"unknown compression", Picture([](std::vector<Entry>& e) { Set(e, 259, {12345}); }),
         "unsupported TIFF compression 12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(lmtool::ProbeImage(data, c.bytes.size()).error, c.error);
        wxImage image;
        const lmtool::ReadResult r = Read(c.bytes, image);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(image.IsOk());
    }
}

// The hostile files under a limit of the address space a little above what
// the process has: the reader refuses each for its directory, before any
// large allocation could fail or succeed. Under AddressSanitizer, whose
// shadow memory takes the address space, the peak of the resident memory
// alone is what shows an allocation.
TEST(TiffReading, RepeatedSizeIsRefusedBeforeAnyLargeAllocation)
{
    for (bool largeFirst : {true, false}) {
        SCOPED_TRACE(largeFirst ? "large pair first" : "large pair second");
        const std::string bytes = RepeatedSize(largeFirst, false);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
#if !defined(__SANITIZE_ADDRESS__)
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            const rlim_t limit = rlim_t(pages) * ::sysconf(_SC_PAGESIZE) + (rlim_t(256) << 20);
            const rlimit as = {limit, limit};
            if (pages <= 0 || ::setrlimit(RLIMIT_AS, &as) != 0)
                ::_exit(3);
#endif
            rusage before{}, after{};
            ::getrusage(RUSAGE_SELF, &before);
            wxImage image;
            const lmtool::ReadResult r = Read(bytes, image);
            ::getrusage(RUSAGE_SELF, &after);
            const std::string report = (r.ok ? "read" : r.error) + "|" +
                                       std::to_string((after.ru_maxrss - before.ru_maxrss) / 1024);
            (void)!::write(pipeFds[1], report.data(), report.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        std::string report;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            report.append(buffer, size_t(n));
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const size_t bar = report.find('|');
        ASSERT_NE(bar, std::string::npos) << report;
        EXPECT_EQ(report.substr(0, bar), "malformed TIFF directory");
        EXPECT_LT(std::stol(report.substr(bar + 1)), 64) << "MB more resident memory at the peak";
    }
}
