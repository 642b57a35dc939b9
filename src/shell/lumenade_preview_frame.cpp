// The print preview window opened at the zoom that fits the whole page.
#include "shell/lumenade_preview_frame.h"

#include "shell/lumenade_print_preview.h"

#include <algorithm>
#include <cmath>

LumenadePreviewFrame::LumenadePreviewFrame(LumenadePrintPreview* preview, wxWindow* parent,
                                           const wxString& title, const wxPoint& pos,
                                           const wxSize& size, long style, const wxString& name)
    : wxPreviewFrame(preview, parent, title, pos, size, style, name)
{
    const wxSize client = GetClientSize();
    const int zoom = FittingZoom(preview->GetPreviewScale(), preview->GetPageWidth(),
                                 preview->GetPageHeight(), client.GetWidth(), client.GetHeight());
    if (zoom > 0)
        preview->SetZoom(zoom);
}

LumenadePreviewFrame::~LumenadePreviewFrame() = default;

int LumenadePreviewFrame::FittingZoom(double scale, int pageWidth, int pageHeight,
                                      int clientWidth, int clientHeight)
{
    if (!(scale > 0) || pageWidth <= 0 || pageHeight <= 0)
        return 0;
    const double a = (clientHeight - 100) / (scale * pageHeight) * 100.0;
    const double b = (clientWidth - 20) / (scale * pageWidth) * 100.0;
    const double fit = std::min(a, b);
    // A frame smaller than the control bar's room gives a negative fit; a
    // zoom of 0 or less would draw nothing (or divide by it).
    if (!(fit >= kMinimumZoom))
        return kMinimumZoom;
    const double capped = std::min(fit, 10000.0);
    const int z = static_cast<int>(capped);
    return std::max(kMinimumZoom, z / 5 * 5);
}
