// Stage 4 of the Retinex engine: preparing the surrounds, and taking them a
// row at a time. The row loops are compiled for each vector width
// (LUMENADE_WIDE_VECTORS).
#include "retinex/engine_surrounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace lumenade::retinex::engine {

namespace {

// Along a row of `count` pixels, from their bytes and their logPixel and
// logColour: their log luminance, the logs of their eye-weighted sums plus
// the log floor and plus the chroma floor, and their own light in each (see
// Surrounds); in a loop that vectorises.
LUMENADE_WIDE_VECTORS void SeenRow(const std::uint8_t* __restrict px, int count, const float* const logs[3],
                                   const float* const colours[3], float* __restrict luma, float* __restrict eyeLuma,
                                   float* __restrict eyeColour, float* __restrict ownLight,
                                   float* __restrict ownColourLight)
{
    const float* __restrict l0 = logs[0];
    const float* __restrict l1 = logs[1];
    const float* __restrict l2 = logs[2];
    const float* __restrict c0 = colours[0];
    const float* __restrict c1 = colours[1];
    const float* __restrict c2 = colours[2];
    for (int x = 0; x < count; ++x) {
        const float mean = (l0[x] + l1[x] + l2[x]) * (1.0f / 3.0f);
        const float eye = EyeSum(px + 3 * x);
        const float ofLuma = FastLog(eye + kLogFloor), ofColour = FastLog(eye + kChromaFloor);
        luma[x] = mean;
        eyeLuma[x] = ofLuma;
        eyeColour[x] = ofColour;
        ownLight[x] = ofLuma - mean;
        ownColourLight[x] = ofColour - (c0[x] + c1[x] + c2[x]) * (1.0f / 3.0f);
    }
}

// How much brighter the eye sees a pixel than the mean of its channels' logs
// says: in the log luminance, the log of its bytes' eye-weighted sum plus the
// log floor over the plain mean of its logPixel; in the colour d, through the
// colour's gain, the log of that sum plus the chroma floor over the mean of
// its logColour. Along a row, from the sums of the pixels' logPixel, or of
// their logColour, in `light`, which gets the result; in loops that vectorise.
LUMENADE_WIDE_VECTORS void LightOfLumaRow(const std::uint8_t* px, int count, float* light)
{
    for (int x = 0; x < count; ++x)
        light[x] = FastLog(EyeSum(px + 3 * x) + kLogFloor) - light[x] * (1.0f / 3.0f);
}

LUMENADE_WIDE_VECTORS void LightOfColourRow(const std::uint8_t* px, int count, float colourFromLog, float* light)
{
    for (int x = 0; x < count; ++x)
        light[x] = colourFromLog * (FastLog(EyeSum(px + 3 * x) + kChromaFloor) - light[x] * (1.0f / 3.0f));
}

// Along a row, the sums over the channels of their logPixel and of their
// logColour, and the logPixel of the brightest channel, by table: the bytes
// apart first, then the look-ups in loops that vectorise (as LogRows).
LUMENADE_WIDE_VECTORS void LogSumsRow(const std::uint8_t* __restrict px, int count,
                                      const float* __restrict logPixel, const float* __restrict logColour,
                                      float* __restrict ofLuma, float* __restrict ofColour)
{
    int v[3][kSplitStretch];
    for (int x0 = 0; x0 < count; x0 += kSplitStretch) {
        const int n = std::min(kSplitStretch, count - x0);
        SplitChannels(px + 3 * x0, n, v);
        for (int x = 0; x < n; ++x)
            ofLuma[x0 + x] = logPixel[v[0][x]] + logPixel[v[1][x]] + logPixel[v[2][x]];
        for (int x = 0; x < n; ++x)
            ofColour[x0 + x] = logColour[v[0][x]] + logColour[v[1][x]] + logColour[v[2][x]];
    }
}

LUMENADE_WIDE_VECTORS void BrightestLogRow(const std::uint8_t* __restrict px, int count,
                                           const float* __restrict logPixel, float* __restrict out)
{
    constexpr int kStretch = 256;
    int v[kStretch];
    for (int x0 = 0; x0 < count; x0 += kStretch) {
        const int n = std::min(kStretch, count - x0);
        const std::uint8_t* p = px + 3 * x0;
        for (int x = 0; x < n; ++x)
            v[x] = std::max(p[3 * x], std::max(p[3 * x + 1], p[3 * x + 2]));
        for (int x = 0; x < n; ++x)
            out[x0 + x] = logPixel[v[x]];
    }
}

// The channels' logPixel and logColour along a row, by table: the bytes
// apart first, then the look-ups, each in a loop the compiler vectorises
// (with the bytes' three-apart loads in the same loop it took the look-ups
// one at a time).
LUMENADE_WIDE_VECTORS void LogRows(const std::uint8_t* __restrict px, int count, const float* __restrict logPixel,
                                   const float* __restrict logColour, float* __restrict l0, float* __restrict l1,
                                   float* __restrict l2, float* __restrict c0, float* __restrict c1,
                                   float* __restrict c2)
{
    int v[3][kSplitStretch];
    for (int x0 = 0; x0 < count; x0 += kSplitStretch) {
        const int n = std::min(kSplitStretch, count - x0);
        SplitChannels(px + 3 * x0, n, v);
        for (int x = 0; x < n; ++x) {
            l0[x0 + x] = logPixel[v[0][x]];
            l1[x0 + x] = logPixel[v[1][x]];
            l2[x0 + x] = logPixel[v[2][x]];
        }
        for (int x = 0; x < n; ++x) {
            c0[x0 + x] = logColour[v[0][x]];
            c1[x0 + x] = logColour[v[1][x]];
            c2[x0 + x] = logColour[v[2][x]];
        }
    }
}

// The lone plane's codes: logs in steps of 1/kLoneCode.
constexpr float kLoneCode = 4096.0f;

// The log of the pixels' eye-weighted sums plus the log floor, along a row.
LUMENADE_WIDE_VECTORS void EyeLogRow(const std::uint8_t* px, int count, float* eye)
{
    for (int x = 0; x < count; ++x)
        eye[x] = FastLog(EyeSum(px + 3 * x) + kLogFloor);
}

// A row of the lone plane's codes in logs, in a loop that vectorises.
LUMENADE_WIDE_VECTORS void LoneOfCodes(const std::int16_t* __restrict codes, int count, float* __restrict lone)
{
    for (int x = 0; x < count; ++x)
        lone[x] = codes[x] * (1.0f / kLoneCode);
}

// Along a row, from its eye logs and those of the rows above and below it
// (each with the end pixels repeated one past either end): how far each
// pixel that lies below all but one of its eight neighbours lies below
// their median, or above it where it lies above all but one, in the lone
// plane's codes. All but one, so that a pair stands alone as a single pixel
// does; between the second and the third lowest (highest) neighbour, by
// degrees, so that the figure runs smoothly to 0 where the pixel lies among
// its neighbours. The median, not the nearest neighbour, so that the whole
// depth of a dip in smooth surroundings counts.
LUMENADE_WIDE_VECTORS void LoneRow(const float* above, const float* row, const float* below, int count,
                                   std::int16_t* lone)
{
    for (int x = 0; x < count; ++x) {
        float n[8] = {above[x - 1], above[x], above[x + 1], row[x - 1],
                      row[x + 1],   below[x - 1], below[x], below[x + 1]};
        // Sorted by a network of 19 exchanges.
        auto order = [&n](int a, int b) {
            const float lo = Min(n[a], n[b]);
            n[b] = Max(n[a], n[b]);
            n[a] = lo;
        };
        order(0, 2), order(1, 3), order(4, 6), order(5, 7);
        order(0, 4), order(1, 5), order(2, 6), order(3, 7);
        order(0, 1), order(2, 3), order(4, 5), order(6, 7);
        order(2, 4), order(3, 5);
        order(1, 4), order(3, 6);
        order(1, 2), order(3, 4), order(5, 6);
        const float own = row[x];
        const float off = own - 0.5f * (n[3] + n[4]);
        const float pit = Min(Max((n[2] - own) / Max(n[2] - n[1], 1e-6f), 0.0f), 1.0f);
        const float peak = Min(Max((own - n[5]) / Max(n[6] - n[5], 1e-6f), 0.0f), 1.0f);
        const float v = Min(off, 0.0f) * pit + Max(off, 0.0f) * peak;
        lone[x] = static_cast<std::int16_t>(Min(Max(v * kLoneCode, -32767.0f), 32767.0f));
    }
}

// The eye logs of row y of a picture into r, which holds them from r[1] on
// with the end pixels repeated one past either end; y is taken as the
// nearest row of the picture.
void EyeLogs(const std::uint8_t* pixels, std::ptrdiff_t stride, int w, int h, int y, std::vector<float>& r)
{
    r.resize(static_cast<std::size_t>(w) + 2);
    const int from = std::clamp(y, 0, h - 1);
    EyeLogRow(pixels + from * stride, w, r.data() + 1);
    r[0] = r[1];
    r[w + 1] = r[w];
}

// The lone codes (see Surrounds::lone) of the first and the last row of every
// band of kRowBand rows, the picture's edge pixels repeated past its edges:
// the rows whose neighbours another band's rendering may have overwritten
// when they are taken. Taken from the input before any row is rendered in
// place; the rows in between are worked out as they are taken.
LargeBuffer<std::int16_t> LoneBandEdges(const RgbImage& image)
{
    const int w = image.width, h = image.height;
    const int bands = (h + kRowBand - 1) / kRowBand;
    LargeBuffer<std::int16_t> edges(static_cast<std::size_t>(w) * 2 * bands);
    ParallelFor(0, 2 * bands, 8, [&](int e0, int e1) {
        std::vector<float> rows[3];
        for (int e = e0; e < e1; ++e) {
            const int y = (e / 2) * kRowBand + (e % 2 ? kRowBand - 1 : 0);
            if (y >= h)
                continue;
            for (int k = 0; k < 3; ++k)
                EyeLogs(image.pixels, image.stride, w, h, y - 1 + k, rows[k]);
            LoneRow(rows[0].data() + 1, rows[1].data() + 1, rows[2].data() + 1, w,
                    edges.Data() + static_cast<std::ptrdiff_t>(e) * w);
        }
    });
    return edges;
}

}  // namespace

ScaleSplit SplitScales(const std::vector<RetinexScale>& scales)
{
    ScaleSplit split;
    for (const RetinexScale& s : scales) {
        if (s.sigma <= kFineSigma) {
            split.fine.push_back(s);
            split.fineWeight += s.weight;
        } else {
            split.wide.push_back(s);
            split.wideWeight += s.weight;
        }
    }
    split.hasFine = !split.fine.empty() && std::abs(split.fineWeight) > kLeastScaleWeight;
    split.hasWide = !split.wide.empty() && std::abs(split.wideWeight) > kLeastScaleWeight;
    if (split.wideWeight < 0)
        for (RetinexScale& s : split.wide)
            s.weight = -s.weight;
    return split;
}

ColourLight::ColourLight(const RgbImage& image, const float logPixel[256], const float logColour[256],
                         float colourFromLog)
    : m_width(image.width),
      m_cols((image.width + kLightCell - 1) / kLightCell),
      m_rows((image.height + kLightCell - 1) / kLightCell)
{
    const int w = image.width, h = image.height, cols = m_cols, rows = m_rows;
    const std::size_t n = static_cast<std::size_t>(cols) * rows;
    m_luma = LargeBuffer<float>(n);
    m_colour = LargeBuffer<float>(n);
    // Each task blurs the cells' means along the rows it needs, two more on
    // either side of its own, into a buffer of its own, and those across
    // them: no full plane of the first blur is kept. Tasks of many rows make
    // those taken twice few. The tasks' buffers, written before they are
    // read, go from one task to the next instead of being made anew for
    // each: memory new to the process costs a page fault for every page.
    struct Buffers {
        std::vector<float> cellLumaPadded, cellColourPadded, pixelLuma, pixelColour, acrossLuma, acrossColour;
    };
    std::vector<std::unique_ptr<Buffers>> spare;
    std::mutex spareLock;
    ParallelFor(0, rows, 64, [&](int r0, int r1) LUMENADE_WIDE_VECTORS {
        std::unique_ptr<Buffers> buffers;
        {
            std::lock_guard<std::mutex> hold(spareLock);
            if (!spare.empty()) {
                buffers = std::move(spare.back());
                spare.pop_back();
            }
        }
        if (!buffers)
            buffers = std::make_unique<Buffers>();
        const std::size_t padded = static_cast<std::size_t>(cols) * kLightCell;
        // The cells of a row with two repeated at either end, for the blur.
        std::vector<float>& cellLumaPadded = buffers->cellLumaPadded;
        std::vector<float>& cellColourPadded = buffers->cellColourPadded;
        std::vector<float>& pixelLuma = buffers->pixelLuma;
        std::vector<float>& pixelColour = buffers->pixelColour;
        cellLumaPadded.resize(cols + 4);
        cellColourPadded.resize(cols + 4);
        pixelLuma.resize(padded);
        pixelColour.resize(padded);
        float* cellLuma = cellLumaPadded.data() + 2;
        float* cellColour = cellColourPadded.data() + 2;
        const int first = std::max(0, r0 - 2), last = std::min(rows - 1, r1 + 1);
        std::vector<float>& acrossLuma = buffers->acrossLuma;
        std::vector<float>& acrossColour = buffers->acrossColour;
        acrossLuma.resize(static_cast<std::size_t>(last - first + 1) * cols);
        acrossColour.resize(acrossLuma.size());
        // The cells' means, blurred along the rows.
        for (int r = first; r <= last; ++r) {
            std::fill(cellLuma, cellLuma + cols, 0.0f);
            std::fill(cellColour, cellColour + cols, 0.0f);
            for (int k = 0; k < kLightCell; ++k) {
                // Cells past the last row or column repeat it.
                const std::uint8_t* line = image.pixels + std::min(kLightCell * r + k, h - 1) * image.stride;
                // The pixels' own light: the table look-ups first, then the
                // rest in a loop that vectorises.
                float* ofLuma = pixelLuma.data();
                float* ofColour = pixelColour.data();
                LogSumsRow(line, w, logPixel, logColour, ofLuma, ofColour);
                LightOfLumaRow(line, w, ofLuma);
                LightOfColourRow(line, w, colourFromLog, ofColour);
                for (std::size_t x = static_cast<std::size_t>(w); x < padded; ++x) {
                    pixelLuma[x] = pixelLuma[w - 1];
                    pixelColour[x] = pixelColour[w - 1];
                }
                for (int c = 0; c < cols; ++c)
                    for (int e = 0; e < kLightCell; ++e) {
                        cellLuma[c] += pixelLuma[kLightCell * c + e];
                        cellColour[c] += pixelColour[kLightCell * c + e];
                    }
            }
            for (int e = 1; e <= 2; ++e) {
                cellLuma[-e] = cellLuma[0];
                cellColour[-e] = cellColour[0];
                cellLuma[cols - 1 + e] = cellLuma[cols - 1];
                cellColour[cols - 1 + e] = cellColour[cols - 1];
            }
            float* a = acrossLuma.data() + static_cast<std::ptrdiff_t>(r - first) * cols;
            float* b = acrossColour.data() + static_cast<std::ptrdiff_t>(r - first) * cols;
            for (int c = 0; c < cols; ++c) {
                float sl = 0, sc = 0;
                for (int k = -2; k <= 2; ++k) {
                    sl += kBinomial5[k + 2] * cellLuma[c + k];
                    sc += kBinomial5[k + 2] * cellColour[c + k];
                }
                a[c] = sl * (1.0f / (kLightCell * kLightCell));
                b[c] = sc * (1.0f / (kLightCell * kLightCell));
            }
        }
        // Across the rows.
        for (int r = r0; r < r1; ++r) {
            float* l = m_luma.Data() + static_cast<std::ptrdiff_t>(r) * cols;
            float* c = m_colour.Data() + static_cast<std::ptrdiff_t>(r) * cols;
            std::fill(l, l + cols, 0.0f);
            std::fill(c, c + cols, 0.0f);
            for (int k = -2; k <= 2; ++k) {
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(std::clamp(r + k, 0, rows - 1) - first) * cols;
                const float* a = acrossLuma.data() + at;
                const float* b = acrossColour.data() + at;
                for (int x = 0; x < cols; ++x) {
                    l[x] += kBinomial5[k + 2] * a[x];
                    c[x] += kBinomial5[k + 2] * b[x];
                }
            }
        }
        std::lock_guard<std::mutex> hold(spareLock);
        spare.push_back(std::move(buffers));
    });
    MeasureTexture(image, logPixel);
}

void ColourLight::MeasureTexture(const RgbImage& image, const float logPixel[256])
{
    const int w = image.width, h = image.height;
    const int cols = (w + kTextureCell - 1) / kTextureCell, rows = (h + kTextureCell - 1) / kTextureCell;
    m_textureCols = cols;
    m_textureRows = rows;
    std::vector<float> cells(static_cast<std::size_t>(cols) * rows);
    constexpr int kS = kTextureStep;
    // Each task takes whole rows of cells: the logs of the brightest channel
    // of the rows they need, kS more on either side (the edge rows and
    // columns repeated), then the second differences.
    ParallelFor(0, rows, 16, [&](int r0, int r1) LUMENADE_WIDE_VECTORS {
        const int span = kTextureCell + 2 * kS;
        std::vector<float> logs(static_cast<std::size_t>(span) * (w + 2 * kS));
        const int stride = w + 2 * kS;
        std::vector<float> sum4(cols), sum1(cols);
        // Each pixel's held differences along the row and across it, 0 where
        // left out.
        std::vector<float> along4(w), along1(w), across4(w), across1(w);
        // A cell row's first 2 kS rows are the last of the cell row above
        // it, moved up rather than looked up again: with kS half a cell,
        // every row of the picture was looked up twice.
        for (int r = r0; r < r1; ++r) {
            const int top = r * kTextureCell - kS;
            int moved = 0;
            if (r > r0) {
                moved = span - kTextureCell;
                std::memmove(logs.data(), logs.data() + static_cast<std::ptrdiff_t>(kTextureCell) * stride,
                             static_cast<std::size_t>(moved) * stride * sizeof(float));
            }
            for (int k = moved; k < span; ++k) {
                const std::uint8_t* line = image.pixels + std::clamp(top + k, 0, h - 1) * image.stride;
                float* l = logs.data() + static_cast<std::ptrdiff_t>(k) * stride + kS;
                BrightestLogRow(line, w, logPixel, l);
                for (int e = 1; e <= kS; ++e) {
                    l[-e] = l[0];
                    l[w - 1 + e] = l[w - 1];
                }
            }
            std::fill(sum4.begin(), sum4.end(), 0.0f);
            std::fill(sum1.begin(), sum1.end(), 0.0f);
            const int lines = std::min(kTextureCell, h - r * kTextureCell);
            for (int k = kS; k < kS + lines; ++k) {
                const float* l = logs.data() + static_cast<std::ptrdiff_t>(k) * stride + kS;
                const float* up4 = l - kS * stride;
                const float* down4 = l + kS * stride;
                const float* up1 = l - stride;
                const float* down1 = l + stride;
                // Each difference held to kTextureHold; a place where a
                // strong edge or a line lies within the step (a step over
                // it, or its second difference, beyond kTextureEdge) is left
                // out in that direction: an edge is no texture, and would
                // count as much at either step.
                // The differences first, without a branch, in a loop that
                // vectorises; then added up in the pixels' order (a
                // difference left out adds 0 to a sum of sizes, which
                // leaves it as it is).
                auto Held = [](float before4, float after4, float before1, float after1, float centre, float& d4,
                               float& d1) {
                    const float step4 = Abs(before4 + after4 - 2.0f * centre);
                    const bool edge = Abs(after4 - before4) > kTextureEdge || step4 > 2.0f * kTextureEdge;
                    d4 = edge ? 0.0f : Min(step4, kTextureHold);
                    d1 = edge ? 0.0f : Min(Abs(before1 + after1 - 2.0f * centre), kTextureHold);
                };
                for (int x = 0; x < w; ++x) {
                    Held(l[x - kS], l[x + kS], l[x - 1], l[x + 1], l[x], along4[x], along1[x]);
                    Held(up4[x], down4[x], up1[x], down1[x], l[x], across4[x], across1[x]);
                }
                for (int c = 0, x = 0; c < cols; ++c) {
                    float s4 = sum4[c], s1 = sum1[c];
                    for (const int end = std::min(w, x + kTextureCell); x < end; ++x) {
                        s4 += along4[x];
                        s1 += along1[x];
                        s4 += across4[x];
                        s1 += across1[x];
                    }
                    sum4[c] = s4;
                    sum1[c] = s1;
                }
            }
            for (int c = 0; c < cols; ++c) {
                const int n = lines * std::min(kTextureCell, w - c * kTextureCell);
                cells[static_cast<std::size_t>(r) * cols + c] =
                    std::max(0.0f, (sum4[c] - sum1[c]) / static_cast<float>(2 * std::max(n, 1)));
            }
        }
    });
    // The binomial along the rows, then across them, the edge cells repeated.
    std::vector<float> along(cells.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float s = 0;
            for (int k = -2; k <= 2; ++k)
                s += kBinomial5[k + 2] * cells[static_cast<std::size_t>(r) * cols + std::clamp(c + k, 0, cols - 1)];
            along[static_cast<std::size_t>(r) * cols + c] = s;
        }
    m_texture.assign(cells.size(), 0.0f);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float s = 0;
            for (int k = -2; k <= 2; ++k)
                s += kBinomial5[k + 2] * along[static_cast<std::size_t>(std::clamp(r + k, 0, rows - 1)) * cols + c];
            m_texture[static_cast<std::size_t>(r) * cols + c] = s;
        }
}

LUMENADE_WIDE_VECTORS void ColourLight::Texture(int y, float* texture) const
{
    // Between the centres of the cells, with the edge cells repeated.
    const float fy = (static_cast<float>(y) + 0.5f) * (1.0f / kTextureCell) - 0.5f;
    const int above = static_cast<int>(std::floor(fy));
    const float ty = fy - static_cast<float>(above);
    const float* a = m_texture.data() + static_cast<std::ptrdiff_t>(std::clamp(above, 0, m_textureRows - 1)) * m_textureCols;
    const float* b =
        m_texture.data() + static_cast<std::ptrdiff_t>(std::clamp(above + 1, 0, m_textureRows - 1)) * m_textureCols;
    // A stretch of pixels at a time between the same two cells, the cell
    // on the left `left`: from the middle of that cell to the middle of the
    // next (for an even cell, floor of the pixel's place in cells), so that
    // no pixel looks its cells up and the loop vectorises.
    static_assert(kTextureCell % 2 == 0, "a stretch starts at a cell's middle");
    for (int left = -1, x0 = 0; x0 < m_width; ++left) {
        const int x1 = std::min(m_width, (left + 1) * kTextureCell + kTextureCell / 2);
        const int c0 = std::clamp(left, 0, m_textureCols - 1), c1 = std::clamp(left + 1, 0, m_textureCols - 1);
        const float a0 = a[c0], a1 = a[c1], b0 = b[c0], b1 = b[c1];
        for (int x = x0; x < x1; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) * (1.0f / kTextureCell) - 0.5f;
            const float tx = fx - static_cast<float>(left);
            const float top = a0 + tx * (a1 - a0);
            const float bottom = b0 + tx * (b1 - b0);
            texture[x] = top + ty * (bottom - top);
        }
        x0 = x1;
    }
}

LUMENADE_WIDE_VECTORS void ColourLight::Row(int y, float* ofLuma, float* ofColour) const
{
    static_assert(kLightCell == 2, "a pixel takes 3/4 of the nearer cell and 1/4 of the other");
    // Rows 2r and 2r + 1 lie between cell rows r - 1 and r, and r and r + 1.
    const int above = (y + 1) / 2 - 1;
    const float ty = (y & 1) ? 0.25f : 0.75f;
    const std::ptrdiff_t ra = static_cast<std::ptrdiff_t>(std::clamp(above, 0, m_rows - 1)) * m_cols;
    const std::ptrdiff_t rb = static_cast<std::ptrdiff_t>(std::clamp(above + 1, 0, m_rows - 1)) * m_cols;
    // Between the two rows of cells, with a cell repeated at either end.
    std::vector<float> across(static_cast<std::size_t>(m_cols) + 2);
    const float* planes[2] = {m_luma.Data(), m_colour.Data()};
    float* out[2] = {ofLuma, ofColour};
    const int pairs = m_width / 2;
    for (int k = 0; k < 2; ++k) {
        const float* a = planes[k] + ra;
        const float* b = planes[k] + rb;
        float* m = across.data() + 1;
        for (int c = 0; c < m_cols; ++c)
            m[c] = a[c] + ty * (b[c] - a[c]);
        m[-1] = m[0];
        m[m_cols] = m[m_cols - 1];
        float* o = out[k];
        for (int c = 0; c < pairs; ++c) {
            o[2 * c] = 0.25f * m[c - 1] + 0.75f * m[c];
            o[2 * c + 1] = 0.75f * m[c] + 0.25f * m[c + 1];
        }
        if (m_width & 1)
            o[m_width - 1] = 0.25f * m[pairs - 1] + 0.75f * m[pairs];
    }
}

SurroundRows::Scratch& SurroundRows::ThreadScratch()
{
    thread_local Scratch scratch;
    scratch.eyeOf[0] = scratch.eyeOf[1] = -2;
    return scratch;
}

LUMENADE_WIDE_VECTORS Surrounds SurroundRows::Row(int y, Scratch& scratch) const
{
    Surrounds at;
    // The channels' logs by table first, then their mean, the log luminance
    // the fine surround and the edge correction take, in a loop that
    // vectorises.
    const std::uint8_t* px = pixels + y * stride;
    for (int c = 0; c < 3; ++c) {
        scratch.logRow[c].resize(width);
        scratch.colourRow[c].resize(width);
    }
    scratch.lumaRow.resize(width);
    scratch.eyeRow[0].resize(width + 2);
    scratch.eyeRow[1].resize(width);
    scratch.eyeRow[2].resize(width + 2);
    scratch.eyeRow[3].resize(width + 2);
    float* l0 = scratch.logRow[0].data();
    float* l1 = scratch.logRow[1].data();
    float* l2 = scratch.logRow[2].data();
    float* c0 = scratch.colourRow[0].data();
    float* c1 = scratch.colourRow[1].data();
    float* c2 = scratch.colourRow[2].data();
    float* luma = scratch.lumaRow.data();
    float* eyeLuma = scratch.eyeRow[0].data() + 1;
    float* eyeColour = scratch.eyeRow[1].data();
    float* ownLight = scratch.eyeRow[2].data() + 1;
    float* ownColourLight = scratch.eyeRow[3].data() + 1;
    LogRows(px, width, logPixel, logColour, l0, l1, l2, c0, c1, c2);
    const float* const logs[3] = {l0, l1, l2};
    const float* const colours[3] = {c0, c1, c2};
    SeenRow(px, width, logs, colours, luma, eyeLuma, eyeColour, ownLight, ownColourLight);
    eyeLuma[-1] = eyeLuma[0];
    eyeLuma[width] = eyeLuma[width - 1];
    ownLight[-1] = ownLight[0];
    ownLight[width] = ownLight[width - 1];
    ownColourLight[-1] = ownColourLight[0];
    ownColourLight[width] = ownColourLight[width - 1];
    for (int c = 0; c < 3; ++c) {
        at.logPixel[c] = scratch.logRow[c].data();
        at.logColour[c] = scratch.colourRow[c].data();
    }
    at.width = width;
    at.luma = luma;
    at.eyeLuma = eyeLuma;
    at.eyeColour = eyeColour;
    at.ownLight = ownLight;
    at.ownColourLight = ownColourLight;
    if (fine) {
        scratch.fineRow.resize(width);
        fine->Row(y, scratch.fineRow.data(), scratch.fine, luma);
        at.fine = scratch.fineRow.data();
    }
    for (int c = 0; c < 3; ++c) {
        if (widePlanes[c]) {
            at.wide[c] = widePlanes[c] + static_cast<std::ptrdiff_t>(y) * width;
        } else if (wide[c]) {
            scratch.wideRow[c].resize(width);
            wide[c]->Row(y, scratch.wideRow[c].data(), scratch.wide[c]);
            at.wide[c] = scratch.wideRow[c].data();
        }
    }
    if (edges) {
        scratch.edgeRow.resize(width);
        edges->Row(y, scratch.edgeRow.data(), scratch.edges, luma);
        at.wideEdge = scratch.edgeRow.data();
    }
    if (loneEdges) {
        // A band's first and last rows from their codes; the rows between
        // from the eye logs of the rows either side, the row above kept from
        // the row taken before where that was it (rendered in place since),
        // the row below still as it came in.
        scratch.loneRow.resize(width);
        const int inBand = y % kRowBand;
        if (inBand == 0 || inBand == kRowBand - 1) {
            const std::ptrdiff_t e = 2 * (y / kRowBand) + (inBand ? 1 : 0);
            LoneOfCodes(loneEdges + e * width, width, scratch.loneRow.data());
            const int t = scratch.eyeOf[0] == y + 1 ? 1 : 0;
            scratch.eyes[t].assign(eyeLuma - 1, eyeLuma + width + 1);
            scratch.eyeOf[t] = y;
        } else {
            std::vector<float>* above = nullptr;
            if (scratch.eyeOf[0] == y - 1)
                above = &scratch.eyes[0];
            else if (scratch.eyeOf[1] == y - 1)
                above = &scratch.eyes[1];
            else {
                EyeLogs(pixels, stride, width, height, y - 1, scratch.eyes[2]);
                above = &scratch.eyes[2];
            }
            // The row below into whichever saved row is not the one above.
            const int b = above == &scratch.eyes[1] ? 0 : 1;
            EyeLogs(pixels, stride, width, height, y + 1, scratch.eyes[b]);
            scratch.eyeOf[b] = y + 1;
            scratch.loneCodes.resize(width);
            LoneRow(above->data() + 1, eyeLuma, scratch.eyes[b].data() + 1, width, scratch.loneCodes.data());
            LoneOfCodes(scratch.loneCodes.data(), width, scratch.loneRow.data());
            // This row's eye logs stand in for it as the row above the next.
            const int t = 1 - b;
            scratch.eyes[t].assign(eyeLuma - 1, eyeLuma + width + 1);
            scratch.eyeOf[t] = y;
        }
        at.lone = scratch.loneRow.data();
    }
    scratch.lightRow[0].resize(width);
    scratch.lightRow[1].resize(width);
    light->Row(y, scratch.lightRow[0].data(), scratch.lightRow[1].data());
    at.lightOfLuma = scratch.lightRow[0].data();
    at.lightOfColour = scratch.lightRow[1].data();
    scratch.textureRow.resize(width);
    light->Texture(y, scratch.textureRow.data());
    at.texture = scratch.textureRow.data();
    return at;
}

SurroundPlanes::SurroundPlanes(const RgbImage& image, const ScaleSplit& scales, const float logPixel[256],
                               const std::array<float, 256>& noise, float ownLevelBand,
                               const std::function<void(int)>& tell)
{
    const int w = image.width, h = image.height;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(w) * h;
    if (scales.hasFine) {
        // With the weights divided by their sum, the weighted sum is the mean
        // fine surround.
        std::vector<RetinexScale> shares = scales.fine;
        for (RetinexScale& s : shares)
            s.weight /= scales.fineWeight;
        m_guided.emplace(w, h, shares, kEdge, kEdgeBrightFrom + kLogFloor);
        m_guided->SetNoise(noise.data(), kEdgeNoise);
        m_guided->Prepare(image.pixels, image.stride, logPixel);
    }
    tell(kProgressFineSurround);
    if (scales.hasWide) {
        // The correction is of the wide surround's weighted mean.
        std::vector<RetinexScale> shares = scales.wide;
        for (RetinexScale& s : shares)
            s.weight /= std::abs(scales.wideWeight);
        m_edges.emplace(w, h, shares, kWideEdge);
        m_edges->SetOwnLevelBand(ownLevelBand);
        if (m_guided)
            m_edges->Prepare(image.pixels, image.stride, logPixel, &m_guided->BlockMeans(), m_guided->BlockFactor());
        else
            m_edges->Prepare(image.pixels, image.stride, logPixel);
        m_wide.reserve(3);
        m_wide.emplace_back(w, h, scales.wide, kLogFloor);
        m_logBase = scales.WideSign() * m_wide[0].LogBase();
        m_logStep = scales.WideSign() * m_wide[0].LogStep();
        const bool byRows = m_wide[0].Decimated();
        if (!byRows)
            m_planes = LargeBuffer<std::uint16_t>(static_cast<std::size_t>(3 * n));
        for (int c = 0; c < 3; ++c) {
            const ChannelView channel{image.pixels + c, w, h, image.stride, 3};
            if (byRows) {
                if (c > 0)
                    m_wide.emplace_back(w, h, scales.wide, kLogFloor);
                m_wide[c].Prepare(channel);
            } else {
                m_wide[0].Compute(channel, m_planes.Data() + c * n);
            }
            tell(kProgressFineSurround + kProgressWideSurrounds * (c + 1) / 3);
        }
    }
    m_lone = LoneBandEdges(image);
    tell(kProgressSurrounds);
}

SurroundRows SurroundPlanes::Rows(const RgbImage& image, const float logPixel[256], const float logColour[256],
                                  const ColourLight& light) const
{
    SurroundRows rows;
    rows.width = image.width;
    rows.pixels = image.pixels;
    rows.stride = image.stride;
    rows.logPixel = logPixel;
    rows.logColour = logColour;
    rows.fine = m_guided ? &*m_guided : nullptr;
    rows.edges = m_edges ? &*m_edges : nullptr;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(image.width) * image.height;
    if (m_planes.Data())
        for (int c = 0; c < 3; ++c)
            rows.widePlanes[c] = m_planes.Data() + c * n;
    else if (m_wide.size() == 3)
        for (int c = 0; c < 3; ++c)
            rows.wide[c] = &m_wide[c];
    rows.light = &light;
    rows.height = image.height;
    rows.loneEdges = m_lone.Data();
    return rows;
}

void SurroundPlanes::Release()
{
    m_planes = {};
    m_lone = {};
    m_wide.clear();
    m_edges.reset();
    m_guided.reset();
}

}  // namespace lumenade::retinex::engine
