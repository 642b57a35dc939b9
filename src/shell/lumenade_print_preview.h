// The print preview object of the image views: the toolkit's GTK preview,
// with read access to the page scale the preview frame needs for its zoom.
#pragma once

#include <wx/gtk/print.h>

class LumenadePrintPreview : public wxGtkPrintPreview
{
public:
    LumenadePrintPreview(wxPrintout* printout, wxPrintout* printoutForPrinting,
                         wxPrintDialogData* data)
        : wxGtkPrintPreview(printout, printoutForPrinting, data)
    {
    }

    /// Screen pixels per page unit.
    double GetPreviewScale() const { return m_previewScaleX; }
    /// The page in its own units (printer pixels).
    int GetPageWidth() const { return m_pageWidth; }
    int GetPageHeight() const { return m_pageHeight; }
};
