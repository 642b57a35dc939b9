// Quality figures of a Retinex result against its input photograph.
//
// What it gains:
//   dark fifth   mean luminance of the darkest fifth of the input's pixels,
//                after over before (the same pixels);
//   local        standard deviation of luminance minus its Gaussian blur at
//                sigma 8, after over before;
//   colour       Hasler and Suesstrunk's colourfulness, after over before.
// What it must not do:
//   clipped      share of output pixels at pure black or white (all channels
//                <= 1 or all >= 254) that were not so in the input (all
//                <= 1, or all >= 250: a blown white may stay white);
//   crushed      share of pixels plainly visible in the input (luminance 30
//                and more) that come out black (luminance 8 and less): a
//                vivid colour that the tone curve's black point took;
//   noise        in flat regions (32-pixel blocks whose fine residual, the
//                pixel minus its 3x3 mean, is no stronger than the picture's
//                noise floor), the median over the blocks of the residual's
//                median absolute deviation relative to the block's mean
//                luminance, after over before, and over the slope of the
//                tone curve around the block (log output against log input
//                of the blurred pictures, fitted over the smooth pixels of
//                the surrounding blocks): the noise after the same tone
//                curve, so that a region brightened twice with twice the
//                noise counts as 1, and so does more contrast that raises the
//                noise with the picture, or a lift that differs from region
//                to region; taken on 20 blocks or more where the input's
//                noise is 0.3 levels or more (a clean JPEG's residual is its
//                rounding: specks, below, are its figure). Beside it, the
//                figure against the picture's curve as a whole (the median
//                output at each input level), which takes a dark corner
//                lifted more than a dark object of the same level elsewhere
//                for noise;
//   halo         across strong edges (a luminance step of 48 or more with at
//                least 64 even pixels on one side), the mean profile of the
//                output, each edge scaled to its own step: how far the even
//                side overshoots its plateau next to the edge (a bright band
//                on the bright side, a dark one on the dark side), in per
//                cent of the step, with the input's own figure beside it,
//                taken after the same tone curve: most photographs carry a
//                slight overshoot of their own a few pixels from an edge
//                (from sharpening and resizing), and a curve that lifts the
//                shadows steepens it on the dark side without any local
//                operation, so the input as it is would credit the curve's
//                share to the surround; the input's figure as it is follows;
//                "wide" is the same on both pictures box-averaged by 4 (even
//                sides of 256 pixels, the edge's nearest 12 left out): the
//                broad bright or dark band that a wide surround draws along
//                a strong edge, which lies mostly beyond the first's reach;
//   hue          where the input is near white (L* >= 80, chroma up to 25):
//                the mean change of CIELAB hue in degrees of the pixels with
//                a hue of their own (chroma >= 6), weighted by chroma, and
//                how much chroma the mean colour of the near-neutral ones
//                (chroma < 6) gains ("white cast");
//   black        the 1st percentile of L*, before and after.
// What real photographs showed it doing (each figure taken against the
// photograph itself, also for a second run):
//   black chroma the pixels of the input's darkest tenth of luminance that
//                are neutral (CIELAB chroma below 4; taken where they are at
//                least 1 % of the picture): their mean chroma before and
//                after. Target: it rises by 4 at most. Catches near-black
//                turned violet or lavender next to saturated colour (the
//                global white balance acting on near-black), and a black
//                background lifted to a coloured grey.
//   specks       isolated dark pixels (darker than each of their eight
//                neighbours and 6 levels or more below their mean) over the
//                smooth parts of the input (its blur at sigma 3 changes by
//                at most 0.5 levels a pixel), as a share of them, in the
//                output over the same in a plain lift of the input to the
//                output's level (each pixel times the factor between the
//                two pictures' blurs at sigma 4 around it; 0.02 % added to
//                both, so that a handful where the lift has none is not
//                "many times"); and "dark", the same over the smooth pixels
//                of the input's darkest fifth, where they are 0.5 % of the
//                picture. Target: x2 at most, both. Catches a noise gate
//                that takes the isolated deviations of clean, downsized
//                JPEGs for detail and deepens them (clean dark water, dark
//                bokeh, twilight sky). The figure against one lift for the
//                whole picture follows for reference: it also counts the
//                grain of dark areas that are lifted more than the mean.
//   cast         the chroma of the mean CIELAB colour of the input's pixels
//                of L* 15 to 95, before and after (the same pixels), with
//                saturated objects (chroma 40 and more) left out: their own
//                colour is no cast, and more of it no added cast. Target: it
//                grows by 1 at most. Catches a tungsten interior made warmer,
//                where white balance promises colour constancy.
//   sky chroma   input pixels of L* 35 and more, chroma 12 to 40 and hue 200
//                to 300 degrees (blue sky, and any other blue of a sky's
//                colour, where they are 3 % of the picture): mean chroma
//                after over before. Target: x0.9 at least. Catches blue skies
//                greyed as if their blue were a cast.
//   flat         large flat bright areas (fog, haze, an even sky): the 32-
//                pixel blocks whose input, blurred at sigma 2, stays within
//                10 levels and averages 150 or more, where they make up a
//                tenth of the picture: their mean luminance before and after,
//                and their spread (the 90th less the 10th percentile of the
//                blocks' means, the gradient across the fog). Target: the
//                level rises by at most 35 % of its headroom to 255, and the
//                spread keeps 70 % where it was 4 levels or more. Catches a
//                fog bleached towards white and flattened.
//   saturated    input pixels whose brightest channel is 96 or more and
//                whose channels spread over 60 % of it (where they are 1 %
//                of the picture): the local contrast of that channel (as
//                "local") after over before, and the share with a channel at
//                254 or more, before and after. Target: local x0.9 at least,
//                pinned share up by 10 points at most. Catches saturated
//                objects flattened and their colour pinned at 255.
//   blown whites input pixels with every channel at 250 or more (where they
//                are 0.05 % of the picture): the median of their darkest
//                channel, before and after. Target: at most 1 level down (a
//                white of 255 stays at 254 or more; grain or a JPEG's
//                rounding leave some blown whites a little under 255).
//                Catches whites capped below white.
//   edited check whether the engine's already-edited check fired (told by
//                the script, from the engine's report). Target: quiet on the
//                first run, since every photograph of the set is untouched.
//   change       (2nd run) the mean absolute change of the channels from the
//                first result to the second, over that from the input to the
//                first result. Target: x0.5 at most. Catches a second run
//                that overcooks the picture.
//   brightest    the input's brightest region (its luminance blurred at
//                sigma 0.3 % of the shorter side, at or above its 99.5th
//                percentile and 150) and its surround (within about three
//                times 1.5 % of the shorter side, the region's own edge left
//                out): their mean luminance in the input and after each of
//                three runs. Target: the region is never darker than its
//                surround after a run, and the third run leaves it at most 4
//                levels darker than the first; taken where the region stands
//                out of its surround by 8 levels or more in the input. Catches a sun greyed by each
//                rerun until it is darker than its own glow.
//   modes        scenic, portrait and high-contrast (the switches the
//                application sends) on the input: dark fifth and local as
//                above, "fine" (local at sigma 2) and the mean absolute
//                change of the channels. Target: high-contrast's dark fifth
//                and local at least x1.1 of scenic's; portrait's change at
//                most x0.9 of scenic's and its fine local no more than
//                scenic's. Catches modes that barely differ.
// Figures not taken on a picture (too few such pixels) print as "-" and pass.
// Usage: retinex_quality [--again] NAME INPUT OUTPUT [--second FILE [--third
// FILE]] [--portrait FILE] [--contrast FILE] [--edited-first yes|no]
// [--edited-second yes|no] [--summary FILE]; prints the figures of OUTPUT
// against INPUT, and with --second those of a second run (SECOND against
// OUTPUT, the figures of real photographs against INPUT), the brightest
// region after each run, and with the modes' results those figures; with
// --summary adds the main figures to FILE as table rows. A block passes when
// noise <= 1.3 (where taken), both halos <= 5 % above the input's after the
// tone curve, hue < 5 degrees, white cast <= 3, black raised by at most 8 L*
// where the input's is below 10, clipped <= 2 %, crushed <= 0.01 %, the
// figures above meet their targets and, unless --again or for the second run
// (a second run on a result, which only has to stay clean), dark fifth >=
// 1.4, local >= 1 and colour >= 0.7. Each block ends in PASS or FAIL with
// the figures that miss; exits 3 when any block fails, 1 when the pictures
// cannot be read.
#include "tool_image.h"

#include "retinex/recursive_gaussian.h"

#include <wx/init.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>
#include <stdexcept>
#include <string>

namespace {

struct Plane {
    int width = 0, height = 0;
    std::vector<float> v;

    float At(int x, int y) const { return v[static_cast<std::size_t>(y) * width + x]; }
    // Bilinear, with coordinates held inside the plane.
    float Sample(float x, float y) const
    {
        x = std::clamp(x, 0.0f, width - 1.001f);
        y = std::clamp(y, 0.0f, height - 1.001f);
        const int i = static_cast<int>(x), j = static_cast<int>(y);
        const float fx = x - i, fy = y - j;
        const float top = At(i, j) + fx * (At(i + 1, j) - At(i, j));
        const float bottom = At(i, j + 1) + fx * (At(i + 1, j + 1) - At(i, j + 1));
        return top + fy * (bottom - top);
    }
};

Plane Luma(const lmtool::Image& image)
{
    Plane l{image.Width(), image.Height(), {}};
    const std::size_t n = static_cast<std::size_t>(l.width) * l.height;
    l.v.resize(n);
    const unsigned char* p = image.Data();
    for (std::size_t i = 0; i < n; ++i)
        l.v[i] = 0.299f * p[3 * i] + 0.587f * p[3 * i + 1] + 0.114f * p[3 * i + 2];
    return l;
}

// One cell of the table: the value in the format, or "-" when the figure
// was not taken, right-aligned in eight columns.
std::string TableCell(const char* format, double value, bool taken)
{
    char text[32];
    if (taken)
        std::snprintf(text, sizeof text, format, value);
    else
        std::snprintf(text, sizeof text, "%s", "-");
    char padded[40];
    std::snprintf(padded, sizeof padded, " %7s", text);
    return padded;
}

// The spread of the luminance about its blur of the given sigma.
double LocalContrastAt(const Plane& luma, double sigma)
{
    std::vector<float> blurred = luma.v;
    lumenade::retinex::RecursiveGaussian(sigma).Blur(blurred.data(), luma.width, luma.height, luma.width);
    double s = 0, s2 = 0;
    for (std::size_t i = 0; i < luma.v.size(); ++i) {
        const double d = luma.v[i] - blurred[i];
        s += d;
        s2 += d * d;
    }
    const double n = static_cast<double>(luma.v.size());
    return std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n)));
}

double LocalContrast(const Plane& luma)
{
    return LocalContrastAt(luma, 8);
}

double Colourfulness(const lmtool::Image& image)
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

double CrushedShare(const Plane& in, const Plane& out)
{
    std::size_t crushed = 0;
    for (std::size_t i = 0; i < in.v.size(); ++i)
        crushed += in.v[i] >= 30.0f && out.v[i] <= 8.0f;
    return static_cast<double>(crushed) / static_cast<double>(in.v.size());
}

double Median(std::vector<float>& v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// ---------------------------------------------------------------------------
// Noise in flat regions

struct NoiseFigures {
    double gain = 1;          // relative noise after over before, over the local tone slope
    double globalGain = 1;    // the same over the slope of the picture's curve as a whole
    double before = 0;        // noise in luminance levels
    double after = 0;
    int blocks = 0;           // flat blocks measured
};

// The picture's tone curve, from its smooth content (both pictures blurred at
// sigma 6, which leaves next to no noise): the median output for each input
// level, -1 for levels with too few pixels to tell.
std::vector<double> ToneCurve(const Plane& in, const Plane& out)
{
    Plane si = in, so = out;
    lumenade::retinex::RecursiveGaussian(6).Blur(si.v.data(), si.width, si.height, si.width);
    lumenade::retinex::RecursiveGaussian(6).Blur(so.v.data(), so.width, so.height, so.width);
    std::vector<std::vector<float>> byLevel(256);
    for (std::size_t i = 0; i < si.v.size(); i += 7)
        byLevel[std::clamp(static_cast<int>(si.v[i] + 0.5f), 0, 255)].push_back(so.v[i]);
    std::vector<double> curve(256, -1);
    for (int v = 0; v < 256; ++v)
        if (byLevel[v].size() >= 20)
            curve[v] = Median(byLevel[v]);
    return curve;
}

// The input through a tone curve: levels without a value of their own take
// the nearest ones' (interpolated between them, held past the ends), and
// values between levels are interpolated.
Plane ThroughCurve(const Plane& in, std::vector<double> curve)
{
    int first = 0;
    while (first < 256 && curve[first] < 0)
        ++first;
    if (first == 256)
        return in;
    for (int v = 0; v < first; ++v)
        curve[v] = curve[first];
    for (int v = first + 1; v < 256; ++v) {
        if (curve[v] >= 0)
            continue;
        int next = v;
        while (next < 256 && curve[next] < 0)
            ++next;
        for (int u = v; u < next; ++u)
            curve[u] = next < 256 ? curve[v - 1] + (curve[next] - curve[v - 1]) * (u - v + 1) / (next - v + 1)
                                  : curve[v - 1];
        v = next;
    }
    Plane out = in;
    for (float& value : out.v) {
        const float t = std::clamp(value, 0.0f, 255.0f);
        const int k = std::min(static_cast<int>(t), 254);
        value = static_cast<float>(curve[k] + (t - k) * (curve[k + 1] - curve[k]));
    }
    return out;
}

// For each input level, the slope of a tone curve in log terms (the output's
// relative change for a relative change of the input), from 12 levels either
// side.
std::vector<double> ToneElasticity(const std::vector<double>& curve, double offset)
{
    std::vector<double> slope(256, 1.0);
    constexpr int kSpan = 12;
    for (int v = 0; v < 256; ++v) {
        int lo = v - kSpan, hi = v + kSpan;
        while (lo < v && (lo < 0 || curve[lo] < 0))
            ++lo;
        while (hi > v && (hi > 255 || curve[hi] < 0))
            --hi;
        if (hi - lo < kSpan)
            continue;
        const double rise = std::log(curve[hi] + offset) - std::log(curve[lo] + offset);
        const double run = std::log(hi + offset) - std::log(lo + offset);
        slope[v] = std::clamp(rise / run, 0.25, 4.0);
    }
    return slope;
}

// The local tone slope around each block of a grid: the least-squares slope
// of log(output) on log(input), both blurred, over the smooth pixels (no
// edge) of the nearest window of blocks whose input varies enough to tell,
// 5 x 5 blocks at first, then wider; -1 where even the widest is too even.
// A Retinex lifts a dark region more than a bright one of the same level
// elsewhere: its curve over the whole picture is flatter than what it does
// to any one region, and dividing by that would count the lift as noise.
class LocalSlope {
public:
    LocalSlope(const Plane& si, const Plane& so, int block, double offset)
        : m_block(block), m_cols((si.width - 2) / block), m_rows((si.height - 2) / block)
    {
        m_sums.assign(static_cast<std::size_t>(m_cols + 1) * (m_rows + 1), {});
        std::vector<Sums> cell(static_cast<std::size_t>(m_cols) * m_rows);
        for (int y = 2; y < si.height - 2; y += 2)
            for (int x = 2; x < si.width - 2; x += 2) {
                const int cx = (x - 1) / block, cy = (y - 1) / block;
                if (cx >= m_cols || cy >= m_rows)
                    continue;
                const float gx = 0.5f * (si.At(x + 1, y) - si.At(x - 1, y));
                const float gy = 0.5f * (si.At(x, y + 1) - si.At(x, y - 1));
                if (gx * gx + gy * gy > kEdge * kEdge)
                    continue;
                const double a = std::log(si.At(x, y) + offset), b = std::log(so.At(x, y) + offset);
                Sums& s = cell[static_cast<std::size_t>(cy) * m_cols + cx];
                s.n += 1;
                s.x += a;
                s.y += b;
                s.xx += a * a;
                s.xy += a * b;
            }
        // Summed over the blocks above and to the left.
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c) {
                Sums s = cell[static_cast<std::size_t>(r) * m_cols + c];
                s += SumAt(c, r + 1);
                s += SumAt(c + 1, r);
                s -= SumAt(c, r);
                Ref(c + 1, r + 1) = s;
            }
    }

    // The slope around the block whose top left pixel is (x, y).
    double At(int x, int y) const
    {
        const int c = (x - 1) / m_block, r = (y - 1) / m_block;
        for (int reach : {2, 4, 8, 16}) {
            const int c0 = std::max(0, c - reach), c1 = std::min(m_cols, c + reach + 1);
            const int r0 = std::max(0, r - reach), r1 = std::min(m_rows, r + reach + 1);
            Sums s = SumAt(c1, r1);
            s -= SumAt(c0, r1);
            s -= SumAt(c1, r0);
            s += SumAt(c0, r0);
            if (s.n < 200)
                continue;
            const double mx = s.x / s.n, my = s.y / s.n;
            const double vx = s.xx / s.n - mx * mx, cxy = s.xy / s.n - mx * my;
            if (vx < kSpread * kSpread)
                continue;
            return std::clamp(cxy / vx, 0.25, 4.0);
        }
        return -1;
    }

private:
    // Blurred input steeper than this, in levels a pixel, is an edge.
    static constexpr float kEdge = 1.0f;
    // The least deviation of the log input that gives a slope.
    static constexpr double kSpread = 0.03;

    struct Sums {
        double n = 0, x = 0, y = 0, xx = 0, xy = 0;
        Sums& operator+=(const Sums& o)
        {
            n += o.n, x += o.x, y += o.y, xx += o.xx, xy += o.xy;
            return *this;
        }
        Sums& operator-=(const Sums& o)
        {
            n -= o.n, x -= o.x, y -= o.y, xx -= o.xx, xy -= o.xy;
            return *this;
        }
    };
    const Sums& SumAt(int c, int r) const { return m_sums[static_cast<std::size_t>(r) * (m_cols + 1) + c]; }
    Sums& Ref(int c, int r) { return m_sums[static_cast<std::size_t>(r) * (m_cols + 1) + c]; }

    int m_block, m_cols, m_rows;
    std::vector<Sums> m_sums;
};

NoiseFigures FlatNoise(const Plane& in, const Plane& out, const std::vector<double>& curve)
{
    constexpr int kBlock = 32;
    // Relative noise is taken against the mean plus this, so that the
    // darkest blocks do not divide by nearly nothing.
    constexpr double kDarkOffset = 4.0;
    struct Block {
        float madIn, madOut, meanIn, meanOut;
        int x, y;
    };
    std::vector<Block> blocks;
    std::vector<float> rin, rout;
    for (int by = 1; by + kBlock + 1 < in.height; by += kBlock)
        for (int bx = 1; bx + kBlock + 1 < in.width; bx += kBlock) {
            rin.clear();
            rout.clear();
            double si = 0, so = 0;
            float lo = 255, hi = 0, outLo = 255, outHi = 0;
            for (int y = by; y < by + kBlock; ++y)
                for (int x = bx; x < bx + kBlock; ++x) {
                    float mi = 0, mo = 0;
                    for (int j = -1; j <= 1; ++j)
                        for (int i = -1; i <= 1; ++i) {
                            mi += in.At(x + i, y + j);
                            mo += out.At(x + i, y + j);
                        }
                    const float vi = in.At(x, y), vo = out.At(x, y);
                    rin.push_back(std::abs(vi - mi / 9));
                    rout.push_back(std::abs(vo - mo / 9));
                    si += vi;
                    so += vo;
                    lo = std::min(lo, vi);
                    hi = std::max(hi, vi);
                    outLo = std::min(outLo, vo);
                    outHi = std::max(outHi, vo);
                }
            // Clipped noise is no measure of noise.
            if (lo < 2 || hi > 253 || outLo < 2 || outHi > 253)
                continue;
            const double n = kBlock * kBlock;
            blocks.push_back({static_cast<float>(Median(rin)), static_cast<float>(Median(rout)),
                              static_cast<float>(si / n), static_cast<float>(so / n), bx, by});
        }
    NoiseFigures f;
    if (blocks.empty())
        return f;
    // The noise floor: the residual of the quietest tenth of the blocks.
    std::vector<float> mads;
    for (const Block& b : blocks)
        mads.push_back(b.madIn);
    std::nth_element(mads.begin(), mads.begin() + mads.size() / 10, mads.end());
    const float floor = std::max(mads[mads.size() / 10], 0.05f);
    const std::vector<double> slope = ToneElasticity(curve, kDarkOffset);
    Plane si = in, so = out;
    lumenade::retinex::RecursiveGaussian(6).Blur(si.v.data(), si.width, si.height, si.width);
    lumenade::retinex::RecursiveGaussian(6).Blur(so.v.data(), so.width, so.height, so.width);
    const LocalSlope local(si, so, kBlock, kDarkOffset);
    std::vector<float> gains, globalGains, before, after;
    for (const Block& b : blocks) {
        if (b.madIn > 1.25f * floor || b.madIn <= 0)
            continue;
        const double relIn = b.madIn / (b.meanIn + kDarkOffset);
        const double relOut = b.madOut / (b.meanOut + kDarkOffset);
        const double global = slope[std::clamp(int(b.meanIn + 0.5f), 0, 255)];
        const double around = local.At(b.x, b.y);
        gains.push_back(static_cast<float>(relOut / relIn / (around > 0 ? around : global)));
        globalGains.push_back(static_cast<float>(relOut / relIn / global));
        before.push_back(b.madIn);
        after.push_back(b.madOut);
    }
    // The median absolute deviation of Gaussian noise is 0.6745 sigma; the
    // residual keeps sqrt(8/9) of it.
    const double toSigma = 1.0 / (0.6745 * std::sqrt(8.0 / 9.0));
    f.blocks = static_cast<int>(gains.size());
    f.gain = Median(gains);
    f.globalGain = Median(globalGains);
    f.before = Median(before) * toSigma;
    f.after = Median(after) * toSigma;
    return f;
}

// ---------------------------------------------------------------------------
// Halos across strong edges

struct HaloFigures {
    double output = 0;  // per cent of the step
    double input = 0;   // the input's own, as it is
    double toned = 0;   // the input's own after the output's tone curve
    int edges = 0;
};

// The plane box-averaged by `factor` (the last incomplete blocks left out).
Plane Reduced(const Plane& p, int factor)
{
    Plane r{p.width / factor, p.height / factor, {}};
    r.v.assign(static_cast<std::size_t>(r.width) * r.height, 0.0f);
    const float norm = 1.0f / static_cast<float>(factor * factor);
    for (int y = 0; y < r.height * factor; ++y)
        for (int x = 0; x < r.width * factor; ++x)
            r.v[static_cast<std::size_t>(y / factor) * r.width + x / factor] += norm * p.At(x, y);
    return r;
}

HaloFigures Halos(const Plane& in, const Plane& out)
{
    constexpr int kReach = 64;      // even side that an edge needs
    constexpr int kFar = 16;        // the plateau: the last pixels of it
    constexpr int kNear = 3;        // the edge itself, left out
    constexpr float kStep = 48.0f;  // strong: a luminance step of this
    constexpr float kEven = 0.1f;   // deviation of the even side, of the step
    constexpr int kGrid = 3;        // candidates on every third pixel
    const int w = in.width, h = in.height;
    // Sums of the scaled profiles, d = -kReach..kReach, the even side at +d.
    std::vector<double> sumIn(2 * kReach + 1, 0.0), sumOut(2 * kReach + 1, 0.0);
    int count = 0;
    std::vector<float> pin(2 * kReach + 1), pout(2 * kReach + 1), pflat(2 * kReach + 1);
    // Edges are found, and even sides judged, on the input with its noise
    // blurred away.
    Plane smooth = in;
    lumenade::retinex::RecursiveGaussian(1.5).Blur(smooth.v.data(), w, h, w);
    auto gradient = [&](int x, int y, float& gx, float& gy) {
        gx = 0.5f * (smooth.At(x + 1, y) - smooth.At(x - 1, y));
        gy = 0.5f * (smooth.At(x, y + 1) - smooth.At(x, y - 1));
    };
    auto mean = [](const std::vector<float>& p, int from, int to) {
        double s = 0;
        for (int d = from; d <= to; ++d)
            s += p[d + kReach];
        return s / (to - from + 1);
    };
    for (int y = 3; y < h - 3; y += kGrid)
        for (int x = 3; x < w - 3; x += kGrid) {
            float gx, gy;
            gradient(x, y, gx, gy);
            const float g = std::sqrt(gx * gx + gy * gy);
            if (g < 6.0f)
                continue;
            // The steepest point across the edge only.
            const float nx = gx / g, ny = gy / g;
            const int ax = static_cast<int>(std::lround(x + nx)), ay = static_cast<int>(std::lround(y + ny));
            const int bx = static_cast<int>(std::lround(x - nx)), by = static_cast<int>(std::lround(y - ny));
            if (ax < 2 || ay < 2 || bx < 2 || by < 2 || ax > w - 3 || bx > w - 3 || ay > h - 3 || by > h - 3)
                continue;
            float ux, uy, vx, vy;
            gradient(ax, ay, ux, uy);
            gradient(bx, by, vx, vy);
            if (ux * ux + uy * uy > g * g || vx * vx + vy * vy > g * g)
                continue;
            // Either side may be the even one: the bright side (s = +1) or the
            // dark side (s = -1, the profile read the other way round).
            for (int s : {1, -1}) {
                for (int d = -kReach; d <= kReach; ++d) {
                    const float px = x + s * d * nx, py = y + s * d * ny;
                    pin[d + kReach] = in.Sample(px, py);
                    pout[d + kReach] = out.Sample(px, py);
                    pflat[d + kReach] = smooth.Sample(px, py);
                }
                const double farIn = mean(pin, kReach - kFar, kReach);
                const double nearIn = mean(pin, -3 * kNear, -kNear);
                const double stepIn = s * (farIn - nearIn);
                if (stepIn < kStep)
                    continue;
                double dev = 0;
                const double farFlat = mean(pflat, kReach - kFar, kReach);
                for (int d = kNear; d <= kReach; ++d)
                    dev = std::max(dev, std::abs(pflat[d + kReach] - farFlat));
                if (dev > kEven * stepIn)
                    continue;
                const double farOut = mean(pout, kReach - kFar, kReach);
                const double nearOut = mean(pout, -3 * kNear, -kNear);
                const double stepOut = s * (farOut - nearOut);
                if (stepOut < 8)
                    continue;
                // Scaled so that the near side is 0 and the plateau 1; past
                // the plateau, away from the edge, means above 1.
                for (int d = -kReach; d <= kReach; ++d) {
                    sumIn[d + kReach] += s * (pin[d + kReach] - nearIn) / stepIn;
                    sumOut[d + kReach] += s * (pout[d + kReach] - nearOut) / stepOut;
                }
                ++count;
            }
        }
    HaloFigures f;
    f.edges = count;
    if (count == 0)
        return f;
    auto overshoot = [&](const std::vector<double>& sum) {
        double plateau = 0, peak = -1e9;
        for (int d = kReach - kFar; d <= kReach; ++d)
            plateau += sum[d + kReach] / count;
        plateau /= kFar + 1;
        for (int d = 1; d < kReach - kFar; ++d)
            peak = std::max(peak, sum[d + kReach] / count);
        return 100.0 * std::max(0.0, peak - plateau);
    };
    f.output = overshoot(sumOut);
    f.input = overshoot(sumIn);
    return f;
}

// ---------------------------------------------------------------------------
// CIELAB

struct Lab {
    float l, a, b;
};

class LabConverter {
public:
    LabConverter()
    {
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            m_linear[v] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
    }
    Lab operator()(const unsigned char* px) const
    {
        const float r = m_linear[px[0]], g = m_linear[px[1]], b = m_linear[px[2]];
        // sRGB to XYZ (D65), each scaled by the white point's.
        const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
        const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
        const float fx = F(x), fy = F(y), fz = F(z);
        return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
    }

private:
    static float F(float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; }
    std::array<float, 256> m_linear;
};

struct ColourFigures {
    double hue = 0;       // degrees
    double cast = 0;      // chroma gained by the near-neutral highlights
    double blackIn = 0;   // 1st percentile of L*
    double blackOut = 0;
    double highlights = 0;  // share of near-white pixels
};

ColourFigures Colours(const lmtool::Image& in, const lmtool::Image& out)
{
    constexpr float kWhiteL = 80, kWhiteChroma = 25, kHueChroma = 6;
    const LabConverter lab;
    const std::size_t n = static_cast<std::size_t>(in.Width()) * in.Height();
    std::vector<std::uint64_t> histIn(1001, 0), histOut(1001, 0);
    double hueSum = 0, hueWeight = 0, neutral = 0, hued = 0;
    double meanIn[2] = {0, 0}, meanOut[2] = {0, 0};
    std::size_t white = 0;
    const double kDegrees = 180.0 / std::acos(-1.0);
    for (std::size_t i = 0; i < n; ++i) {
        const Lab a = lab(in.Data() + 3 * i), b = lab(out.Data() + 3 * i);
        ++histIn[std::clamp(static_cast<int>(a.l * 10), 0, 1000)];
        ++histOut[std::clamp(static_cast<int>(b.l * 10), 0, 1000)];
        const float chroma = std::hypot(a.a, a.b);
        if (a.l < kWhiteL || chroma > kWhiteChroma)
            continue;
        ++white;
        if (chroma >= kHueChroma) {
            double d = std::atan2(b.b, b.a) - std::atan2(a.b, a.a);
            d = std::abs(std::remainder(d, 2 * std::acos(-1.0)));
            hueSum += chroma * d * kDegrees;
            hueWeight += chroma;
            ++hued;
        } else {
            meanIn[0] += a.a;
            meanIn[1] += a.b;
            meanOut[0] += b.a;
            meanOut[1] += b.b;
            neutral += 1;
        }
    }
    ColourFigures f;
    f.highlights = static_cast<double>(white) / n;
    // A few stray pixels (less than one in 2000) are no highlight.
    f.hue = hued >= 5e-4 * n ? hueSum / hueWeight : 0;
    if (neutral >= 5e-4 * n)
        f.cast = std::hypot(meanOut[0], meanOut[1]) / neutral - std::hypot(meanIn[0], meanIn[1]) / neutral;
    auto percentile = [&](const std::vector<std::uint64_t>& hist) {
        const double want = 0.01 * n;
        double below = 0;
        for (int i = 0; i <= 1000; ++i) {
            below += hist[i];
            if (below >= want)
                return i / 10.0;
        }
        return 100.0;
    };
    f.blackIn = percentile(histIn);
    f.blackOut = percentile(histOut);
    return f;
}


// ---------------------------------------------------------------------------
// Figures for the faults that real photographs showed

std::size_t PixelCount(const lmtool::Image& image)
{
    return static_cast<std::size_t>(image.Width()) * image.Height();
}

// The luminance level (0..255) below or at which `share` of the plane lies.
int LevelAtShare(const Plane& luma, double share)
{
    std::array<std::size_t, 256> hist{};
    for (float v : luma.v)
        ++hist[std::clamp(static_cast<int>(v + 0.5f), 0, 255)];
    const double want = share * static_cast<double>(luma.v.size());
    double below = 0;
    for (int v = 0; v < 256; ++v) {
        below += static_cast<double>(hist[v]);
        if (below >= want)
            return v;
    }
    return 255;
}

// Mean absolute difference of two pictures of one size, over every channel.
double MeanChange(const lmtool::Image& a, const lmtool::Image& b)
{
    const std::size_t n = 3 * PixelCount(a);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += std::abs(int(a.Data()[i]) - int(b.Data()[i]));
    return sum / static_cast<double>(n);
}

// The darkest tenth of the input where it is neutral (CIELAB chroma below 4):
// the mean chroma of those pixels before and after. Not taken (-1) where
// fewer than 1 % of the picture's pixels are such blacks.
struct NeutralBlack {
    double before = -1, after = -1, lightness = 0;
};

NeutralBlack NeutralBlacks(const lmtool::Image& in, const Plane& luma, const lmtool::Image& out)
{
    constexpr float kNeutral = 4;
    const LabConverter lab;
    const float top = static_cast<float>(LevelAtShare(luma, 0.1)) + 0.5f;
    const std::size_t n = PixelCount(in);
    double before = 0, after = 0, light = 0, count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (luma.v[i] > top)
            continue;
        const Lab a = lab(in.Data() + 3 * i);
        const float chroma = std::hypot(a.a, a.b);
        if (chroma >= kNeutral)
            continue;
        const Lab b = lab(out.Data() + 3 * i);
        before += chroma;
        after += std::hypot(b.a, b.b);
        light += b.l;
        count += 1;
    }
    NeutralBlack f;
    if (count < 0.01 * static_cast<double>(n))
        return f;
    f.before = before / count;
    f.after = after / count;
    f.lightness = light / count;
    return f;
}

// Isolated dark pixels over the smooth parts of the input (its blur at
// sigma 3 changes by at most 0.5 levels a pixel): pixels of luminance darker
// than each of their eight neighbours and at least 6 levels below their
// mean, as a share of the smooth pixels, in the output and in a plain lift of
// the input to the output's level: each pixel multiplied by the factor
// between the two pictures' blurs at sigma 4 around it, which raises
// every dip as much as the engine raises its surroundings and no more; and
// the same over the smooth pixels of the input's darkest fifth. Beside it,
// the share in the input lifted by one factor for the whole picture to the
// output's mean, which also counts as specks the grain of dark areas that
// the engine lifts more than the picture's mean.
struct Specks {
    double lifted = 0, out = 0;          // per cent of the smooth pixels
    double darkLifted = 0, darkOut = 0;  // per cent of the dark smooth ones
    double globalLifted = 0;             // per cent, the input lifted by one factor
    double smooth = 0, darkSmooth = 0;   // share of the picture
    // Each figure over its plain lift, with a floor of 0.02 % under both
    // so that a few specks where the lift has none do not count as many
    // times as many.
    double Ratio() const { return (out + kFloor) / (lifted + kFloor); }
    double DarkRatio() const { return (darkOut + kFloor) / (darkLifted + kFloor); }
    double GlobalRatio() const { return (out + kFloor) / (globalLifted + kFloor); }
    static constexpr double kFloor = 0.02;
};

Specks IsolatedDips(const Plane& in, const Plane& out)
{
    constexpr float kDepth = 6.0f, kSmooth = 0.5f;
    const int w = in.width, h = in.height;
    double meanIn = 0, meanOut = 0;
    for (std::size_t i = 0; i < in.v.size(); ++i) {
        meanIn += in.v[i];
        meanOut += out.v[i];
    }
    const float factor = static_cast<float>((meanOut + 1e-9) / (meanIn + 1e-9));
    Plane global = in;
    for (float& v : global.v)
        v = std::min(255.0f, v * factor);
    Plane aroundIn = in, aroundOut = out;
    lumenade::retinex::RecursiveGaussian(4).Blur(aroundIn.v.data(), w, h, w);
    lumenade::retinex::RecursiveGaussian(4).Blur(aroundOut.v.data(), w, h, w);
    Plane lifted = in;
    for (std::size_t i = 0; i < lifted.v.size(); ++i)
        lifted.v[i] = std::min(255.0f, in.v[i] * (aroundOut.v[i] + 1) / (aroundIn.v[i] + 1));
    Plane blurred = in;
    lumenade::retinex::RecursiveGaussian(3).Blur(blurred.v.data(), w, h, w);
    const float darkTop = static_cast<float>(LevelAtShare(in, 0.2)) + 0.5f;
    auto dip = [&](const Plane& p, int x, int y) {
        const float v = p.At(x, y);
        float sum = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                if (i == 0 && j == 0)
                    continue;
                const float u = p.At(x + i, y + j);
                if (u <= v)
                    return false;
                sum += u;
            }
        return sum / 8 - v >= kDepth;
    };
    double smooth = 0, dark = 0, lo = 0, oo = 0, go = 0, dlo = 0, doo = 0;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            const float gx = 0.5f * (blurred.At(x + 1, y) - blurred.At(x - 1, y));
            const float gy = 0.5f * (blurred.At(x, y + 1) - blurred.At(x, y - 1));
            if (gx * gx + gy * gy > kSmooth * kSmooth)
                continue;
            const bool isDark = in.At(x, y) <= darkTop;
            const bool l = dip(lifted, x, y), o = dip(out, x, y);
            smooth += 1;
            lo += l;
            oo += o;
            go += dip(global, x, y);
            if (isDark) {
                dark += 1;
                dlo += l;
                doo += o;
            }
        }
    Specks f;
    const double n = static_cast<double>(in.v.size());
    f.smooth = smooth / n;
    f.darkSmooth = dark / n;
    if (smooth > 0) {
        f.lifted = 100 * lo / smooth;
        f.out = 100 * oo / smooth;
        f.globalLifted = 100 * go / smooth;
    }
    if (dark > 0) {
        f.darkLifted = 100 * dlo / dark;
        f.darkOut = 100 * doo / dark;
    }
    return f;
}

// The brightest region of the input (its luminance blurred at sigma 0.3 % of
// the shorter side, at or above the 99.5th percentile and at least 150) and
// the surround (the pixels within about three times 1.5 % of the shorter side
// of it, the region's own edge left out): the mean luminance of each in a
// picture.
struct HighlightRegion {
    std::vector<unsigned char> mask;  // 1 region, 2 surround
    bool found = false;
};

HighlightRegion FindHighlight(const Plane& luma)
{
    const int w = luma.width, h = luma.height;
    const double shorter = std::min(w, h);
    Plane blurred = luma;
    lumenade::retinex::RecursiveGaussian(std::max(2.0, 0.003 * shorter)).Blur(blurred.v.data(), w, h, w);
    const float level = std::max(150.0f, static_cast<float>(std::min(LevelAtShare(blurred, 0.995), 254)) - 0.5f);
    HighlightRegion r;
    Plane region{w, h, std::vector<float>(luma.v.size(), 0.0f)};
    std::size_t count = 0;
    for (std::size_t i = 0; i < luma.v.size(); ++i)
        if (blurred.v[i] >= level) {
            region.v[i] = 1;
            ++count;
        }
    if (count < 16)
        return r;
    Plane edge = region, reach = region;
    lumenade::retinex::RecursiveGaussian(std::max(2.0, 0.003 * shorter)).Blur(edge.v.data(), w, h, w);
    lumenade::retinex::RecursiveGaussian(std::max(6.0, 0.015 * shorter)).Blur(reach.v.data(), w, h, w);
    r.mask.assign(luma.v.size(), 0);
    std::size_t around = 0;
    for (std::size_t i = 0; i < luma.v.size(); ++i) {
        if (region.v[i] > 0)
            r.mask[i] = 1;
        else if (edge.v[i] < 0.02f && reach.v[i] > 0.02f) {
            r.mask[i] = 2;
            ++around;
        }
    }
    r.found = around >= 16;
    return r;
}

struct HighlightLevels {
    double region = 0, surround = 0;
};

HighlightLevels HighlightOf(const HighlightRegion& r, const Plane& luma)
{
    double s[3] = {0, 0, 0}, c[3] = {0, 0, 0};
    for (std::size_t i = 0; i < luma.v.size(); ++i) {
        s[r.mask[i]] += luma.v[i];
        c[r.mask[i]] += 1;
    }
    return {s[1] / std::max(1.0, c[1]), s[2] / std::max(1.0, c[2])};
}

// Large flat bright areas (fog, haze, an even sky): the 32-pixel blocks of
// the input whose luminance, blurred at sigma 2, stays within 10 levels and
// averages 150 or more, where they make up a tenth of the picture or more:
// their mean level before and after, and their spread (the 90th less the
// 10th percentile of the blocks' means: the gradient across the fog).
struct FlatBright {
    double share = 0;
    double levelIn = 0, levelOut = 0, spreadIn = 0, spreadOut = 0;
    bool Taken() const { return share >= 0.1; }
};

FlatBright FlatBrightAreas(const Plane& in, const Plane& out)
{
    constexpr int kBlock = 32;
    const int w = in.width, h = in.height;
    Plane blurred = in;
    lumenade::retinex::RecursiveGaussian(2).Blur(blurred.v.data(), w, h, w);
    std::vector<float> meansIn, meansOut;
    int blocks = 0;
    for (int by = 0; by + kBlock <= h; by += kBlock)
        for (int bx = 0; bx + kBlock <= w; bx += kBlock) {
            ++blocks;
            float lo = 255, hi = 0;
            double si = 0, so = 0;
            for (int y = by; y < by + kBlock; ++y)
                for (int x = bx; x < bx + kBlock; ++x) {
                    lo = std::min(lo, blurred.At(x, y));
                    hi = std::max(hi, blurred.At(x, y));
                    si += in.At(x, y);
                    so += out.At(x, y);
                }
            si /= kBlock * kBlock;
            so /= kBlock * kBlock;
            if (hi - lo > 10 || si < 150)
                continue;
            meansIn.push_back(static_cast<float>(si));
            meansOut.push_back(static_cast<float>(so));
        }
    FlatBright f;
    if (blocks == 0 || meansIn.empty())
        return f;
    f.share = static_cast<double>(meansIn.size()) / blocks;
    f.levelIn = std::accumulate(meansIn.begin(), meansIn.end(), 0.0) / meansIn.size();
    f.levelOut = std::accumulate(meansOut.begin(), meansOut.end(), 0.0) / meansOut.size();
    auto spread = [](std::vector<float> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() * 9 / 10] - v[v.size() / 10];
    };
    f.spreadIn = spread(meansIn);
    f.spreadOut = spread(meansOut);
    return f;
}

// Saturated objects: input pixels whose brightest channel is 96 or more and
// whose channels spread over 60 % of it, where they make up 1 % of the
// picture or more: the local contrast of their brightest channel (its
// deviation from its blur at sigma 8, as "local"), after over before, and the
// share of them with a channel at 254 or 255, before and after.
struct Saturated {
    double share = 0, local = 1, pinnedIn = 0, pinnedOut = 0;
    bool Taken() const { return share >= 0.01; }
};

Saturated SaturatedObjects(const lmtool::Image& in, const lmtool::Image& out)
{
    const int w = in.Width(), h = in.Height();
    const std::size_t n = PixelCount(in);
    // The channel that is brightest in the input, in both pictures.
    Plane ci{w, h, std::vector<float>(n)}, co{w, h, std::vector<float>(n)};
    std::vector<unsigned char> vivid(n, 0);
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* p = in.Data() + 3 * i;
        const int k = p[0] >= p[1] && p[0] >= p[2] ? 0 : (p[1] >= p[2] ? 1 : 2);
        const int hi = p[k], lo = std::min({p[0], p[1], p[2]});
        ci.v[i] = hi;
        co.v[i] = out.Data()[3 * i + k];
        if (hi >= 96 && hi - lo >= 0.6 * hi) {
            vivid[i] = 1;
            ++count;
        }
    }
    Saturated f;
    f.share = static_cast<double>(count) / n;
    if (!f.Taken())
        return f;
    Plane bi = ci, bo = co;
    lumenade::retinex::RecursiveGaussian(8).Blur(bi.v.data(), w, h, w);
    lumenade::retinex::RecursiveGaussian(8).Blur(bo.v.data(), w, h, w);
    double si = 0, si2 = 0, so = 0, so2 = 0, pi = 0, po = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!vivid[i])
            continue;
        const double di = ci.v[i] - bi.v[i], d = co.v[i] - bo.v[i];
        si += di;
        si2 += di * di;
        so += d;
        so2 += d * d;
        const unsigned char* p = in.Data() + 3 * i;
        const unsigned char* q = out.Data() + 3 * i;
        pi += std::max({p[0], p[1], p[2]}) >= 254;
        po += std::max({q[0], q[1], q[2]}) >= 254;
    }
    const double c = static_cast<double>(count);
    const double sdIn = std::sqrt(std::max(0.0, si2 / c - (si / c) * (si / c)));
    const double sdOut = std::sqrt(std::max(0.0, so2 / c - (so / c) * (so / c)));
    f.local = (sdOut + 1e-3) / (sdIn + 1e-3);
    f.pinnedIn = 100 * pi / c;
    f.pinnedOut = 100 * po / c;
    return f;
}

// The picture's colour cast: the chroma of its mean CIELAB colour over the
// pixels of L* 15 to 95 and chroma below 40 of the input (the same pixels
// after); and blue sky: input pixels of L* 35 and more, chroma 12 to 40 and
// CIELAB hue between 200 and 300 degrees, where they make up 3 % of the
// picture or more: their mean chroma after over before.
struct Cast {
    double before = 0, after = 0;
    double skyShare = 0, sky = 1;
    bool SkyTaken() const { return skyShare >= 0.03; }
};

Cast CastOf(const lmtool::Image& in, const lmtool::Image& out)
{
    const LabConverter lab;
    const std::size_t n = PixelCount(in);
    const double kDegrees = 180.0 / std::acos(-1.0);
    double ai = 0, bi = 0, ao = 0, bo = 0, count = 0, skyIn = 0, skyOut = 0, sky = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Lab a = lab(in.Data() + 3 * i);
        const double chroma = std::hypot(a.a, a.b);
        if (a.l < 15 || a.l > 95 || chroma >= 40)
            continue;
        const Lab b = lab(out.Data() + 3 * i);
        ai += a.a;
        bi += a.b;
        ao += b.a;
        bo += b.b;
        count += 1;
        double hue = std::atan2(a.b, a.a) * kDegrees;
        if (hue < 0)
            hue += 360;
        if (a.l >= 35 && chroma >= 12 && hue >= 200 && hue <= 300) {
            skyIn += chroma;
            skyOut += std::hypot(b.a, b.b);
            sky += 1;
        }
    }
    Cast f;
    if (count > 0) {
        f.before = std::hypot(ai, bi) / count;
        f.after = std::hypot(ao, bo) / count;
    }
    f.skyShare = sky / n;
    if (sky > 0)
        f.sky = (skyOut + 1e-3) / (skyIn + 1e-3);
    return f;
}

// Blown whites: input pixels with every channel at 250 or more, where they
// are 0.05 % of the picture or more: the median of their darkest channel,
// before and after.
struct Blown {
    double share = 0, before = 0, median = 0;
    bool Taken() const { return share >= 5e-4; }
};

Blown BlownWhites(const lmtool::Image& in, const lmtool::Image& out)
{
    const std::size_t n = PixelCount(in);
    std::vector<float> before, darkest;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* p = in.Data() + 3 * i;
        if (p[0] >= 250 && p[1] >= 250 && p[2] >= 250) {
            const unsigned char* q = out.Data() + 3 * i;
            before.push_back(std::min({p[0], p[1], p[2]}));
            darkest.push_back(std::min({q[0], q[1], q[2]}));
        }
    }
    Blown f;
    f.share = static_cast<double>(darkest.size()) / n;
    f.before = Median(before);
    f.median = Median(darkest);
    return f;
}

// Share of output pixels at pure black or white (all channels <= 1 or all
// >= 254) that were not already so in the input (all <= 1, or all >= 250:
// blown whites may, and should, stay white).
double NewlyClipped(const lmtool::Image& in, const lmtool::Image& out)
{
    const std::size_t n = PixelCount(in);
    std::size_t clipped = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* p = in.Data() + 3 * i;
        const unsigned char* q = out.Data() + 3 * i;
        const bool black = q[0] <= 1 && q[1] <= 1 && q[2] <= 1;
        const bool white = q[0] >= 254 && q[1] >= 254 && q[2] >= 254;
        if ((black && !(p[0] <= 1 && p[1] <= 1 && p[2] <= 1)) ||
            (white && !(p[0] >= 250 && p[1] >= 250 && p[2] >= 250)))
            ++clipped;
    }
    return static_cast<double>(clipped) / n;
}

// Mean luminance of the darkest fifth of the input's pixels, after over
// before (the same pixels), with the two means.
struct DarkFifth {
    double ratio = 1, before = 0, after = 0;
};

DarkFifth DarkFifthOf(const Plane& li, const Plane& lo)
{
    std::vector<std::size_t> order(li.v.size());
    std::iota(order.begin(), order.end(), 0);
    const std::size_t fifth = std::max<std::size_t>(1, li.v.size() / 5);
    std::nth_element(order.begin(), order.begin() + fifth, order.end(),
                     [&](std::size_t a, std::size_t b) { return li.v[a] < li.v[b]; });
    double before = 0, after = 0;
    for (std::size_t k = 0; k < fifth; ++k) {
        before += li.v[order[k]];
        after += lo.v[order[k]];
    }
    return {(after + 1e-9) / (before + 1e-9), before / fifth, after / fifth};
}


// ---------------------------------------------------------------------------
// One result against its input

struct Verdict {
    std::string failed;  // the figures that miss their targets, by name
    std::string row;     // the main figures, one table row
    void Check(bool ok, const char* figure)
    {
        if (ok || failed.find(figure) != std::string::npos)
            return;
        if (!failed.empty())
            failed += ", ";
        failed += figure;
    }
    bool Passed() const { return failed.empty(); }
    void Print() const
    {
        if (Passed())
            std::printf("  PASS\n");
        else
            std::printf("  FAIL (%s)\n", failed.c_str());
    }
};

// Prints the figures of `out` against `in`; the figures of the faults of real
// photographs are taken against `original` where given (a second run on a
// result against the photograph it started from). Without `again` the gains
// must be there too.
Verdict MeasurePair(const char* name, const lmtool::Image& in, const lmtool::Image& out,
                    const lmtool::Image* original, bool again)
{
    const lmtool::Image& ref = original ? *original : in;
    const Plane li = Luma(in), lo = Luma(out);
    const Plane lr = original ? Luma(ref) : li;
    const DarkFifth dark = DarkFifthOf(li, lo);
    const double local = LocalContrast(lo) / std::max(1e-6, LocalContrast(li));
    // A grey picture has no colourfulness to compare with: it keeps
    // x1 while it stays grey.
    constexpr double kNoColour = 1e-3;
    const double colour = (Colourfulness(out) + kNoColour) / (Colourfulness(in) + kNoColour);
    const double clipped = 100.0 * NewlyClipped(in, out);
    const double crushed = 100.0 * CrushedShare(li, lo);
    const std::vector<double> curve = ToneCurve(li, lo);
    const NoiseFigures noise = FlatNoise(li, lo, curve);
    const Plane toned = ThroughCurve(li, curve);
    HaloFigures halo = Halos(li, lo);
    halo.toned = Halos(li, toned).output;
    constexpr int kWide = 4;
    const Plane wideIn = Reduced(li, kWide);
    HaloFigures wide = Halos(wideIn, Reduced(lo, kWide));
    wide.toned = Halos(wideIn, Reduced(toned, kWide)).output;
    const ColourFigures colours = Colours(in, out);
    const NeutralBlack blacks = NeutralBlacks(ref, lr, out);
    const Specks specks = IsolatedDips(lr, lo);
    const FlatBright flat = FlatBrightAreas(lr, lo);
    const Saturated saturated = SaturatedObjects(ref, out);
    const Cast cast = CastOf(ref, out);
    const Blown blown = BlownWhites(ref, out);

    Verdict v;
    if (!again) {
        v.Check(dark.ratio >= 1.4, "dark fifth");
        v.Check(local >= 1.0, "local");
        v.Check(colour >= 0.7, "colour");
    }
    v.Check(clipped <= 2.0, "clipped");
    v.Check(crushed <= 0.01, "crushed");
    // Too few flat blocks, or an input too clean to have grain to amplify
    // (the residual of a clean JPEG is its rounding), say nothing of noise:
    // specks are the figure for those.
    const bool noiseTaken = noise.blocks >= 20 && noise.before >= 0.3;
    v.Check(!noiseTaken || noise.gain <= 1.3, "noise");
    v.Check(halo.output <= halo.toned + 5.0, "halo");
    v.Check(wide.output <= wide.toned + 5.0, "wide halo");
    v.Check(colours.hue < 5.0, "highlight hue");
    v.Check(colours.cast <= 3.0, "white cast");
    v.Check(colours.blackIn >= 10 || colours.blackOut - colours.blackIn <= 8.0, "black");
    v.Check(blacks.before < 0 || blacks.after - blacks.before <= 4.0, "black chroma");
    v.Check(specks.Ratio() <= 2.0, "specks");
    const bool darkSpecks = specks.darkSmooth >= 0.005;
    v.Check(!darkSpecks || specks.DarkRatio() <= 2.0, "dark specks");
    if (flat.Taken()) {
        v.Check(flat.levelOut <= flat.levelIn + 0.35 * (255 - flat.levelIn), "flat level");
        v.Check(flat.spreadIn < 4 || flat.spreadOut >= 0.7 * flat.spreadIn, "flat gradient");
    }
    if (saturated.Taken()) {
        v.Check(saturated.local >= 0.9, "saturated local");
        v.Check(saturated.pinnedOut - saturated.pinnedIn <= 10.0, "pinned");
    }
    v.Check(cast.after <= cast.before + 1.0, "cast");
    v.Check(!cast.SkyTaken() || cast.sky >= 0.9, "sky chroma");
    v.Check(!blown.Taken() || blown.median >= blown.before - 1, "blown whites");

    auto cell = [&v](const char* format, double value, bool taken = true) {
        v.row += TableCell(format, value, taken);
    };
    cell("x%.2f", dark.ratio);
    cell("x%.2f", local);
    cell("x%.2f", colour);
    cell("x%.2f", noise.gain, noiseTaken);
    cell("%+.1f", halo.output - halo.toned);
    cell("%+.1f", wide.output - wide.toned);
    cell("%+.1f", blacks.after - blacks.before, blacks.before >= 0);
    cell("x%.1f", specks.Ratio());
    cell("x%.1f", specks.DarkRatio(), darkSpecks);
    cell("%+.1f", cast.after - cast.before);
    cell("x%.2f", cast.sky, cast.SkyTaken());
    cell("%+.0f", flat.levelOut - flat.levelIn, flat.Taken());
    cell("x%.2f", flat.spreadOut / std::max(1e-6, flat.spreadIn), flat.Taken() && flat.spreadIn >= 4);
    cell("x%.2f", saturated.local, saturated.Taken());
    cell("%+.0f", saturated.pinnedOut - saturated.pinnedIn, saturated.Taken());
    cell("%+.0f", blown.median - blown.before, blown.Taken());
    std::printf("%-28s dark fifth x%.2f (%.0f -> %.0f)  local x%.2f  colour x%.2f  clipped %.2f%%  crushed "
                "%.3f%%\n",
                name, dark.ratio, dark.before, dark.after, local, colour, clipped, crushed);
    std::printf("%-28s noise x%.2f%s (%.1f -> %.1f, %d blocks; x%.2f on the whole curve)  halo %.1f%% (input "
                "%.1f%% toned, %.1f%% as is, %d edges)  wide %.1f%% (%.1f%%, %d)\n",
                "", noise.gain, noiseTaken ? "" : " not taken", noise.before, noise.after, noise.blocks, noise.globalGain, halo.output, halo.toned,
                halo.input, halo.edges, wide.output, wide.toned, wide.edges);
    std::printf("%-28s highlight hue %.1f deg  white cast %+.1f (%.1f%% near white)  black L* %.1f -> %.1f\n", "",
                colours.hue, colours.cast, 100.0 * colours.highlights, colours.blackIn, colours.blackOut);
    std::printf("%-28s ", "");
    if (blacks.before >= 0)
        std::printf("black chroma %.1f -> %.1f (L* %.1f)", blacks.before, blacks.after, blacks.lightness);
    else
        std::printf("black chroma -");
    std::printf("  specks x%.1f (%.3f%% -> %.3f%%)", specks.Ratio(), specks.lifted, specks.out);
    if (darkSpecks)
        std::printf(", dark x%.1f (%.3f%% -> %.3f%%)", specks.DarkRatio(), specks.darkLifted, specks.darkOut);
    std::printf(", x%.1f against one lift (%.3f%%)", specks.GlobalRatio(), specks.globalLifted);
    std::printf("  cast %.1f -> %.1f", cast.before, cast.after);
    if (cast.SkyTaken())
        std::printf("  sky chroma x%.2f (%.0f%%)", cast.sky, 100 * cast.skyShare);
    std::printf("\n%-28s ", "");
    if (flat.Taken())
        std::printf("flat %.0f -> %.0f (spread %.1f -> %.1f, %.0f%%)", flat.levelIn, flat.levelOut, flat.spreadIn,
                    flat.spreadOut, 100 * flat.share);
    else
        std::printf("flat -");
    if (saturated.Taken())
        std::printf("  saturated local x%.2f, pinned %.1f%% -> %.1f%% (%.1f%%)", saturated.local, saturated.pinnedIn,
                    saturated.pinnedOut, 100 * saturated.share);
    else
        std::printf("  saturated -");
    if (blown.Taken())
        std::printf("  blown whites %.0f -> %.0f (%.2f%%)", blown.before, blown.median, 100 * blown.share);
    else
        std::printf("  blown whites -");
    return v;
}

struct ModeFigures {
    double dark = 1, local = 1, fine = 1, change = 0;
};

ModeFigures ModeOf(const lmtool::Image& in, const Plane& li, const lmtool::Image& out)
{
    const Plane lo = Luma(out);
    ModeFigures m;
    m.dark = DarkFifthOf(li, lo).ratio;
    m.local = LocalContrast(lo) / std::max(1e-6, LocalContrast(li));
    m.fine = LocalContrastAt(lo, 2) / std::max(1e-6, LocalContrastAt(li, 2));
    m.change = MeanChange(in, out);
    return m;
}

struct Arguments {
    bool again = false;
    std::vector<const char*> positional;
    const char* second = nullptr;
    const char* third = nullptr;
    const char* portrait = nullptr;
    const char* contrast = nullptr;
    const char* summary = nullptr;  // a file the table rows are added to
    int editedFirst = -1, editedSecond = -1;  // the engine's already-edited check: 1 fired, 0 not, -1 not told
};

bool Parse(int argc, char** argv, Arguments& a)
{
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const bool more = k + 1 < argc;
        if (arg == "--again")
            a.again = true;
        else if (arg == "--second" && more)
            a.second = argv[++k];
        else if (arg == "--third" && more)
            a.third = argv[++k];
        else if (arg == "--portrait" && more)
            a.portrait = argv[++k];
        else if (arg == "--contrast" && more)
            a.contrast = argv[++k];
        else if (arg == "--summary" && more)
            a.summary = argv[++k];
        else if ((arg == "--edited-first" || arg == "--edited-second") && more) {
            const std::string value = argv[++k];
            if (value != "yes" && value != "no")
                return false;
            (arg == "--edited-first" ? a.editedFirst : a.editedSecond) = value == "yes";
        } else if (arg.rfind("--", 0) == 0)
            return false;
        else
            a.positional.push_back(argv[k]);
    }
    return a.positional.size() == 3;
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments args;
    if (!Parse(argc, argv, args)) {
        std::fprintf(stderr,
                     "usage: retinex_quality [--again] NAME INPUT OUTPUT [--second FILE [--third FILE]]\n"
                     "                       [--portrait FILE] [--contrast FILE] [--edited-first yes|no]\n"
                     "                       [--edited-second yes|no] [--summary FILE]\n");
        return 2;
    }
    const char* name = args.positional[0];
    wxInitializer init;
    try {
        const lmtool::Image in = lmtool::LoadImageFile(args.positional[1]);
        const lmtool::Image out = lmtool::LoadImageFile(args.positional[2]);
        auto load = [&](const char* path) {
            lmtool::Image image = lmtool::LoadImageFile(path);
            if (image.Width() != in.Width() || image.Height() != in.Height())
                throw std::runtime_error(std::string(path) + ": not the size of the input");
            return image;
        };
        if (out.Width() != in.Width() || out.Height() != in.Height()) {
            std::fprintf(stderr, "the two pictures differ in size\n");
            return 1;
        }
        bool passed = true;
        // The table's rows: the first run, the second, and the runs and modes.
        std::string table;
        auto addRow = [&](const char* run, const std::string& cells, const Verdict& v) {
            char head[64];
            std::snprintf(head, sizeof head, "%-22s %-5s", name, run);
            table += head + cells + "  " + (v.Passed() ? "PASS" : "FAIL: " + v.failed) + "\n";
        };
        auto flag = [](int edited) { return edited < 0 ? "     -" : edited ? " fired" : " quiet"; };
        {
            Verdict v = MeasurePair(name, in, out, nullptr, args.again);
            if (args.editedFirst >= 0) {
                std::printf("  edited check %s", args.editedFirst ? "fired" : "quiet");
                // The photographs are untouched: only a run on a result may
                // be taken for an edited picture.
                v.Check(args.again || !args.editedFirst, "edited check");
            }
            v.Print();
            passed = passed && v.Passed();
            addRow(args.again ? "again" : "1st", v.row + "       -" + flag(args.editedFirst), v);
        }
        if (args.second) {
            const Plane li = Luma(in), l1 = Luma(out);
            const lmtool::Image second = load(args.second);
            {
                const std::string label = std::string(name) + ", 2nd run";
                Verdict v = MeasurePair(label.c_str(), out, second, &in, true);
                const double firstChange = MeanChange(in, out), secondChange = MeanChange(out, second);
                const double ratio = secondChange / std::max(1e-6, firstChange);
                std::printf("\n%-28s change x%.2f of the first (%.1f -> %.1f levels)", "", ratio, firstChange,
                            secondChange);
                v.Check(ratio <= 0.5, "second change");
                if (args.editedSecond >= 0)
                    std::printf("  edited check %s", args.editedSecond ? "fired" : "quiet");
                v.Print();
                passed = passed && v.Passed();
                char text[16], cell[32];
                std::snprintf(text, sizeof text, "x%.2f", ratio);
                std::snprintf(cell, sizeof cell, " %7s", text);
                addRow("2nd", v.row + cell + flag(args.editedSecond), v);
            }
            std::string cells;
            auto cell = [&cells](const char* format, double value, bool taken = true) {
                cells += TableCell(format, value, taken);
            };
            Verdict more;
            // The brightest region after each run.
            const HighlightRegion region = FindHighlight(li);
            const std::string label = std::string(name) + ", runs";
            if (!region.found) {
                std::printf("%-28s brightest region -  PASS\n", label.c_str());
                for (int k = 0; k < 4; ++k)
                    cell("", 0, false);
            } else {
                std::vector<HighlightLevels> levels{HighlightOf(region, li), HighlightOf(region, l1),
                                                    HighlightOf(region, Luma(second))};
                if (args.third)
                    levels.push_back(HighlightOf(region, Luma(load(args.third))));
                Verdict v;
                // A region that does not stand out of its surround in the
                // input (a fog, an even sky) is no highlight to keep.
                const bool standsOut = levels[0].region - levels[0].surround >= 8;
                std::printf("%-28s brightest region (surround):", label.c_str());
                for (std::size_t k = 0; k < levels.size(); ++k) {
                    std::printf(" %s%.0f (%.0f)", k ? "-> " : "", levels[k].region, levels[k].surround);
                    if (k > 0) {
                        v.Check(!standsOut || levels[k].region >= levels[k].surround, "highlight under its surround");
                        cell("%+.0f", levels[k].region - levels[k].surround, standsOut);
                    }
                }
                for (std::size_t k = levels.size(); k < 4; ++k)
                    cell("", 0, false);
                cell("%+.0f", levels.back().region - levels[1].region, standsOut);
                v.Check(!standsOut || levels.back().region >= levels[1].region - 4, "highlight darkened by reruns");
                if (!standsOut)
                    std::printf("  (stands out by less than 8 levels: not taken)");
                v.Print();
                passed = passed && v.Passed();
                more.failed = v.failed;
            }
            if (args.portrait || args.contrast) {
                const ModeFigures scenic = ModeOf(in, li, out);
                const std::string modes = std::string(name) + ", modes";
                std::printf("%-28s scenic dark x%.2f local x%.2f fine x%.2f change %.1f", modes.c_str(),
                            scenic.dark, scenic.local, scenic.fine, scenic.change);
                Verdict v;
                if (args.contrast) {
                    const ModeFigures c = ModeOf(in, li, load(args.contrast));
                    std::printf(";  high-contrast dark x%.2f local x%.2f (x%.2f, x%.2f of scenic's)", c.dark,
                                c.local, c.dark / scenic.dark, c.local / scenic.local);
                    v.Check(c.dark >= 1.1 * scenic.dark, "high-contrast shadows");
                    v.Check(c.local >= 1.1 * scenic.local, "high-contrast local");
                    cell("x%.2f", c.dark / scenic.dark);
                    cell("x%.2f", c.local / scenic.local);
                } else {
                    cell("", 0, false);
                    cell("", 0, false);
                }
                if (args.portrait) {
                    const ModeFigures p = ModeOf(in, li, load(args.portrait));
                    std::printf(";  portrait dark x%.2f local x%.2f fine x%.2f change %.1f", p.dark, p.local,
                                p.fine, p.change);
                    v.Check(p.change <= 0.9 * scenic.change, "portrait not lighter");
                    v.Check(p.fine <= scenic.fine, "portrait not smoother");
                    cell("x%.2f", p.change / std::max(1e-6, scenic.change));
                    cell("x%.2f", p.fine / std::max(1e-6, scenic.fine));
                } else {
                    cell("", 0, false);
                    cell("", 0, false);
                }
                v.Print();
                passed = passed && v.Passed();
                if (!v.Passed())
                    more.failed += (more.failed.empty() ? "" : ", ") + v.failed;
            }
            addRow("runs", cells, more);
        }
        if (args.summary) {
            if (std::FILE* file = std::fopen(args.summary, "a")) {
                std::fputs(table.c_str(), file);
                std::fclose(file);
            }
        }
        std::fflush(stdout);
        // 3 for a picture that fails, apart from 1 for one that cannot be
        // measured.
        return passed ? 0 : 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
