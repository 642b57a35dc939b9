// The print preview window opened at the zoom that fits the whole page.
#include "shell/lumenade_preview_frame.h"

#include "shell/lumenade_print_preview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/toplevel.h>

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

void LumenadePreviewFrame::CloseFramesOf(wxView* view)
{
    if (!view)
        return;
    std::vector<LumenadePreviewFrame*> frames;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<LumenadePreviewFrame*>(window))
            if (frame->m_view == view)
                frames.push_back(frame);
    for (LumenadePreviewFrame* frame : frames) {
        frame->m_view = nullptr;
        // The close hides the frame; the frame, the preview and its
        // printouts (which still point at the view) go together at the next
        // idle time, before any idle handling or drawing of the hidden frame
        // could render a page again.
        frame->Close(true);
    }
}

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
