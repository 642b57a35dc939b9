// The arithmetic of the resize dialog's four fields.
#include "adjust/resize_fields.h"

#include <climits>
#include <cmath>

namespace lumenade {

namespace {

/// Truncates toward zero into the range of int (a typed width may be far
/// beyond what an int percentage of it can hold).
int Truncate(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(x);
}

int Pixels(int orig, double ratio)
{
    return Truncate(orig * ratio + 0.5);
}

int Percent(double ratio)
{
    return Truncate(ratio * 100.0);
}

}  // namespace

ResizeFieldUpdate UpdateResizeFields(ResizeField edited, int value, int origWidth, int origHeight,
                                     bool keepAspect)
{
    ResizeFieldUpdate update;
    const auto write = [&update](ResizeField field, int n) {
        update.value[field] = n;
        update.set[field] = true;
    };
    const bool widthEdited = edited == RESIZE_WIDTH || edited == RESIZE_WIDTH_PERCENT;
    // The ratio of the new size to the old on the edited side.
    double ratio = 0.0;
    switch (edited) {
    case RESIZE_WIDTH:
        ratio = static_cast<double>(value) / origWidth;
        write(RESIZE_WIDTH_PERCENT, Percent(ratio));
        break;
    case RESIZE_HEIGHT:
        ratio = static_cast<double>(value) / origHeight;
        write(RESIZE_HEIGHT_PERCENT, Percent(ratio));
        break;
    case RESIZE_WIDTH_PERCENT:
        ratio = value / 100.0;
        write(RESIZE_WIDTH, Pixels(origWidth, ratio));
        break;
    case RESIZE_HEIGHT_PERCENT:
        ratio = value / 100.0;
        write(RESIZE_HEIGHT, Pixels(origHeight, ratio));
        break;
    default:
        return update;
    }
    if (keepAspect) {
        if (widthEdited) {
            write(RESIZE_HEIGHT, Pixels(origHeight, ratio));
            write(RESIZE_HEIGHT_PERCENT, Percent(ratio));
        } else {
            write(RESIZE_WIDTH, Pixels(origWidth, ratio));
            write(RESIZE_WIDTH_PERCENT, Percent(ratio));
        }
    }
    return update;
}

}  // namespace lumenade
