// Stage 8 of the Retinex engine: white and black balance, and the cast held
// to the input's.
#include "retinex/engine_colour_cast.h"

#include <algorithm>
#include <cmath>

namespace lumenade::retinex::engine {

namespace {

// The mean CIELAB a* and b* of the cast's samples as the renderer makes them
// (see Renderer::Run) with `shift` and `shadow` taken out, the neutral hold
// included, and their mean colour in logs.
struct Rendered {
    double lab[2] = {0, 0};
    double colour[3] = {0, 0, 0};
    double count = 0;
    double Chroma() const { return count > 0 ? std::hypot(lab[0], lab[1]) / count : 0.0; }
};

// The samples' rendering a block at a time: the tone curve, the casts and
// the CIELAB of the neutral hold's test and of the result in loops that
// vectorise, the library's exponentials and the hold of the samples it
// takes apart, then the sums in the samples' order. One sample at a time,
// each of the table look-ups was its own, and the cast hold rendered its
// 200,000 samples several times over: about 5 % of a run.
constexpr int kBlock = 256;
static_assert(kBlock <= kRun, "the CIELAB runs take up to kRun pixels");

// What of the samples' rendering no shift changes, worked out once for all
// the renderings the cast hold tries: each sample's level through the tone
// curve and its input's chroma.
struct Fixed {
    std::vector<float> level, chroma;
};

LUMENADE_WIDE_VECTORS void FixBlock(const ToneStats::CastSample* samples, int count,
                                    const std::vector<float>& toneTable, float* level, float* chroma)
{
    const float* tone = toneTable.data();
    for (int j = 0; j < count; ++j) {
        const ToneStats::CastSample& s = samples[j];
        const float f = Min(Max((s.y - kYMin) * kBinsPerUnit, 0.0f), static_cast<float>(kBins));
        const int k = std::min(static_cast<int>(f), kBins - 1);
        level[j] = tone[k] + (f - static_cast<float>(k)) * (tone[k + 1] - tone[k]);
        chroma[j] = std::hypot(s.lab[0], s.lab[1]);
    }
}

Fixed FixSamples(const ToneStats& stats, const std::vector<float>& toneTable)
{
    const auto& samples = stats.castSamples;
    Fixed fixed;
    fixed.level.resize(samples.size());
    fixed.chroma.resize(samples.size());
    ParallelFor(0, static_cast<int>(samples.size()), 4096, [&](int from, int to) {
        FixBlock(samples.data() + from, to - from, toneTable, fixed.level.data() + from, fixed.chroma.data() + from);
    });
    return fixed;
}

LUMENADE_WIDE_VECTORS void RenderBlock(const ToneStats::CastSample* samples, const float* level,
                                       const float* inputChroma, int count, const float shift[3],
                                       const float shadow[3], float aroundShare, Rendered& r)
{
    const LabTables& lab = LabTables::Get();
    const float shadowScale = 1.0f / (255.0f * kBlackBalanceReach);
    const float knee = 255.0f * std::exp(-kSaturatedHeadroom);
    float x[3][kBlock], v[3][kBlock], la[kBlock], lb[kBlock];
    // The samples' fields side by side first, so that the arithmetic
    // vectorises.
    float own[3][kBlock], around[3][kBlock], input[3][kBlock], keep[kBlock];
    for (int j = 0; j < count; ++j) {
        const ToneStats::CastSample& s = samples[j];
        for (int c = 0; c < 3; ++c) {
            own[c][j] = s.own[c];
            around[c][j] = s.around[c];
            input[c][j] = s.input[c];
        }
        keep[j] = s.keep;
    }
    for (int j = 0; j < count; ++j) {
        const float shadowWeight = Max(0.0f, 1.0f - level[j] * shadowScale);
        float o[3], t[3];
        for (int c = 0; c < 3; ++c) {
            o[c] = own[c][j];
            t[c] = shift[c] + shadowWeight * shadow[c] - aroundShare * around[c][j];
        }
        const float ownMean = (o[0] + o[1] + o[2]) / 3, tMean = (t[0] + t[1] + t[2]) / 3;
        float along = 0, size = 0;
        for (int c = 0; c < 3; ++c) {
            along += (o[c] - ownMean) * (t[c] - tMean);
            size += (t[c] - tMean) * (t[c] - tMean);
        }
        const float carried = Min(Max(along / Max(size, kLeastCast), 0.0f), 1.0f);
        for (int c = 0; c < 3; ++c)
            x[c][j] = (1.0f - keep[j]) * (o[c] - carried * t[c]) + keep[j] * input[c][j];
    }
    for (int j = 0; j < count; ++j)
        for (int c = 0; c < 3; ++c)
            v[c][j] = level[j] * std::exp(x[c][j]);
    const float* const vs[3] = {v[0], v[1], v[2]};
    HoldNeutral(lab, inputChroma, vs, count, [&](int j, float share) {
        float xj[3] = {x[0][j], x[1][j], x[2][j]}, vj[3] = {v[0][j], v[1][j], v[2][j]};
        HoldBy(share, xj, vj);
        for (int c = 0; c < 3; ++c) {
            x[c][j] = xj[c];
            v[c][j] = vj[c];
        }
    });
    float scaled[3][kBlock], lin[3][kBlock];
    for (int j = 0; j < count; ++j) {
        const float v0 = v[0][j], v1 = v[1][j], v2 = v[2][j];
        const float top = Max(Max(Max(0.0f, v0), v1), v2);
        // Past white scaled back to white; a textured saturated colour to
        // the knee below it, whose lesser brightness comes out with less
        // chroma: left out, the cast of a bright blue sky was taken for
        // more than it came out with, and more of its blue was taken out.
        const float k255 = top > 255.0f ? 255.0f / top : 1.0f;
        const float scale = k255 + samples[j].knee * (Min(1.0f, knee / Max(top, 1.0f)) - k255);
        scaled[0][j] = scale * v0;
        scaled[1][j] = scale * v1;
        scaled[2][j] = scale * v2;
    }
    for (int c = 0; c < 3; ++c)
        lab.LinearRun(scaled[c], count, lin[c]);
    lab.AbOfLinearRun(lin[0], lin[1], lin[2], count, la, lb);
    for (int j = 0; j < count; ++j) {
        for (int c = 0; c < 3; ++c)
            r.colour[c] += x[c][j];
        r.lab[0] += la[j];
        r.lab[1] += lb[j];
        r.count += 1;
    }
}

Rendered Render(const ToneStats& stats, const Fixed& fixed, const float shift[3], const float shadow[3],
                float aroundShare)
{
    const auto& samples = stats.castSamples;
    Rendered all;
    ParallelGather<Rendered>(
        0, static_cast<int>(samples.size()), 4096,
        [&](int from, int to, Rendered& r) {
            for (int i = from; i < to; i += kBlock)
                RenderBlock(samples.data() + i, fixed.level.data() + i, fixed.chroma.data() + i,
                            std::min(kBlock, to - i), shift, shadow, aroundShare, r);
        },
        [&](const Rendered& r) {
            for (int k = 0; k < 2; ++k)
                all.lab[k] += r.lab[k];
            for (int c = 0; c < 3; ++c)
                all.colour[c] += r.colour[c];
            all.count += r.count;
        });
    return all;
}

}  // namespace

ColourCasts MeasureCasts(const ToneStats& stats, const std::vector<float>& toneTable, bool whiteBalance,
                         bool blackBalance)
{
    ColourCasts casts;
    if (whiteBalance && stats.castWeight > 0) {
        float highlights[3];
        MeanColourAtEnd(stats, true, kHighlightShare, highlights);
        for (int c = 0; c < 3; ++c) {
            const float mid = static_cast<float>(stats.castSum[c] / stats.castWeight);
            if (mid * highlights[c] > 0) {
                const float agreed = std::abs(mid) < std::abs(highlights[c]) ? mid : highlights[c];
                casts.shift[c] = std::clamp(kWhiteBalanceShare * agreed, -kWhiteBalanceLimit, kWhiteBalanceLimit);
            }
        }
    }
    float shadow[3] = {0, 0, 0};
    if (blackBalance)
        MeanColourAtEnd(stats, false, kBlackBalanceShare, shadow);
    // The cast the picture comes out with, held to the one it went in with
    // less the share of it that white balance takes out: more of it comes
    // out, or less of white balance's, by a shift along the rendered cast's
    // own colour.
    if (whiteBalance && !stats.castSamples.empty() && !toneTable.empty()) {
        double before[2] = {0, 0};
        for (const auto& s : stats.castSamples)
            for (int k = 0; k < 2; ++k)
                before[k] += s.lab[k];
        const double count = static_cast<double>(stats.castSamples.size());
        const double in = std::hypot(before[0], before[1]) / count;
        const Fixed fixed = FixSamples(stats, toneTable);
        auto rendered = [&](const float shift[3], float aroundShare = 1) {
            float rest[3];
            for (int c = 0; c < 3; ++c)
                rest[c] = shadow[c] - shift[c];
            return Render(stats, fixed, shift, rest, aroundShare);
        };
        const float none[3] = {0, 0, 0};
        const Rendered balanced = rendered(casts.shift);
        const double unbalanced = rendered(none).Chroma(), out = balanced.Chroma();
        // White balance's share of a warm cast only: a cool one in a daylight
        // picture is mostly its blue sky and water.
        const double warm = in > 0 ? Ramp(static_cast<float>(before[1] / count / in), 0.0f, kWarmCastFrom) : 0.0;
        const double kept = unbalanced > out ? out / unbalanced : 1.0;
        const double most = in * (1.0 - warm * (1.0 - kept)), least = kCastLeast * most;
        // The share of the pixels looked at that the samples are.
        const double looked = stats.sampled / std::max(1.0, std::floor(stats.sampled / kCastSamples));
        const float judged = Ramp(static_cast<float>(count / looked), static_cast<float>(kCastHoldFrom),
                                  static_cast<float>(kCastHoldTo));
        if (judged > 0 && (out > most || out < least)) {
            const ColourCasts unheld = casts;
            const double goal = out > most ? most : least;
            // First along the rendered cast's mean colour in logs, 1 taking
            // it all out, into `shift`: the shift that brings the rendered
            // cast nearest the goal. Less is taken out by giving up white
            // balance's shift, never by going past it: a shift the other way
            // would take the opposite colour out of the pixels that have it
            // (a sunset's blue sky).
            float along[3], shift[3];
            for (int c = 0; c < 3; ++c)
                along[c] = static_cast<float>(balanced.colour[c] / balanced.count);
            auto shifted = [&](double by, float to[3]) {
                for (int c = 0; c < 3; ++c) {
                    const float s0 = casts.shift[c];
                    to[c] = s0 + std::clamp(static_cast<float>(by) * along[c], -kCastHoldLimit, kCastHoldLimit);
                    if (by < 0)
                        to[c] = std::clamp(to[c], std::min(s0, 0.0f), std::max(s0, 0.0f));
                }
            };
            double lo = out > most ? 0.0 : -1.0, hi = out > most ? 1.0 : 0.0;
            for (int step = 0; step < kCastHoldSteps; ++step) {
                const double mid = 0.5 * (lo + hi);
                shifted(mid, shift);
                (rendered(shift).Chroma() > goal ? lo : hi) = mid;
            }
            shifted(out > most ? hi : lo, shift);
            const bool gaveUp = lo <= -1.0;
            const Rendered held = rendered(shift);
            // The cast held keeps the input's hue: the mean CIELAB colour
            // the goal asks for. The mean of the logs may point elsewhere:
            // where a warm foreground and a blue sky nearly cancel in CIELAB,
            // the logs' mean of the dim foreground is still warm (a dim
            // colour has large log ratios and little chroma), and taking
            // that out made the picture blue; where a magenta cast was taken
            // out of a night sky, the blue went more than the red, and its
            // pale galaxies turned. Where the hold along the logs' mean
            // misses that colour by more than kCastHoldSlack, the shift is
            // found in CIELAB: by the slope of the rendered mean a* and b*
            // over small shifts along two colour directions, a few steps
            // towards that colour, each no longer than the samples' own mean
            // colour (all there is to take out), and the whole no longer than
            // the hold along the logs' mean (each pixel takes the shift as
            // far as its own colour carries it, grain and all: a longer one
            // brings up the grain of a dim channel).
            const double toward = Max(in, 1e-9);
            const double target[2] = {goal * before[0] / count / toward, goal * before[1] / count / toward};
            auto miss = [&](const Rendered& r) {
                return std::hypot(r.lab[0] / r.count - target[0], r.lab[1] / r.count - target[1]);
            };
            const double missed = miss(held);
            if (missed > kCastHoldSlack) {
                static const float kDirections[2][3] = {{0.70710678f, -0.70710678f, 0.0f},
                                                        {0.40824829f, 0.40824829f, -0.81649658f}};
                const double mean = (along[0] + along[1] + along[2]) / 3.0;
                double own = 0, budget = 0;
                for (int c = 0; c < 3; ++c) {
                    own += (along[c] - mean) * (along[c] - mean);
                    budget += (shift[c] - casts.shift[c]) * (shift[c] - casts.shift[c]);
                }
                const double reach = std::sqrt(own);
                budget = std::sqrt(budget);
                float at[3];
                std::copy(casts.shift, casts.shift + 3, at);
                Rendered now = balanced;
                for (int step = 0; step < kCastHueSteps; ++step) {
                    double slope[2][2];
                    for (int d = 0; d < 2; ++d) {
                        float probe[3];
                        for (int c = 0; c < 3; ++c)
                            probe[c] = at[c] + kCastProbe * kDirections[d][c];
                        const Rendered r = rendered(probe);
                        for (int k = 0; k < 2; ++k)
                            slope[k][d] = (r.lab[k] / r.count - now.lab[k] / now.count) / kCastProbe;
                    }
                    const double da = target[0] - now.lab[0] / now.count, db = target[1] - now.lab[1] / now.count;
                    const double det = slope[0][0] * slope[1][1] - slope[0][1] * slope[1][0];
                    if (!(std::abs(det) > 1e-9))
                        break;
                    double x[2] = {(da * slope[1][1] - db * slope[0][1]) / det,
                                   (db * slope[0][0] - da * slope[1][0]) / det};
                    const double size = std::hypot(x[0], x[1]);
                    if (size > reach)
                        for (double& v : x)
                            v *= reach / size;
                    float next[3];
                    double length = 0;
                    for (int c = 0; c < 3; ++c) {
                        const float s0 = casts.shift[c];
                        next[c] = at[c] + static_cast<float>(x[0] * kDirections[0][c] + x[1] * kDirections[1][c]);
                        next[c] = std::clamp(next[c], s0 - kCastHoldLimit, s0 + kCastHoldLimit);
                        // Less is taken out by giving up white balance's
                        // shift only, as above.
                        if (out < least)
                            next[c] = std::clamp(next[c], std::min(s0, 0.0f), std::max(s0, 0.0f));
                        length += (next[c] - s0) * (next[c] - s0);
                    }
                    length = std::sqrt(length);
                    if (length > budget)
                        for (int c = 0; c < 3; ++c)
                            next[c] = casts.shift[c] + static_cast<float>(budget / length) * (next[c] - casts.shift[c]);
                    const Rendered r = rendered(next);
                    if (!(miss(r) < miss(now)))
                        break;
                    std::copy(next, next + 3, at);
                    now = r;
                }
                // Taken where it comes nearer that colour without going
                // further from the chroma the hold asks for.
                const double off = std::abs(held.Chroma() - goal);
                if (miss(now) < missed && std::abs(now.Chroma() - goal) <= Max(off, kCastHoldSlack))
                    std::copy(at, at + 3, shift);
            }
            std::copy(shift, shift + 3, casts.shift);
            // White balance's shift given up and still short: less of the
            // neighbourhoods' colour comes out along the cast.
            if (out < least && gaveUp && rendered(casts.shift).Chroma() < least) {
                double less = kLeastAroundShare, more = 1.0;
                for (int step = 0; step < kCastHoldSteps; ++step) {
                    const double mid = 0.5 * (less + more);
                    (rendered(casts.shift, static_cast<float>(mid)).Chroma() < least ? more : less) = mid;
                }
                casts.around = static_cast<float>(less);
            }
            for (int c = 0; c < 3; ++c)
                casts.shift[c] = unheld.shift[c] + judged * (casts.shift[c] - unheld.shift[c]);
            casts.around = unheld.around + judged * (casts.around - unheld.around);
        }
    }
    if (blackBalance)
        for (int c = 0; c < 3; ++c)
            casts.shadow[c] = shadow[c] - casts.shift[c];
    return casts;
}

}  // namespace lumenade::retinex::engine
