// Pixel loops of the in-memory image commands.
#include "tools/image_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumenade {

namespace {

// Byte offset of pixel (x, y) in a buffer `width` pixels wide at three bytes a pixel, computed in
// size_t so that large images do not overflow int; for example (2, 1) with width 4 gives (1 * 4 +
// 2) * 3 = 18.
inline size_t Offset(int x, int y, int width)
{
    return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
}

}  // namespace

// A zero or negative side gives 0, so a caller can treat 0 as "no buffer"; a 4 x 3 image needs 4 *
// 3 * 3 = 36 bytes.
size_t RgbBufferBytes(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
}

// Quarter turns swap the sides, so 640 x 480 turned either way becomes 480 x 640; ROTATE_BY_ANGLE
// and any unknown code fall to the default {0, 0}.
PixelSize RotateFlipSize(int op, int width, int height)
{
    switch (op) {
    case ROTATE_LEFT:
    case ROTATE_RIGHT:
        return {height, width};
    case ROTATE_HALF:
    case FLIP_VERTICAL:
    case MIRROR:
        return {width, height};
    default:
        return {};
    }
}

bool RotateFlip(int op, const unsigned char* src, int width, int height, unsigned char* dst)
{
    // The codes 0-4 are contiguous, so this one range test rejects ROTATE_BY_ANGLE (5) and every
    // unknown code before anything is written.
    if (op < ROTATE_LEFT || op > MIRROR)
        return false;
    // Only the quarter turns use this: their destination rows are `height` pixels wide, so the
    // source height is the stride of dst.
    const PixelSize out = RotateFlipSize(op, width, height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = src + Offset(0, y, width);
        switch (op) {
        case FLIP_VERTICAL:
            // A vertical flip moves whole rows, so each row is one copy; with height 3, row 0 goes
            // to row 2 and row 2 to row 0.
            std::memcpy(dst + Offset(0, height - 1 - y, width), row, static_cast<size_t>(width) * 3);
            continue;
        case MIRROR: {
            // The destination pointer starts at the last pixel of the same row and steps back
            // three bytes while the source steps forward.
            unsigned char* to = dst + Offset(width - 1, y, width);
            for (int x = 0; x < width; ++x, to -= 3, row += 3)
                std::memcpy(to, row, 3);
            continue;
        }
        case ROTATE_HALF: {
            // The same reversed walk as MIRROR, but into row H-1-y, which together gives the half
            // turn.
            unsigned char* to = dst + Offset(width - 1, height - 1 - y, width);
            for (int x = 0; x < width; ++x, to -= 3, row += 3)
                std::memcpy(to, row, 3);
            continue;
        }
        case ROTATE_LEFT:
            // (x, y) -> (y, W-1-x): the row becomes column y, read upwards.
            for (int x = 0; x < width; ++x, row += 3)
                std::memcpy(dst + Offset(y, width - 1 - x, out.width), row, 3);
            continue;
        case ROTATE_RIGHT:
            // (x, y) -> (H-1-y, x): the row becomes column H-1-y, read downwards.
            for (int x = 0; x < width; ++x, row += 3)
                std::memcpy(dst + Offset(height - 1 - y, x, out.width), row, 3);
            continue;
        }
    }
    return true;
}

namespace {

// Corners of the rotated source rectangle relative to the pivot (0, 0).
// Screen y grows downwards, so a counter-clockwise turn by a maps (x, y) to
// (x cos a + y sin a, -x sin a + y cos a).
struct Extent
{
    double minX, minY, maxX, maxY;
};

// Only the four corners are rotated; the picture's hull is their hull. Corner (0, 0) stays at the
// origin, so minX and minY are never above 0 and maxX and maxY never below it.
Extent RotatedExtent(double angle, int width, int height)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // The picture spans pixel positions 0..W-1 and 0..H-1.
    const double xs[2] = {0.0, static_cast<double>(width - 1)};
    const double ys[2] = {0.0, static_cast<double>(height - 1)};
    // The huge starting bounds make the first corner replace all four values.
    Extent e{1e300, 1e300, -1e300, -1e300};
    for (double x : xs)
        for (double y : ys) {
            // For a quarter turn (c near 0, s = 1) corner (W-1, 0) goes to (about 0, -(W-1)), so
            // the y extent runs from -(W-1) to 0.
            const double rx = x * c + y * s, ry = -x * s + y * c;
            e.minX = std::min(e.minX, rx);
            e.maxX = std::max(e.maxX, rx);
            e.minY = std::min(e.minY, ry);
            e.maxY = std::max(e.maxY, ry);
        }
    return e;
}

// Rounding slack: a quarter turn must give exactly H x W, not one more.
constexpr double kEpsilon = 1e-6;

// Pixel positions from lo to hi inclusive. If an exact 639 comes out as 638.9999999, floor alone
// would give 638 + 1 = 639 pixels; with the slack it gives 640.
int Span(double lo, double hi)
{
    return static_cast<int>(std::floor(hi - lo + kEpsilon)) + 1;
}

}  // namespace

PixelSize RotatedBoundingSize(double angle, int width, int height)
{
    // A non-finite angle or an empty source yields {0, 0}, which RotateByAngle takes as "write
    // nothing".
    if (width <= 0 || height <= 0 || !std::isfinite(angle))
        return {};
    const Extent e = RotatedExtent(angle, width, height);
    return {Span(e.minX, e.maxX), Span(e.minY, e.maxY)};
}

void RotateByAngle(double angle, const unsigned char* src, int width, int height,
                   unsigned char* dst, Rgb blank)
{
    const PixelSize out = RotatedBoundingSize(angle, width, height);
    if (out.width <= 0 || out.height <= 0)
        return;
    const Extent e = RotatedExtent(angle, width, height);
    // The loop maps every destination pixel back into the source rather than pushing source pixels
    // forward, so every destination pixel is written and none is left as a hole.
    const double c = std::cos(angle), s = std::sin(angle);
    // Destination pixel (u, v) shows rotated position (u + minX, v + minY);
    // turning that back gives the source position:
    //   sx = rx c - ry s,  sy = rx s + ry c.
    const double lastX = width - 1, lastY = height - 1;
    for (int v = 0; v < out.height; ++v) {
        const double ry = v + e.minY;
        // Source position for u = 0 of this row; each step of u adds 1 to rx, which moves the
        // source point by (c, s), so the inner loop needs only two additions per pixel and no
        // trigonometry.
        double sx = e.minX * c - ry * s;
        double sy = e.minX * s + ry * c;
        unsigned char* to = dst + Offset(0, v, out.width);
        for (int u = 0; u < out.width; ++u, sx += c, sy += s, to += 3) {
            // Up to half a pixel past the edge still counts as inside and is clamped to the edge
            // pixel, so rounding on the border does not cut off a row or column; further out the
            // pixel gets `blank`.
            if (sx < -0.5 || sy < -0.5 || sx > lastX + 0.5 || sy > lastY + 0.5) {
                to[0] = blank.r;
                to[1] = blank.g;
                to[2] = blank.b;
                continue;
            }
            const double cx = std::clamp(sx, 0.0, lastX), cy = std::clamp(sy, 0.0, lastY);
            const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
            // At the right or bottom edge the neighbour is the pixel itself, so the interpolation
            // never reads past the buffer and just blends equal values.
            const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
            // Fractions of the way to the next pixel: cx = 2.25 gives x0 = 2 and fx = 0.25.
            const double fx = cx - x0, fy = cy - y0;
            const unsigned char* p00 = src + Offset(x0, y0, width);
            const unsigned char* p10 = src + Offset(x1, y0, width);
            const unsigned char* p01 = src + Offset(x0, y1, width);
            const unsigned char* p11 = src + Offset(x1, y1, width);
            for (int k = 0; k < 3; ++k) {
                const double top = p00[k] + (p10[k] - p00[k]) * fx;
                const double bottom = p01[k] + (p11[k] - p01[k]) * fx;
                // Values lie in 0..255 and are not negative, so adding 0.5 before the cast rounds
                // to nearest: top 10, bottom 11 and fy 0.5 give 10.5 + 0.5, stored as 11.
                to[k] = static_cast<unsigned char>(top + (bottom - top) * fy + 0.5);
            }
        }
    }
}

bool RectInside(const PixelRect& r, int width, int height)
{
    // The sums are taken in long long so that, say, x = INT_MAX - 1 with width 5 cannot wrap
    // around in int and pass the test.
    return r.width >= 1 && r.height >= 1 && r.x >= 0 && r.y >= 0 &&
           static_cast<long long>(r.x) + r.width <= width &&
           static_cast<long long>(r.y) + r.height <= height;
}

void CopyRect(const unsigned char* src, int width, int height, const PixelRect& r,
              unsigned char* dst)
{
    // A rectangle not wholly inside leaves dst untouched rather than clipping.
    if (!RectInside(r, width, height))
        return;
    const size_t rowBytes = static_cast<size_t>(r.width) * 3;
    for (int y = 0; y < r.height; ++y)
        std::memcpy(dst + Offset(0, y, r.width), src + Offset(r.x, r.y + y, width), rowBytes);
}

void FillRect(unsigned char* image, int width, int height, const PixelRect& r, Rgb colour)
{
    const long long x0 = std::max<long long>(r.x, 0);
    const long long y0 = std::max<long long>(r.y, 0);
    // Clipping in long long: r.x = -2 and r.width = 5 on a 10-wide image give columns 0..2 (x1 =
    // 3); a rectangle wholly outside gives empty ranges and nothing is written.
    const long long x1 = std::min<long long>(static_cast<long long>(r.x) + r.width, width);
    const long long y1 = std::min<long long>(static_cast<long long>(r.y) + r.height, height);
    for (long long y = y0; y < y1; ++y) {
        unsigned char* p = image + Offset(static_cast<int>(x0), static_cast<int>(y), width);
        for (long long x = x0; x < x1; ++x, p += 3) {
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
}

void PasteInto(unsigned char* image, int width, int height, const unsigned char* pasted, int pw,
               int ph, int px, int py)
{
    // Columns c and rows r of the pasted image whose target (px + c, py + r)
    // lies inside the image.
    const long long c0 = std::max<long long>(0, -static_cast<long long>(px));
    const long long r0 = std::max<long long>(0, -static_cast<long long>(py));
    // Example: px = -3, pw = 10 on an 8-wide image gives c0 = 3 and c1 = min(10, 11) = 10, so
    // pasted columns 3..9 land in image columns 0..6.
    const long long c1 = std::min<long long>(pw, static_cast<long long>(width) - px);
    const long long r1 = std::min<long long>(ph, static_cast<long long>(height) - py);
    // No overlap at all, including a zero or negative pasted size, writes nothing.
    if (c1 <= c0 || r1 <= r0)
        return;
    const size_t rowBytes = static_cast<size_t>(c1 - c0) * 3;
    for (long long r = r0; r < r1; ++r)
        std::memcpy(image + Offset(static_cast<int>(px + c0), static_cast<int>(py + r), width),
                    pasted + Offset(static_cast<int>(c0), static_cast<int>(r), pw), rowBytes);
}

}  // namespace lumenade
