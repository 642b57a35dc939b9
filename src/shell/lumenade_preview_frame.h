// The print preview window: the toolkit's preview frame opened at the zoom
// that fits the whole page.
#pragma once

#include <wx/prntbase.h>

class LumenadePrintPreview;
class wxView;

class LumenadePreviewFrame : public wxPreviewFrame
{
public:
    /// Creates the frame and sets the preview's zoom to fit the page into
    /// the client area less the room of the control bar.
    LumenadePreviewFrame(LumenadePrintPreview* preview, wxWindow* parent, const wxString& title,
                         const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name);
    ~LumenadePreviewFrame() override;

    /// The preview shown (owned by the frame).
    wxPrintPreviewBase* GetPreview() const { return m_printPreview; }

    /// The printouts draw this view. A preview lives no longer than its
    /// view: the view closes it, printouts and all, when it goes.
    void SetView(wxView* view) { m_view = view; }
    wxView* GetView() const { return m_view; }
    /// Closes every preview of the view at once (called as the view goes).
    static void CloseFramesOf(wxView* view);

    /// The largest multiple of 5 percent at which a page of pageWidth x
    /// pageHeight units, shown at scale screen pixels a unit, fits into
    /// (clientWidth - 20) x (clientHeight - 100). Never below the smallest
    /// zoom the frame offers (10), also for a tiny frame; 0 when the page is
    /// not known (the preview keeps its own zoom then).
    static int FittingZoom(double scale, int pageWidth, int pageHeight, int clientWidth,
                           int clientHeight);

    /// The smallest zoom percentage the preview is given.
    static constexpr int kMinimumZoom = 10;

private:
    wxView* m_view = nullptr;
};
