// Saving a large picture as PNG the way the program does (its document's
// write, through the image handlers it registers) against a plain libpng
// write of the same pixels, both at the library's default compression level
// (the program sets none), timed in alternating pairs. Prints the median
// times, the file sizes and the median ratio, and fails when the ratio
// misses its target. The program's library starts the toolkit, so run it
// under Xvfb:
//   xvfb-run -a build/bench/png_bench [megapixels] [pairs]
#include "docview/image_document.h"
#include "docview/image_handlers.h"
#include "bench_pairs.h"
#include "bench_tools.h"

#include <png.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <sys/stat.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

/// The program's save may take at most this many times the plain write.
constexpr double kTargetRatio = 1.15;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

long long FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

/// The bare operation: libpng with its default settings, one row at a time.
bool WritePlainPng(const wxImage& image, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, image.GetWidth(), image.GetHeight(), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const unsigned char* row = image.GetData();
        const size_t stride = static_cast<size_t>(image.GetWidth()) * 3;
        for (int y = 0; y < image.GetHeight(); ++y, row += stride)
            png_write_row(png, const_cast<png_bytep>(row));
        png_write_end(png, info);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 24.0;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!(megapixels > 0) || pairs < 1)
        return 1;
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxLog::EnableLogging(false);
    InitImageHandlers();
    char root[] = "/tmp/png-bench-XXXXXX";
    if (!::mkdtemp(root))
        return 1;
    const std::string dir = root;
    const int width = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6 * 3 / 2)));
    const int height = width * 2 / 3;
    ImageDocument document;
    document.SetDocumentName("image/png");
    document.AddImage(new wxImage(bench::MakeShadedPhoto(width, height)));

    const std::string plain = dir + "/plain.png", ours = dir + "/ours.png";
    bool ok = true;
    const bench::PairedFigures figures = bench::MeasurePairs(
        pairs,
        [&] {
            const auto start = Clock::now();
            ok = document.OnSaveDocument(wxString::FromUTF8(ours)) && ok;
            return Seconds(Clock::now() - start);
        },
        [&] {
            const auto start = Clock::now();
            ok = WritePlainPng(*document.GetCurrentImage(), plain) && ok;
            return Seconds(Clock::now() - start);
        });

    const bool missed = figures.medianRatio > kTargetRatio;
    std::printf("%dx%d (%.1f MP), the library's default level, %d pairs: plain libpng write "
                "%.2f s (%.1f MB), the program's PNG save %.2f s (%.1f MB): ratio %.2f against "
                "the plain write (target at most %.2f)%s\n",
                width, height, width * double(height) / 1e6, pairs,
                figures.medianB, FileSize(plain) / 1e6, figures.medianA, FileSize(ours) / 1e6,
                figures.medianRatio, kTargetRatio, missed ? "  MISSED" : "");
    std::system(("rm -rf '" + dir + "'").c_str());
    if (!ok) {
        std::fprintf(stderr, "a write failed\n");
        return 1;
    }
    return missed ? 1 : 0;
}
