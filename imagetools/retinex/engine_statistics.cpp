// Stage 6 of the Retinex engine: the statistics pass. AddRun is compiled for
// each vector width (LUMENADE_WIDE_VECTORS) and takes the pixel model inline,
// which is why PixelModel::EvalRun lives in engine_pixel_model.h.
#include "retinex/engine_statistics.h"

#include <cmath>

namespace lumenade::retinex::engine {

// Evaluates the model for `count` pixels (at most kRun) starting at column i. It bins each
// modelled log luminance and adds the pixel to the histogram, the per-level colour sums, the cast
// sums and the dark tallies. It also records cast samples at every castStride-th column of the
// row.
LUMENADE_WIDE_VECTORS void ToneStats::AddRun(const PixelModel& model, const Surrounds& at, const std::uint8_t* px,
                                             int i, int count, int castStride, int darkLuma)
{
    float y[kRun], d[3][kRun];
    int bin[kRun], luma[kRun];
    PixelModel::Seen seen;
    model.EvalRun(at, i, count, y, d, seen);
    for (int j = 0; j < count; ++j)
        bin[j] = BinOf(y[j]);
    for (int j = 0; j < count; ++j)
        luma[j] = LumaOf(px + 3 * j);
    // Neighbours mostly fall in the same bins: every other pixel goes to a
    // second set of the bins' sums, so that each addition waits on the one
    // two pixels back, not on the one before; the cast's sums are kept for
    // the run, likewise in two.
    double cast[2][3] = {{0, 0, 0}, {0, 0, 0}}, weight[2] = {0, 0};
    // Counts one pixel in the given fine histogram and adds its colour to the coarse level bin;
    // bin * kCoarseBins / kBins maps fine bins onto coarse ones. It joins the cast sums, with
    // weight 1, only when its 8-bit luma lies strictly between the two limits.
    auto add = [&](int j, std::uint64_t* counts, std::array<double, 4>* levels, double* castOf, double& weightOf) {
        ++counts[bin[j]];
        if (luma[j] > kCastLumaAbove && luma[j] < kCastLumaBelow) {
            for (int c = 0; c < 3; ++c)
                castOf[c] += d[c][j];
            weightOf += 1;
        }
        auto& s = levels[bin[j] * kCoarseBins / kBins];
        s[0] += d[0][j];
        s[1] += d[1][j];
        s[2] += d[2][j];
        s[3] += 1;
    };
    int j = 0;
    // Even j go to this object's sums and odd j to m_other's. With count 5, pixels 0, 2 and 4 use
    // the first set and 1 and 3 the second; the odd one left over is added after the loop.
    for (; j + 1 < count; j += 2) {
        add(j, hist.data(), byLevel.data(), cast[0], weight[0]);
        add(j + 1, m_other.hist.data(), m_other.byLevel.data(), cast[1], weight[1]);
    }
    if (j < count)
        add(j, hist.data(), byLevel.data(), cast[0], weight[0]);
    // The two halves of the cast are folded into the totals once per run, not once per pixel.
    for (int c = 0; c < 3; ++c)
        castSum[c] += cast[0][c] + cast[1][c];
    castWeight += weight[0] + weight[1];
    // The dark tally keys on the input's 8-bit luma but bins by modelled luminance; darkLevel
    // turns the surround's log luminance back with exp, less kLogFloor.
    for (int k = 0; k < count; ++k)
        if (luma[k] <= darkLuma) {
            ++darkHist[bin[k]];
            darkLevel += std::exp(at.luma[i + k]) - kLogFloor;
        }
    // The cast as the picture shows it.
    const LabTables& lab = LabTables::Get();
    // The first k puts samples on picture columns that are multiples of castStride, whatever the
    // run's start. With castStride 5 and i 12, k starts at (5 - 2) % 5 = 3, which is column 15.
    for (int k = (castStride - i % castStride) % castStride; k < count; k += castStride) {
        const std::uint8_t* p = px + 3 * k;
        CastSample s;
        lab.Of(p, s.y, s.lab[0], s.lab[1]);
        // Chroma is tested squared against the squared limit, so no square root is needed.
        if (s.y < kCastLightFrom || s.y > kCastLightTo ||
            s.lab[0] * s.lab[0] + s.lab[1] * s.lab[1] >= kCastChromaBelow * kCastChromaBelow)
            continue;
        // The Lab test above uses the picture's own luminance; the sample then stores the model's.
        s.y = y[k];
        const float mean = (at.logColour[0][i + k] + at.logColour[1][i + k] + at.logColour[2][i + k]) / 3;
        for (int c = 0; c < 3; ++c) {
            s.own[c] = d[c][k] - seen.around[c][k];
            s.around[c] = seen.around[c][k];
            // The input's log colour is taken relative to the mean of its three channels, so the
            // three values sum to zero.
            s.input[c] = at.logColour[c][i + k] - mean;
        }
        s.keep = Ramp(static_cast<float>(std::min({p[0], p[1], p[2]})), kOwnColourFrom, kOwnColourTo);
        // As the renderer scales a textured saturated colour back to the
        // knee below white (its own saturation standing for that of its
        // neighbourhood).
        const float saturated = Ramp(std::max({s.input[0], s.input[1], s.input[2]}), kSaturatedFrom, kSaturatedTo);
        const float textured =
            at.texture ? Ramp(at.texture[i + k], kSaturatedTextureFrom, kSaturatedTextureTo) : 0.0f;
        // A product of the three factors: zero whenever the pixel isn't saturated, keeps its own
        // colour fully, or has no texture row.
        s.knee = saturated * (1.0f - s.keep) * textured;
        castSamples.push_back(s);
    }
}

// Folds another gather's totals into this one, including its m_other histogram and level sums;
// this object's own m_other is not touched.
void ToneStats::Add(const ToneStats& o)
{
    for (int i = 0; i < kBins; ++i) {
        hist[i] += o.hist[i] + o.m_other.hist[i];
        darkHist[i] += o.darkHist[i];
    }
    for (int c = 0; c < 3; ++c)
        castSum[c] += o.castSum[c];
    castWeight += o.castWeight;
    darkLevel += o.darkLevel;
    castSamples.insert(castSamples.end(), o.castSamples.begin(), o.castSamples.end());
    for (int i = 0; i < kCoarseBins; ++i)
        for (int k = 0; k < 4; ++k)
            byLevel[i][k] += o.byLevel[i][k] + o.m_other.byLevel[i][k];
}

ToneStats GatherToneStats(const RgbImage& image, const SurroundRows& rows, const PixelModel& model, int darkLuma)
{
    const int w = image.width, h = image.height;
    // Pictures of at least kSampledFrom pixels are read on every second row only. gatheredRows
    // rounds up: h 3001 with step 2 gives 1501 rows, 0 to 3000.
    const int rowStep = static_cast<std::ptrdiff_t>(w) * h >= kSampledFrom ? 2 : 1;
    const int gatheredRows = (h + rowStep - 1) / rowStep;
    const std::ptrdiff_t gathered = static_cast<std::ptrdiff_t>(w) * gatheredRows;
    // Aims at about kCastSamples cast samples in all, with the stride kept between 1 and the
    // width.
    const int castStride = static_cast<int>(std::clamp<std::ptrdiff_t>(gathered / kCastSamples, 1, w));
    ToneStats stats;
    // Room for a sample at every place one is taken: grown as the tasks'
    // samples come in, the vector was copied to fresh memory time and
    // again, some 10 MB at the end.
    stats.castSamples.reserve(static_cast<std::size_t>(gatheredRows) * ((w + castStride - 1) / castStride));
    ParallelGather<ToneStats>(
        0, gatheredRows, 16,
        [&](int r0, int r1, ToneStats& local) {
            SurroundRows::Scratch& scratch = SurroundRows::ThreadScratch();
            // Turns gathered-row indices back into picture rows, never past h.
            for (int row = r0 * rowStep; row < std::min(h, r1 * rowStep); row += rowStep) {
                const std::uint8_t* line = image.pixels + row * image.stride;
                const Surrounds at = rows.Row(row, scratch);
                for (int x0 = 0; x0 < w; x0 += kRun)
                    local.AddRun(model, at, line + 3 * x0, x0, std::min(kRun, w - x0), castStride,
                                   darkLuma);
            }
        },
        [&](const ToneStats& local) { stats.Add(local); });
    // sampled ends equal to `gathered`; MeanColourAtEnd measures its share against it.
    for (int row = 0; row < h; row += rowStep)
        stats.sampled += w;
    stats.darkLuma = darkLuma;
    return stats;
}

const LabTables& LabTables::Get()
{
    // Built once, on first use, as a function-local static. linear holds the sRGB decode, and
    // entry 256 repeats 255 so its step is zero. cube holds the Lab cube-root function with its
    // linear toe. The *Steps arrays interleave each value with the difference to the next, for
    // interpolation.
    static const LabTables tables = [] {
        LabTables t;
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            t.linear[v] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        t.linear[256] = t.linear[255];
        float cube[kCubeSteps + 2];
        for (int i = 0; i < kCubeSteps + 2; ++i) {
            const double x = static_cast<double>(i) / kCubeSteps;
            cube[i] = static_cast<float>(x > 0.008856 ? std::cbrt(x) : 7.787 * x + 16.0 / 116.0);
        }
        for (int i = 0; i < 256; ++i) {
            t.linearSteps[2 * i] = t.linear[i];
            t.linearSteps[2 * i + 1] = t.linear[i + 1] - t.linear[i];
        }
        for (int i = 0; i <= kCubeSteps; ++i) {
            t.cubeSteps[2 * i] = cube[i];
            t.cubeSteps[2 * i + 1] = cube[i + 1] - cube[i];
        }
        return t;
    }();
    return tables;
}

double LumaPercentile(const ToneStats& stats, double share)
{
    // Bins start at kYMin and are 1/kBinsPerUnit wide in log luminance.
    return Percentile(stats.hist.data(), kBins, kYMin, 1.0 / kBinsPerUnit, share);
}

void MeanColourBetween(const ToneStats& stats, double from, double to, double colour[3])
{
    auto coarseBin = [&](double share) {
        return BinOf(static_cast<float>(LumaPercentile(stats, share))) * kCoarseBins / kBins;
    };
    double sum[3] = {0, 0, 0}, count = 0;
    // Both ends are inclusive coarse bins found from the luminance percentiles; with no pixels in
    // them the colour is zero.
    for (int j = coarseBin(from); j <= coarseBin(to); ++j) {
        for (int c = 0; c < 3; ++c)
            sum[c] += stats.byLevel[j][c];
        count += stats.byLevel[j][3];
    }
    for (int c = 0; c < 3; ++c)
        colour[c] = count > 0 ? sum[c] / count : 0.0;
}

void MeanColourAtEnd(const ToneStats& stats, bool fromTop, double share, float colour[3])
{
    double sum[3] = {0, 0, 0}, count = 0;
    const double want = share * stats.sampled;
    // Whole coarse bins are added from the chosen end until the count reaches share times sampled,
    // so the last bin may overshoot. A share of 0 adds nothing and gives zero colour.
    for (int j = 0; j < kCoarseBins && count < want; ++j) {
        const auto& level = stats.byLevel[fromTop ? kCoarseBins - 1 - j : j];
        for (int c = 0; c < 3; ++c)
            sum[c] += level[c];
        count += level[3];
    }
    for (int c = 0; c < 3; ++c)
        colour[c] = count > 0 ? static_cast<float>(sum[c] / count) : 0.0f;
}

}  // namespace lumenade::retinex::engine
