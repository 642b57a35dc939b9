// What keeps the wide Retinex surrounds from reaching across strong edges.
// A wide Gaussian surround of the sky next to a bright cloud is the cloud's
// too, so the sky would come out darker there than further out, a broad dark
// band, and a bright field next to a dark bar a broad bright one. For each
// pixel this gives how far the wide surround of the log luminance moves when
// only the pixel's own side of such an edge counts: a bilateral surround
// (a range weight on the log luminance besides the Gaussian in space), taken
// against the plain Gaussian of the same small plane. Where no strong edge
// is in reach the two agree and the correction is nothing.
//
// The small plane is the picture's log luminance box-averaged by a power of
// two; the bilateral surround is computed for a few levels of log luminance
// spread over the picture's range, and each pixel takes it at its own level,
// interpolated between the two nearest, and between the plane's samples.
// Sides of moderately different light (a cloud against its sky) are told
// apart by the band that a bilateral surround of a narrower range takes away
// beyond it, with each level's mean over the picture left out (so that how
// bright a whole brightness comes out stays as it was), taken at the small
// plane's level rather than the pixel's own.
#pragma once

#include "retinex/large_buffer.h"
#include "retinex/retinex_options.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumenade::retinex {

class WideEdges {
public:
    /// For pictures of width x height pixels (both above 0) and the wide
    /// scales (weights summing to 1). Log luminances further apart than
    /// about twice `range` count as the two sides of an edge, and those
    /// further apart than about 1.3 times `range` are told apart along it.
    WideEdges(int width, int height, const std::vector<RetinexScale>& scales, float range);

    /// Builds the small planes from the picture, whose log luminance is the
    /// mean over its channels of logValue[byte] (on all cores). The pixels
    /// and the table must stay as they are while rows are taken. Block means
    /// of the log luminance made already (see GuidedSurround::BlockMeans)
    /// save a pass over the picture where their blocks tile this plane's.
    void Prepare(const std::uint8_t* pixels, std::ptrdiff_t stride, const float logValue[256],
                 const std::vector<float>* blockMeans = nullptr, int blockFactor = 0);

    /// How much of the band along moderate edges (see wide_edges.cpp) a
    /// pixel takes from each sample by how near its own log luminance lies
    /// to the sample's, rather than whatever its level (0..1; 0 by default).
    /// Before Prepare.
    void SetOwnLevelBand(float share) { m_ownLevelBand = share; }

    /// Writes row y of the correction, in log luminance, to add to the wide
    /// surround's (width floats); `luma`, when given, is the row's log
    /// luminance, which saves working it out again. Rows may be taken from
    /// several threads at once, each with a scratch of its own.
    struct RowScratch {
        std::vector<float> levels;  // the levels' values along the row, one plane row each
        std::vector<float> at;      // each pixel's place among the levels
        std::vector<int> below;     // the level at or below it
    };
    void Row(int y, float* out, RowScratch& scratch, const float* luma = nullptr) const;

    /// How much smaller than the picture the plane is (a power of two).
    int Decimation() const { return m_factor; }

private:
    int m_width, m_height, m_factor;
    int m_planeWidth = 0, m_planeHeight = 0;
    // The correction's planes for the levels, bilateral of the given range.
    LargeBuffer<float> Bilateral(const std::vector<float>& mean, float range) const;
    // Each level's mean over the plane's samples of log luminance `mean` of
    // the levels' planes, a sample counted for the two levels around its own.
    std::vector<float> LevelMeans(const std::vector<float>& mean, const LargeBuffer<float>& planes) const;
    // Where a sample of log luminance `logLuma` lies among the levels: the
    // level k at or below it (at most the last but one) and the share t of
    // the level above.
    void BetweenLevels(float logLuma, int& k, float& t) const;

    float m_range;
    std::vector<RetinexScale> m_scales;
    // The levels: the first, the step between them and how many.
    float m_lowest = 0, m_step = 1;
    int m_levels = 0;
    // m_levels planes of the correction, each m_planeWidth x m_planeHeight.
    LargeBuffer<float> m_correction;
    // With m_ownLevelBand: the band along moderate edges at each of the
    // plane's samples, and the sample's own place among the levels
    // (0 .. m_levels - 1); both empty without.
    std::vector<float> m_band, m_place;
    float m_ownLevelBand = 0;
    // Adds row y of the band to `out`, for pixels whose places among the
    // levels are `at` (nothing without m_ownLevelBand).
    void AddBand(int y, float* out, const float* at) const;
    std::vector<int> m_column, m_row;
    std::vector<float> m_columnShare, m_rowShare;
    const std::uint8_t* m_pixels = nullptr;
    std::ptrdiff_t m_stride = 0;
    const float* m_logValue = nullptr;
};

}  // namespace lumenade::retinex
