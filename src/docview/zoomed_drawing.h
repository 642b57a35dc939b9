// Zoomed drawing without a display: the clipping arithmetic of a zoomed blit
// and the nearest-neighbour scaler that fills a client-sized RGB buffer with
// just the visible part of an image.
//
// Every image pixel position a client pixel shows is CanvasToImage(client -
// origin, scale); the canvas's pointer and selection reports use the same
// function, so what the status bar names is exactly what is drawn there.
#pragma once

#include <cstddef>
#include <vector>

namespace lumenade {

/// A plain rectangle (x, y, width, height) in integer pixels.
struct BlitRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// Narrows a zoomed blit to a clip rectangle. On entry srcWidth and srcHeight
/// hold the bitmap's full size and destX, destY the position at which the
/// whole zoomed bitmap would be drawn; on return the destination rectangle is
/// the clip cut at that position and at the zoomed size, and the source
/// rectangle is the truncated part of the bitmap it shows.
void ClipZoomedBlit(const BlitRect& clip, double xScale, double yScale,
                    int& srcX, int& srcY, int& srcWidth, int& srcHeight,
                    int& destX, int& destY, int& destWidth, int& destHeight);

/// The image coordinate of a canvas coordinate (zoomed pixels from the
/// image's top-left corner) at a zoom factor, truncated toward zero (and kept
/// inside int for a degenerate factor).
int CanvasToImage(int canvas, double scale);

/// The canvas coordinate of an image coordinate, truncated toward zero.
int ImageToCanvas(int image, double scale);

/// The image coordinate shown at a canvas coordinate, clamped into [0, size - 1]
/// (the scaler's and the pointer report's rule at the image's edges).
int CanvasToImageClamped(int canvas, double scale, int size);

/// The image positions that a client extent of clientSize pixels shows along
/// one axis, the image's first pixel being at client position origin: every
/// CanvasToImageClamped(c - origin, scale, imageSize) for the client pixels c
/// the zoomed image covers, ascending and each once. Empty when the image is
/// out of view or the factor is not positive.
std::vector<int> ShownImagePositions(int imageSize, double scale, int origin, int clientSize);

/// The zoomed size of an image extent, truncated toward zero; 0 for a factor
/// that is not positive, and at most the largest int.
int ZoomedExtent(int size, double scale);

/// The auto-zoom factor of an image in a client area: the larger factor at
/// which the whole image fits (a negative client size counts as 0), limited to
/// autoZoomMax percent when that is above 0; there is no lower limit. Returns
/// 0 for an image without pixels.
double AutoZoomFactor(int clientWidth, int clientHeight, int imageWidth, int imageHeight,
                      long autoZoomMax);

/// Packed 24-bit RGB pixels, read only (a wxImage's data).
struct RgbSource
{
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  ///< bytes from one row to the next
};

/// How a target buffer holds a pixel.
enum class PixelLayout
{
    Rgb24,   ///< three bytes: red, green, blue
    Xrgb32,  ///< one native-endian 32-bit word 0xFFRRGGBB (cairo's 24-bit colour format)
};

/// A buffer of 24-bit colour to fill (a client-sized bitmap's pixels).
struct RgbTarget
{
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    PixelLayout layout = PixelLayout::Rgb24;
};

/// Fills the pixels of `area` (cut to the target and to the zoomed image) with
/// the source zoomed by nearest neighbour, the source's top-left corner being
/// at (originX, originY) in target pixels: target pixel (x, y) receives source
/// pixel (CanvasToImageClamped(x - originX, xScale, width), the same for y).
/// Pixels outside the zoomed image are left as they are. Returns the
/// rectangle that was filled (empty when nothing was).
BlitRect ScaleZoomedRegion(const RgbSource& source, double xScale, double yScale,
                           int originX, int originY, const BlitRect& area,
                           const RgbTarget& target);

/// Fewest target pixels a band of a banded fill is given: below that, the
/// cost of starting a thread outweighs what it takes off the fill.
constexpr std::size_t kMinBandPixels = 96 * 1024;

/// ScaleZoomedRegion with the rows of the filled rectangle split into up to
/// `bands` bands of consecutive rows, filled at once, one thread each (the
/// calling thread takes the first). A small area gets fewer bands, each at
/// least `minBandPixels` pixels; one band fills on the calling thread alone.
/// The result is the same as ScaleZoomedRegion's, pixel for pixel.
BlitRect ScaleZoomedRegionBanded(const RgbSource& source, double xScale, double yScale,
                                 int originX, int originY, const BlitRect& area,
                                 const RgbTarget& target, unsigned bands,
                                 std::size_t minBandPixels = kMinBandPixels);

/// How many bands the display's fills use: the processors this process may
/// run on, at most 4 (1 when unknown).
unsigned DisplayFillBands();

}  // namespace lumenade
