// Quality figures of a Retinex result against its input photograph:
//   dark fifth   mean luminance of the darkest fifth of the input's pixels,
//                after over before (the same pixels);
//   local        standard deviation of luminance minus its Gaussian blur at
//                sigma 8, after over before;
//   colour       Hasler and Suesstrunk's colourfulness, after over before;
//   clipped      share of output pixels at pure black or white (all channels
//                <= 1 or all >= 254).
// Usage: retinex_quality NAME INPUT OUTPUT; prints one line, and PASS when
// dark fifth >= 1.4, local >= 1, colour >= 0.7 and clipped <= 2 %.
#include "tool_image.h"

#include "retinex/recursive_gaussian.h"

#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

std::vector<float> Luma(lmtool::Image& image)
{
    const std::size_t n = static_cast<std::size_t>(image.Width()) * image.Height();
    std::vector<float> l(n);
    const unsigned char* p = image.Data();
    for (std::size_t i = 0; i < n; ++i)
        l[i] = 0.299f * p[3 * i] + 0.587f * p[3 * i + 1] + 0.114f * p[3 * i + 2];
    return l;
}

double LocalContrast(const std::vector<float>& luma, int w, int h)
{
    std::vector<float> blurred = luma;
    lumenade::retinex::RecursiveGaussian(8).Blur(blurred.data(), w, h, w);
    double s = 0, s2 = 0;
    for (std::size_t i = 0; i < luma.size(); ++i) {
        const double d = luma[i] - blurred[i];
        s += d;
        s2 += d * d;
    }
    const double n = static_cast<double>(luma.size());
    return std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n)));
}

double Colourfulness(lmtool::Image& image)
{
    const std::size_t n = static_cast<std::size_t>(image.Width()) * image.Height();
    const unsigned char* p = image.Data();
    double a = 0, a2 = 0, b = 0, b2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double rg = double(p[3 * i]) - p[3 * i + 1];
        const double yb = 0.5 * (double(p[3 * i]) + p[3 * i + 1]) - p[3 * i + 2];
        a += rg;
        a2 += rg * rg;
        b += yb;
        b2 += yb * yb;
    }
    a /= n;
    b /= n;
    return std::sqrt(std::max(0.0, a2 / n - a * a) + std::max(0.0, b2 / n - b * b)) + 0.3 * std::sqrt(a * a + b * b);
}

double ClippedShare(lmtool::Image& image)
{
    const std::size_t n = static_cast<std::size_t>(image.Width()) * image.Height();
    const unsigned char* p = image.Data();
    std::size_t clipped = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* px = p + 3 * i;
        if ((px[0] <= 1 && px[1] <= 1 && px[2] <= 1) || (px[0] >= 254 && px[1] >= 254 && px[2] >= 254))
            ++clipped;
    }
    return static_cast<double>(clipped) / n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: retinex_quality NAME INPUT OUTPUT\n");
        return 2;
    }
    wxInitializer init;
    try {
        lmtool::Image in = lmtool::LoadImageFile(argv[2]);
        lmtool::Image out = lmtool::LoadImageFile(argv[3]);
        if (in.Width() != out.Width() || in.Height() != out.Height()) {
            std::fprintf(stderr, "the two pictures differ in size\n");
            return 1;
        }
        const int w = in.Width(), h = in.Height();
        const std::vector<float> li = Luma(in), lo = Luma(out);
        std::vector<std::size_t> order(li.size());
        std::iota(order.begin(), order.end(), 0);
        const std::size_t fifth = std::max<std::size_t>(1, li.size() / 5);
        std::nth_element(order.begin(), order.begin() + fifth, order.end(),
                         [&](std::size_t a, std::size_t b) { return li[a] < li[b]; });
        double before = 0, after = 0;
        for (std::size_t k = 0; k < fifth; ++k) {
            before += li[order[k]];
            after += lo[order[k]];
        }
        const double dark = (after + 1e-9) / (before + 1e-9);
        const double local = LocalContrast(lo, w, h) / LocalContrast(li, w, h);
        const double colour = Colourfulness(out) / Colourfulness(in);
        const double clipped = 100.0 * ClippedShare(out);
        const bool pass = dark >= 1.4 && local >= 1.0 && colour >= 0.7 && clipped <= 2.0;
        std::printf("%-24s dark fifth x%.2f (%.0f -> %.0f)  local x%.2f  colour x%.2f  clipped %.2f%%  %s\n",
                    argv[1], dark, before / fifth, after / fifth, local, colour, clipped, pass ? "PASS" : "FAIL");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
