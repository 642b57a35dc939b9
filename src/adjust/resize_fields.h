// The arithmetic of the resize dialog's four fields: a new width and height
// in pixels and in percent of the picture's size, kept in proportion on
// request.
#pragma once

namespace lumenade {

/// The largest side, in pixels, that the resize tool makes.
constexpr long kMaxResizeSide = 1000000;

/// The fields, in the order of their rows: width, width percent, height,
/// height percent.
enum ResizeField
{
    RESIZE_WIDTH,
    RESIZE_WIDTH_PERCENT,
    RESIZE_HEIGHT,
    RESIZE_HEIGHT_PERCENT,
    RESIZE_FIELD_COUNT
};

/// What an edit of one field writes into the others: value[f] is to be
/// written into field f when set[f] is true. The edited field is never set.
struct ResizeFieldUpdate
{
    int value[RESIZE_FIELD_COUNT] = {};
    bool set[RESIZE_FIELD_COUNT] = {};
};

/// The fields to rewrite after `edited` took `value`, for a picture of
/// origWidth x origHeight (both positive). Pixel sizes are rounded to the
/// nearest pixel (halves up), percentages truncated; the percentage of the
/// other side, and that side's pixels, follow only when keepAspect is set.
/// Results beyond the range of int saturate.
ResizeFieldUpdate UpdateResizeFields(ResizeField edited, int value, int origWidth, int origHeight,
                                     bool keepAspect);

}  // namespace lumenade
