// Printing resolution in the image options.
#include "imaging/image_resolution.h"

#include <cmath>
#include <wx/image.h>

namespace lmimage {

namespace {

constexpr double kMetresPerInch = 0.0254;

// The resolution per inch, or 0 when the option is missing or not a number.
double PerInch(const wxImage& image, const wxString& option)
{
    if (!image.HasOption(option))
        return 0;
    double value = 0;
    // A missing, unparsable, infinite, NaN, zero or negative value reads as no resolution.
    // ToCDouble expects a dot whatever the locale.
    if (!image.GetOption(option).ToCDouble(&value) || !std::isfinite(value) || value <= 0)
        return 0;
    // Centimetres are turned into inches, so 118 per cm gives 299.72 per inch. A missing unit
    // reads as 0 and counts as inches.
    if (image.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONUNIT) == wxIMAGE_RESOLUTION_CM)
        value *= 2.54;
    return value;
}

}  // namespace

void CopyResolution(const wxImage& from, wxImage& to)
{
    const wxString options[] = {wxIMAGE_OPTION_RESOLUTIONX, wxIMAGE_OPTION_RESOLUTIONY,
                                wxIMAGE_OPTION_RESOLUTIONUNIT};
    // Nothing is copied unless both X and Y exist. The unit goes along so that the numbers keep
    // their meaning.
    if (!from.HasOption(wxIMAGE_OPTION_RESOLUTIONX) || !from.HasOption(wxIMAGE_OPTION_RESOLUTIONY))
        return;
    // Options that are already equal are not set again.
    for (const wxString& option : options)
        if (from.HasOption(option) && to.GetOption(option) != from.GetOption(option))
            to.SetOption(option, from.GetOption(option));
}

void ResolutionPixelsPerMetre(const wxImage& image, uint32_t& x, uint32_t& y)
{
    const double px = PerInch(image, wxIMAGE_OPTION_RESOLUTIONX);
    const double py = PerInch(image, wxIMAGE_OPTION_RESOLUTIONY);
    x = y = 0;
    // The upper bound keeps the rounded result well inside uint32: just under 1e6 per inch gives
    // about 39.4 million per metre.
    if (px > 0 && py > 0 && px < 1e6 && py < 1e6) {
        // For example, 300 per inch / 0.0254 = 11811.02, which is stored as 11811.
        x = uint32_t(std::lround(px / kMetresPerInch));
        y = uint32_t(std::lround(py / kMetresPerInch));
    }
}

void SetResolutionPixelsPerMetre(wxImage& image, uint32_t x, uint32_t y)
{
    if (x == 0 || y == 0)
        return;
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    // 11811 * 0.0254 = 299.9994, which rounds to 300, so a BMP value written from 300 dpi comes
    // back exact.
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONX, int(std::lround(x * kMetresPerInch)));
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONY, int(std::lround(y * kMetresPerInch)));
}

void ResolutionDotsPerInch(const wxImage& image, int& x, int& y)
{
    const double px = PerInch(image, wxIMAGE_OPTION_RESOLUTIONX);
    const double py = PerInch(image, wxIMAGE_OPTION_RESOLUTIONY);
    x = y = 0;
    // Values are kept below 65536 so that WriteJpeg's 16-bit density fields can hold them.
    if (px > 0 && py > 0 && px < 65536 && py < 65536) {
        x = int(std::lround(px));
        y = int(std::lround(py));
    }
}

}  // namespace lmimage
