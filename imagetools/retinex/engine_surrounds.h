// Stage 4 of the Retinex engine: the surrounds each pixel is measured
// against. The fine scales (sigma up to kFineSigma) take one edge-aware
// surround of the log luminance (GuidedSurround); the wide ones a log
// surround of each channel (LogSurround), with a correction that keeps them
// on the pixel's own side of a strong edge (WideEdges); and smoothed planes
// say how much the colour adds to the brightness the eye sees (ColourLight).
// The per-pixel passes take all of them a row at a time (SurroundRows).
#pragma once

#include "retinex/engine_support.h"
#include "retinex/guided_surround.h"
#include "retinex/large_buffer.h"
#include "retinex/log_surround.h"
#include "retinex/retinex_engine.h"
#include "retinex/wide_edges.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lumenade::retinex::engine {

// The scales split into fine and wide ones, weights as they are (summing to 1
// over all scales), except that the wide ones are turned positive where their
// sum is negative: their codes span the range of a weighted sum of logs,
// which needs a positive weight, and the sign is turned back on decoding.
struct ScaleSplit {
    std::vector<RetinexScale> fine, wide;
    double fineWeight = 0, wideWeight = 0;  // the sums as given
    bool hasFine = false, hasWide = false;  // false where the weights add up to about nothing

    float WideSign() const { return wideWeight < 0 ? -1.0f : 1.0f; }
};

ScaleSplit SplitScales(const std::vector<RetinexScale>& scales);

// The rendering takes the rows in bands of this many, each band's in order
// and all of it on one thread (see SurroundRows::loneEdges).
constexpr int kRowBand = 32;

// The surrounds of the pixel model along a row, each null when there is
// none, and the pixels' own logs, worked out once for the row and shared by
// the surrounds, the model and the rendering.
struct Surrounds {
    int width = 0;
    // log(v + kLogFloor) and log(v + kChromaFloor) of each channel, and the
    // log luminance: the mean of the first over the channels.
    const float* logPixel[3] = {nullptr, nullptr, nullptr};
    const float* logColour[3] = {nullptr, nullptr, nullptr};
    const float* luma = nullptr;
    // The log of the pixels' eye-weighted sums plus the log floor, and plus
    // the chroma floor; and how much brighter than the mean of the channels'
    // logs the eye sees them, in the log luminance and (before the colour's
    // gain) in logColour. All but eyeColour reach one pixel past either end
    // of the row, the end pixel again.
    const float* eyeLuma = nullptr;
    const float* eyeColour = nullptr;
    const float* ownLight = nullptr;
    const float* ownColourLight = nullptr;
    // How far the log of the pixel's eye-weighted sum lies below all but one
    // of its eight neighbours' (negative) or above them (positive), else 0:
    // a pixel, or a pair, that stands alone out of its neighbours (see
    // LoneRow).
    const float* lone = nullptr;
    // The fine surround f, the wide surround codes of each channel and the
    // wide surrounds' correction at strong edges.
    const float* fine = nullptr;
    const std::uint16_t* wide[3] = {nullptr, nullptr, nullptr};
    const float* wideEdge = nullptr;
    // What the neighbourhood's colour adds to the brightness the eye sees, in
    // the log luminance and through the colour (see ColourLight).
    const float* lightOfLuma = nullptr;
    const float* lightOfColour = nullptr;
    // How textured the neighbourhood is, without its independent grain (see
    // ColourLight::Texture).
    const float* texture = nullptr;
};

// Smoothed planes of what the colour adds to the brightness the eye sees,
// over the mean of the channels' logs that the model's luminance is: in the
// log luminance, and through the colour d (times `colourFromLog`). Each cell
// is the mean over kLightCell x kLightCell pixels, smoothed by the 1-4-6-4-1
// binomial; the pixel model takes the grain of the pixel's own colour out
// against them, so that it no longer shows as grain in brightness, while the
// light that colour gives a region stays.
class ColourLight {
public:
    ColourLight(const RgbImage& image, const float logPixel[256], const float logColour[256], float colourFromLog);

    // The planes at the pixels of row y, interpolated between the centres of
    // their cells.
    void Row(int y, float* ofLuma, float* ofColour) const;

    // How textured the brightest channel is around the pixels of row y, in
    // logs: per cell of kTextureCell x kTextureCell pixels, the mean size of
    // its second differences over kTextureStep pixels less that over one
    // pixel, along the rows and the columns, smoothed by the binomial and
    // interpolated between the cells' centres. Independent grain is as
    // strong at either step and cancels, and so do smooth gradients; what is
    // left is the texture of an object (a weave, wood, a pitted glaze), which
    // is stronger over a few pixels than over one.
    void Texture(int y, float* texture) const;

private:
    int m_width, m_cols, m_rows;
    LargeBuffer<float> m_luma, m_colour;
    int m_textureCols = 0, m_textureRows = 0;
    std::vector<float> m_texture;

    void MeasureTexture(const RgbImage& image, const float logPixel[256]);
};

// Where the surrounds of a row come from: made on the spot from the
// surrounds' small planes, or read from full-size planes of codes. The
// pixels' logs come from the picture and the tables of logPixel and
// logColour.
struct SurroundRows {
    int width = 0;
    const std::uint8_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    const float* logPixel = nullptr;
    const float* logColour = nullptr;
    const GuidedSurround* fine = nullptr;
    const LogSurround* wide[3] = {nullptr, nullptr, nullptr};
    const std::uint16_t* widePlanes[3] = {nullptr, nullptr, nullptr};
    const WideEdges* edges = nullptr;
    const ColourLight* light = nullptr;
    // The lone codes of each band's first and last row (kRowBand), the
    // others made from the picture as the rows are taken.
    const std::int16_t* loneEdges = nullptr;
    int height = 0;

    // What each thread keeps for the rows it takes.
    struct Scratch {
        GuidedSurround::RowScratch fine;
        LogSurround::RowScratch wide[3];
        WideEdges::RowScratch edges;
        std::vector<float> fineRow, edgeRow, loneRow, lumaRow, eyeRow[4], lightRow[2], textureRow, logRow[3], colourRow[3];
        std::vector<std::uint16_t> wideRow[3];
        // The eye logs of up to two rows as they came in, and which rows.
        std::vector<float> eyes[3];
        int eyeOf[2] = {-2, -2};
        std::vector<std::int16_t> loneCodes;
    };

    // The surrounds of row y, valid until the next row taken with `scratch`.
    Surrounds Row(int y, Scratch& scratch) const;

    // The calling thread's scratch, kept from one task to the next and one
    // pass to the next: its rows, made afresh for each task, were zeroed and
    // given back to the system time and again. It keeps no row from before.
    static Scratch& ThreadScratch();
};

// The surrounds of one picture: prepared at once, taken a row at a time. The
// fine surround and the wide ones whose scales all lie on smaller planes are
// made on the spot from their small planes; other wide ones are kept as
// full-size planes of 16-bit codes of their weighted sums.
class SurroundPlanes {
public:
    // Reports progress from kProgressFineSurround to kProgressSurrounds.
    // `noise` is the input's noise by level (EstimateNoise), which the fine
    // surround takes for no edge (kEdgeNoise).
    // `ownLevelBand` is how much of the wide edges' band each pixel takes
    // by its own level (WideEdges::SetOwnLevelBand).
    SurroundPlanes(const RgbImage& image, const ScaleSplit& scales, const float logPixel[256],
                   const std::array<float, 256>& noise, float ownLevelBand, const std::function<void(int)>& tell);

    // The log surround a wide code stands for: base + step * code.
    float LogBase() const { return m_logBase; }
    float LogStep() const { return m_logStep; }

    SurroundRows Rows(const RgbImage& image, const float logPixel[256], const float logColour[256],
                      const ColourLight& light) const;

    // Frees the fine and wide surrounds once the rows are no longer taken.
    void Release();

private:
    std::optional<GuidedSurround> m_guided;
    std::vector<LogSurround> m_wide;
    LargeBuffer<std::uint16_t> m_planes;
    std::optional<WideEdges> m_edges;
    LargeBuffer<std::int16_t> m_lone;
    float m_logBase = 0, m_logStep = 0;
};

}  // namespace lumenade::retinex::engine
