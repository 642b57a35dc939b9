// Clipping arithmetic of zoomed blits and the nearest-neighbour scaler.
#include "docview/zoomed_drawing.h"

#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace lumenade {

namespace {

// Truncation toward zero that stays inside int (and gives 0 for NaN), so a
// degenerate factor can never make the conversion undefined.
int TruncToInt(double v)
{
    // NaN is the only value unequal to itself; it comes from 0/0 or 0 times infinity when a factor
    // is 0 or infinite.
    if (!(v == v))
        return 0;
    // Clamping keeps the cast defined, for example when a coordinate is divided by a very small
    // factor.
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

void ClipZoomedBlit(const BlitRect& clip, double xScale, double yScale,
                    int& srcX, int& srcY, int& srcWidth, int& srcHeight,
                    int& destX, int& destY, int& destWidth, int& destHeight)
{
    // Entry values saved before the outputs are overwritten: the bitmap's full size and the
    // position of the whole zoomed bitmap.
    const int W = srcWidth;
    const int H = srcHeight;
    const int X0 = destX;
    const int Y0 = destY;

    // The destination starts as the whole clip and its left and top edges are then cut at the
    // bitmap's position. Example: clip x 10, width 100, X0 30 gives destX 30, width 80.
    destX = clip.x;
    destY = clip.y;
    destWidth = clip.width;
    destHeight = clip.height;

    if (destX < X0) {
        destWidth -= X0 - destX;
        destX = X0;
    }
    if (destY < Y0) {
        destHeight -= Y0 - destY;
        destY = Y0;
    }

    // The width and height are capped at the zoomed bitmap's full size; a degenerate factor is
    // kept inside int by TruncToInt.
    const int zoomedWidth = TruncToInt(W * xScale);
    const int zoomedHeight = TruncToInt(H * yScale);
    if (destWidth > zoomedWidth)
        destWidth = zoomedWidth;
    if (destHeight > zoomedHeight)
        destHeight = zoomedHeight;

    // The source rectangle is the destination divided by the factor, truncated. Example at factor
    // 2: a destination offset of 5 gives srcX 2, and a destination width of 7 gives srcWidth 3.
    srcX = TruncToInt((destX - X0) / xScale);
    srcY = TruncToInt((destY - Y0) / yScale);
    srcWidth = TruncToInt(destWidth / xScale);
    srcHeight = TruncToInt(destHeight / yScale);

    // The sum is taken in 64 bits so that it cannot overflow. The source is then trimmed so it
    // ends at the bitmap's edge.
    if (static_cast<long long>(srcX) + srcWidth > W) {
        wxLogDebug("Width too big");
        srcWidth = W - srcX;
    }
    if (static_cast<long long>(srcY) + srcHeight > H) {
        wxLogDebug("Height too big");
        srcHeight = H - srcY;
    }
}

// Truncation toward zero maps canvas -1 at factor 2 (-0.5) to 0, the same as canvas 0.
int CanvasToImage(int canvas, double scale)
{
    return TruncToInt(canvas / scale);
}

int ImageToCanvas(int image, double scale)
{
    return TruncToInt(image * scale);
}

// The clamp covers canvas positions left of the image or past its zoomed end. Example: size 3,
// factor 1.5, canvas 6 gives 4, clamped to 2. For size 0 the result is 0.
int CanvasToImageClamped(int canvas, double scale, int size)
{
    int v = CanvasToImage(canvas, scale);
    if (v >= size)
        v = size - 1;
    if (v < 0)
        v = 0;
    return v;
}

// Written as !(scale > 0) so that NaN is rejected too.
int ZoomedExtent(int size, double scale)
{
    if (!(scale > 0) || size <= 0)
        return 0;
    return TruncToInt(size * scale);
}

// The range is worked out in 64 bits so that origin + zoomed cannot overflow. Positions never
// decrease as c grows (the factor is positive here), so comparing with the last entry is enough to
// keep each position once. Example: size 4, factor 2, origin -1, client 5 gives canvas 1..5, that
// is 0, 1, 1, 2, 2, hence {0, 1, 2}.
std::vector<int> ShownImagePositions(int imageSize, double scale, int origin, int clientSize)
{
    std::vector<int> shown;
    const long long zoomed = ZoomedExtent(imageSize, scale);
    const long long first = std::max(0LL, static_cast<long long>(origin));
    const long long last = std::min(static_cast<long long>(clientSize), origin + zoomed);
    for (long long c = first; c < last; ++c) {
        const int position = CanvasToImageClamped(static_cast<int>(c - origin), scale, imageSize);
        if (shown.empty() || shown.back() != position)
            shown.push_back(position);
    }
    return shown;
}

double AutoZoomFactor(int clientWidth, int clientHeight, int imageWidth, int imageHeight,
                      long autoZoomMax)
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return 0.0;
    // A negative client size is counted as 0, so the factor is then 0.
    const double w = std::max(clientWidth, 0);
    const double h = std::max(clientHeight, 0);
    // The smaller of the two ratios makes both axes fit. Example: client 800x600 and image
    // 1600x900 give min(0.5, 0.667) = 0.5. With autoZoomMax 100, a small image is limited to 1.0.
    double factor = std::min(w / imageWidth, h / imageHeight);
    if (autoZoomMax > 0 && factor > autoZoomMax / 100.0)
        factor = autoZoomMax / 100.0;
    return factor;
}

namespace {

// The rectangle a fill writes: area ∩ target ∩ zoomed image, worked out in
// 64 bits so that a far-away origin cannot overflow; empty when nothing is
// to be drawn.
BlitRect FilledRect(const RgbSource& source, double xScale, double yScale, int originX,
                    int originY, const BlitRect& area, const RgbTarget& target)
{
    // Without pixels there is nothing to read or write, and a factor that is not positive has no
    // zoomed extent.
    if (!source.pixels || !target.pixels || source.width <= 0 || source.height <= 0)
        return {};
    if (!(xScale > 0) || !(yScale > 0))
        return {};
    const long long zx0 = originX;
    const long long zy0 = originY;
    const long long zx1 = zx0 + ZoomedExtent(source.width, xScale);
    const long long zy1 = zy0 + ZoomedExtent(source.height, yScale);
    // Each edge is the tightest of three limits: the area, the target's bounds [0, width) and [0,
    // height), and the zoomed image's span.
    const long long x0 = std::max({static_cast<long long>(area.x), 0LL, zx0});
    const long long y0 = std::max({static_cast<long long>(area.y), 0LL, zy0});
    const long long x1 = std::min({static_cast<long long>(area.x) + area.width,
                                   static_cast<long long>(target.width), zx1});
    const long long y1 = std::min({static_cast<long long>(area.y) + area.height,
                                   static_cast<long long>(target.height), zy1});
    if (x0 >= x1 || y0 >= y1)
        return {};
    return BlitRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                    static_cast<int>(y1 - y0)};
}

// The cairo word (0xFFRRGGBB) of the RGB pixel at p, read as one 32-bit load
// of p[0..3]; p[3] is ignored.
inline std::uint32_t XrgbFromWord(const unsigned char* p)
{
    std::uint32_t word;
    // memcpy reads the four bytes with no alignment requirement, because a source pixel starts at
    // any multiple of 3.
    std::memcpy(&word, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // On a big-endian machine the word is p0 p1 p2 p3 from high to low, so shifting out p3 leaves
    // 0xRRGGBB.
    return 0xFF000000u | (word >> 8);
#else
    // On a little-endian machine the load puts p0 lowest. The byte swap puts p0 highest, and the
    // shift then drops p3.
    return 0xFF000000u | (__builtin_bswap32(word) >> 8);
#endif
}

}  // namespace

BlitRect ScaleZoomedRegion(const RgbSource& source, double xScale, double yScale,
                           int originX, int originY, const BlitRect& area,
                           const RgbTarget& target)
{
    // After FilledRect every coordinate lies inside the target, so the int casts below keep their
    // values.
    const BlitRect filled = FilledRect(source, xScale, yScale, originX, originY, area, target);
    if (filled.width <= 0 || filled.height <= 0)
        return {};
    const long long zx0 = originX;
    const long long zy0 = originY;
    const long long x0 = filled.x;
    const long long y0 = filled.y;
    const long long x1 = x0 + filled.width;
    const long long y1 = y0 + filled.height;

    const int left = static_cast<int>(x0);
    const int top = static_cast<int>(y0);
    const std::size_t columns = static_cast<std::size_t>(x1 - x0);
    const std::size_t targetBytes = target.layout == PixelLayout::Xrgb32 ? 4 : 3;
    const std::size_t rowBytes = columns * targetBytes;

    // Byte offset of the source pixel of each target column.
    std::vector<std::size_t> columnOffset(columns);
    // Every target row uses the same column-to-source mapping, so it is worked out once for each
    // column rather than once per pixel.
    for (std::size_t i = 0; i < columns; ++i) {
        const int canvasX = static_cast<int>(x0 - zx0) + static_cast<int>(i);
        columnOffset[i] =
            static_cast<std::size_t>(CanvasToImageClamped(canvasX, xScale, source.width)) * 3;
    }
    // At 100% the columns are consecutive and an RGB row is one block copy.
    const bool contiguous =
        columns == 1 || columnOffset[columns - 1] - columnOffset[0] == (columns - 1) * 3;

    // -1 matches no source row, so the first row is always built from the source.
    int previousSourceRow = -1;
    const unsigned char* previousRow = nullptr;
    for (long long y = y0; y < y1; ++y) {
        const int sourceRow =
            CanvasToImageClamped(static_cast<int>(y - zy0), yScale, source.height);
        unsigned char* dst = target.pixels + static_cast<std::size_t>(y) * target.stride +
                             static_cast<std::size_t>(left) * targetBytes;
        // previousRow is the target row just above, written in this same call. The copy therefore
        // never reaches rows outside this call's rectangle.
        if (sourceRow == previousSourceRow) {
            // A row that repeats the one above (zooming in) is copied whole.
            std::memcpy(dst, previousRow, rowBytes);
        } else {
            const unsigned char* src =
                source.pixels + static_cast<std::size_t>(sourceRow) * source.stride;
            const std::size_t* col = columnOffset.data();
            if (target.layout == PixelLayout::Xrgb32) {
                auto* out = reinterpret_cast<std::uint32_t*>(dst);
                // A pixel is read as one 32-bit word (its three bytes and
                // the next one), except where that word would run past the
                // image's last byte: the end of the last row.
                std::size_t wordColumns = columns;
                // Only the last row needs this check. In any other row, the byte after a pixel
                // belongs to the same row or to the next one. Example: width 10 gives rowEnd 30,
                // so column offset 27 needs bytes up to 31 and falls to the byte-wise loop.
                if (sourceRow == source.height - 1) {
                    const std::size_t rowEnd = static_cast<std::size_t>(source.width) * 3;
                    // Column offsets never decrease, so trimming from the right is enough to leave
                    // only the columns whose word fits.
                    while (wordColumns > 0 && col[wordColumns - 1] + 4 > rowEnd)
                        --wordColumns;
                }
                for (std::size_t i = 0; i < wordColumns; ++i)
                    out[i] = XrgbFromWord(src + col[i]);
                // These columns are assembled one byte at a time, so no byte past the image is
                // read.
                for (std::size_t i = wordColumns; i < columns; ++i) {
                    const unsigned char* p = src + col[i];
                    out[i] = 0xFF000000u | (std::uint32_t(p[0]) << 16) |
                             (std::uint32_t(p[1]) << 8) | std::uint32_t(p[2]);
                }
            } else if (contiguous) {
                // In this case the source pixels are consecutive, so the whole row is one copy
                // starting at the first column's pixel.
                std::memcpy(dst, src + col[0], rowBytes);
            } else {
                unsigned char* out = dst;
                for (std::size_t i = 0; i < columns; ++i, out += 3) {
                    const unsigned char* p = src + col[i];
                    out[0] = p[0];
                    out[1] = p[1];
                    out[2] = p[2];
                }
            }
            // This is updated only when a row is built from the source. previousRow moves on every
            // row, so a run of repeats copies each from the row just above.
            previousSourceRow = sourceRow;
        }
        previousRow = dst;
    }
    // This rectangle is the same as filled, because x0, y0, x1 and y1 were taken from it.
    return BlitRect{left, top, static_cast<int>(columns), static_cast<int>(y1 - y0)};
}

BlitRect ScaleZoomedRegionBanded(const RgbSource& source, double xScale, double yScale,
                                 int originX, int originY, const BlitRect& area,
                                 const RgbTarget& target, unsigned bands,
                                 std::size_t minBandPixels)
{
    const BlitRect filled = FilledRect(source, xScale, yScale, originX, originY, area, target);
    if (filled.width <= 0 || filled.height <= 0)
        return {};
    const std::size_t pixels =
        static_cast<std::size_t>(filled.width) * static_cast<std::size_t>(filled.height);
    // This counts how many bands of at least minBandPixels the area holds; the max with 1 avoids
    // dividing by zero. Example: 1000x300 = 300000 pixels over 98304 gives 3, so 4 requested bands
    // become 3.
    const std::size_t bySize = pixels / std::max<std::size_t>(minBandPixels, 1);
    const int count = static_cast<int>(std::min<std::size_t>(
        {static_cast<std::size_t>(std::max(bands, 1u)), std::max<std::size_t>(bySize, 1),
         static_cast<std::size_t>(filled.height)}));
    // The filled rectangle is passed on rather than the area; both give the same pixels, since
    // filled is already the cut area.
    if (count <= 1)
        return ScaleZoomedRegion(source, xScale, yScale, originX, originY, filled, target);

    // Bands of consecutive rows: each thread walks its source rows in order
    // and writes rows no other thread touches.
    const auto band = [&](int i) {
        // Band i covers rows height*i/count up to height*(i+1)/count, so the bands tile the rows
        // with no gap and no overlap. Example: height 10 and count 3 give 0-3, 3-6 and 6-10. The
        // product is taken in 64 bits.
        const int top = filled.y + static_cast<int>(static_cast<long long>(filled.height) * i / count);
        const int bottom =
            filled.y + static_cast<int>(static_cast<long long>(filled.height) * (i + 1) / count);
        ScaleZoomedRegion(source, xScale, yScale, originX, originY,
                          BlitRect{filled.x, top, filled.width, bottom - top}, target);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(count - 1));
    for (int i = 1; i < count; ++i) {
        try {
            // std::thread reports a thread that cannot be started by throwing std::system_error.
            helpers.emplace_back(band, i);
        } catch (const std::system_error&) {
            band(i);  // no thread to be had: this one does the band itself
        }
    }
    // The lambda holds references to this frame's locals, so every helper is joined before the
    // function returns.
    band(0);
    for (std::thread& t : helpers)
        t.join();
    // Every band has written its rows by now, so the result is what a single ScaleZoomedRegion
    // would return.
    return filled;
}

// The function-local static is initialised once, and C++ guarantees this even when several threads
// ask at the same time.
unsigned DisplayFillBands()
{
    // Asked at every paint: the processors are counted once.
    static const unsigned bands = [] {
        // Returns 0 when the count is unknown; the clamp below then makes it 1.
        unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
        // The processors this process may run on, when fewer (a restricted
        // affinity or container).
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0) {
            const int allowed = CPU_COUNT(&set);
            // The affinity count is used when it is smaller, or when the hardware count is
            // unknown.
            if (allowed > 0 && (cores == 0 || static_cast<unsigned>(allowed) < cores))
                cores = static_cast<unsigned>(allowed);
        }
#endif
        // The result lies in [1, 4].
        return std::min(std::max(cores, 1u), 4u);
    }();
    return bands;
}

}  // namespace lumenade
