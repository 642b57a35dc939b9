// The zoom as text: what the zoom box shows for a factor, and what a typed or
// chosen zoom box entry asks for.
#pragma once

#include <wx/string.h>

namespace lumenade {

/// The list entry of the zoom box that switches to auto-zoom.
extern const char* const kAutoZoomEntry;  // "AutoZoom"

/// The largest zoom the zoom box accepts, in percent. Larger factors would
/// make the zoomed image wider than any scroll range is meant for.
constexpr double kMaxZoomPercent = 3200.0;

/// "33%" for 1/3, "46% (Auto)" for 0.4567 in auto-zoom: the factor in percent,
/// rounded half up.
wxString FormatZoomText(double zoom, bool autoZoom);

/// What a zoom box entry asks for.
struct ZoomEntry
{
    enum Kind {
        Empty,    ///< nothing but blanks: ignored
        Auto,     ///< "AutoZoom"
        Factor,   ///< a zoom factor (percent / 100) in `factor`
        Invalid   ///< not a number, negative, not finite or beyond kMaxZoomPercent
    };
    Kind kind = Empty;
    double factor = 0.0;
};

/// Reads an entry: blanks around it are ignored, one trailing "%" is allowed,
/// the number is read in the C locale and must be the whole text. "0" is a
/// valid factor (the canvas then draws no image).
ZoomEntry ParseZoomEntry(const wxString& text);

}  // namespace lumenade
