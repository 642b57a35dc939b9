// Zoom box texts.
#include "docview/zoom_text.h"

#include <cmath>

namespace lumenade {

// Matched exactly and case-sensitively, after blanks and one trailing "%" are stripped, so
// "AutoZoom %" selects auto-zoom as well.
const char* const kAutoZoomEntry = "AutoZoom";

wxString FormatZoomText(double zoom, bool autoZoom)
{
    // Adding 0.5 before truncation rounds half up for positive factors: 0.4567 gives 46.17, shown
    // as 46. A percent that is not finite or does not fit in int is shown as 0.
    const double percent = zoom * 100.0 + 0.5;
    int value = 0;
    if (std::isfinite(percent) && std::fabs(percent) < 2e9)
        value = static_cast<int>(percent);
    wxString text = wxString::Format("%d%%", value);
    if (autoZoom)
        text += " (Auto)";
    return text;
}

ZoomEntry ParseZoomEntry(const wxString& text)
{
    ZoomEntry entry;
    wxString s = text;
    s.Trim(true).Trim(false);
    if (s.empty())
        return entry;
    if (s.EndsWith("%")) {
        s.RemoveLast();
        s.Trim(true);
    }
    if (s == kAutoZoomEntry) {
        entry.kind = ZoomEntry::Auto;
        return entry;
    }
    double percent = 0.0;
    // From here on every failure is Invalid, not Empty: a lone "%" or " %" reaches this point with
    // s empty.
    entry.kind = ZoomEntry::Invalid;
    if (s.empty() || !s.ToCDouble(&percent))
        return entry;
    // Zero is accepted, so "0%" gives a Factor of 0.
    if (!std::isfinite(percent) || percent < 0.0 || percent > kMaxZoomPercent)
        return entry;
    entry.kind = ZoomEntry::Factor;
    entry.factor = percent / 100.0;
    return entry;
}

}  // namespace lumenade
