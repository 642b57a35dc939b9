// Quality figures of a Retinex result against its input photograph.
//
// What it gains:
//   dark fifth   mean luminance of the darkest fifth of the input's pixels,
//                after over before (the same pixels);
//   local        standard deviation of luminance minus its Gaussian blur at
//                sigma 8, after over before;
//   colour       Hasler and Suesstrunk's colourfulness, after over before.
// What it must not do:
//   crushed      share of pixels plainly visible in the input (luminance 30
//                and more) that come out black (luminance 8 and less): a
//                vivid colour that the tone curve's black point took;
//   clipped      share of output pixels at pure black or white (all channels
//                <= 1 or all >= 254);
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
//                to region. Beside it, the figure against the picture's curve
//                as a whole (the median output at each input level), which
//                takes a dark corner lifted more than a dark object of the
//                same level elsewhere for noise;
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
//                (chroma < 6) gains ("cast");
//   black        the 1st percentile of L*, before and after.
// Usage: retinex_quality [--again] NAME INPUT OUTPUT; prints one line, and
// PASS when noise <= 1.3, both halos <= 5 % above the input's after the
// tone curve, hue < 5 degrees, cast <= 3, black raised by at most 8 L* where the
// input's is below 10, clipped <= 2 %, crushed <= 0.01 % and, unless --again
// (a second run on a result, which only has to stay clean), dark fifth >= 1.4,
// local >= 1 and colour >= 0.7.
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

double LocalContrast(const Plane& luma)
{
    std::vector<float> blurred = luma.v;
    lumenade::retinex::RecursiveGaussian(8).Blur(blurred.data(), luma.width, luma.height, luma.width);
    double s = 0, s2 = 0;
    for (std::size_t i = 0; i < luma.v.size(); ++i) {
        const double d = luma.v[i] - blurred[i];
        s += d;
        s2 += d * d;
    }
    const double n = static_cast<double>(luma.v.size());
    return std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n)));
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

double ClippedShare(const lmtool::Image& image)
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

}  // namespace

int main(int argc, char** argv)
{
    const bool again = argc == 5 && std::strcmp(argv[1], "--again") == 0;
    if (argc != 4 && !again) {
        std::fprintf(stderr, "usage: retinex_quality [--again] NAME INPUT OUTPUT\n");
        return 2;
    }
    char** args = argv + (again ? 2 : 1);
    wxInitializer init;
    try {
        lmtool::Image in = lmtool::LoadImageFile(args[1]);
        lmtool::Image out = lmtool::LoadImageFile(args[2]);
        if (in.Width() != out.Width() || in.Height() != out.Height()) {
            std::fprintf(stderr, "the two pictures differ in size\n");
            return 1;
        }
        const Plane li = Luma(in), lo = Luma(out);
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
        const double dark = (after + 1e-9) / (before + 1e-9);
        const double local = LocalContrast(lo) / LocalContrast(li);
        // A grey picture has no colourfulness to compare with: it keeps
        // x1 while it stays grey.
        constexpr double kNoColour = 1e-3;
        const double colour = (Colourfulness(out) + kNoColour) / (Colourfulness(in) + kNoColour);
        const double clipped = 100.0 * ClippedShare(out);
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

        const bool gains = dark >= 1.4 && local >= 1.0 && colour >= 0.7;
        const bool clean = clipped <= 2.0 && crushed <= 0.01 && noise.gain <= 1.3 &&
                           halo.output <= halo.toned + 5.0 && wide.output <= wide.toned + 5.0 &&
                           colours.hue < 5.0 && colours.cast <= 3.0 &&
                           (colours.blackIn >= 10 || colours.blackOut - colours.blackIn <= 8.0);
        std::printf("%-28s dark fifth x%.2f (%.0f -> %.0f)  local x%.2f  colour x%.2f  clipped %.2f%%  crushed "
                    "%.3f%%\n",
                    args[0], dark, before / fifth, after / fifth, local, colour, clipped, crushed);
        std::printf("%-28s noise x%.2f (%.1f -> %.1f, %d blocks; x%.2f on the whole curve)  halo %.1f%% (input "
                    "%.1f%% toned, %.1f%% as is, %d edges)  wide %.1f%% (%.1f%%, %d)\n",
                    "", noise.gain, noise.before, noise.after, noise.blocks, noise.globalGain, halo.output,
                    halo.toned, halo.input, halo.edges, wide.output, wide.toned, wide.edges);
        std::printf("%-28s highlight hue %.1f deg  cast %+.1f (%.1f%% near white)  black L* %.1f -> %.1f  %s\n", "",
                    colours.hue, colours.cast, 100.0 * colours.highlights, colours.blackIn, colours.blackOut,
                    clean && (again || gains) ? "PASS" : "FAIL");
        // 3 for a picture that fails, apart from 1 for one that cannot be
        // measured.
        return clean && (again || gains) ? 0 : 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
