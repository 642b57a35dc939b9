// Geometry of the in-memory image commands on plain 24-bit RGB buffers
// (three bytes a pixel, rows top to bottom, no padding): quarter turns and
// flips, rotation by a free angle, crop, paste and filling a rectangle.
// Display-free, so the rotate dialog's preview and the tests share it.
#pragma once

#include <cstddef>

namespace lumenade {

/// Operation codes of the rotate-and-flip command.
enum RotateFlipOp
{
    ROTATE_LEFT = 0,     ///< quarter turn counter-clockwise: (x, y) -> (y, W-1-x)
    ROTATE_RIGHT = 1,    ///< quarter turn clockwise: (x, y) -> (H-1-y, x)
    ROTATE_HALF = 2,     ///< half turn: (x, y) -> (W-1-x, H-1-y)
    FLIP_VERTICAL = 3,   ///< rows reversed: (x, y) -> (x, H-1-y)
    MIRROR = 4,          ///< columns reversed: (x, y) -> (W-1-x, y)
    ROTATE_BY_ANGLE = 5  ///< free rotation, see RotateByAngle
};

struct PixelSize
{
    int width = 0;
    int height = 0;
};

struct PixelRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Rgb
{
    unsigned char r, g, b;
};

/// Number of bytes of a buffer of the given size (0 for a negative size).
size_t RgbBufferBytes(int width, int height);

/// Result size of a quarter turn or flip (codes 0-4); {0, 0} for other codes.
PixelSize RotateFlipSize(int op, int width, int height);

/// Applies code 0-4 to src (width x height) into dst, which must hold
/// RotateFlipSize(op, width, height) pixels and must not overlap src.
/// Returns false, writing nothing, for any other code.
bool RotateFlip(int op, const unsigned char* src, int width, int height, unsigned char* dst);

/// Size of the smallest image holding the source rotated by the angle.
PixelSize RotatedBoundingSize(double angle, int width, int height);

/// Rotates src by the angle in radians, positive turning it counter-clockwise
/// on screen, about its top-left corner, with bilinear interpolation; dst
/// (of RotatedBoundingSize) gets the whole rotated picture, and `blank`
/// wherever no source pixel falls.
void RotateByAngle(double angle, const unsigned char* src, int width, int height,
                   unsigned char* dst, Rgb blank);

/// True when the rectangle is at least 1x1 and lies wholly inside the image.
bool RectInside(const PixelRect& rect, int width, int height);

/// Copies the rectangle (which must lie inside the image) into dst, a
/// buffer of rect.width x rect.height pixels.
void CopyRect(const unsigned char* src, int width, int height, const PixelRect& rect,
              unsigned char* dst);

/// Sets every pixel of the rectangle that lies inside the image to colour.
void FillRect(unsigned char* image, int width, int height, const PixelRect& rect, Rgb colour);

/// Copies the pasted image (pw x ph) into the image with its top-left pixel
/// at (px, py), which may be negative; only the part that falls inside the
/// image is written.
void PasteInto(unsigned char* image, int width, int height, const unsigned char* pasted,
               int pw, int ph, int px, int py);

}  // namespace lumenade
