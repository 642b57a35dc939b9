// A 256-bin histogram of 8-bit values drawn as black bars, one pixel column
// a bin, on a logarithmic count scale so that small populations stay
// visible beside large ones.
#pragma once

#include <wx/control.h>

#include "controls/histogram_scale.h"

class HistogramCtrl : public wxControl
{
public:
    /// Worked with the mouse only and drawn without a focus mark: no stop
    /// for Tab, which would seem to lose the focus there.
    bool AcceptsFocusFromKeyboard() const override { return false; }

    HistogramCtrl();

    /// Creates the window with a simple border, a white background and a
    /// client area of 256 x 150.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "HistogramCtrl");

    /// Takes the pixel count of each of the 256 values. Does not repaint:
    /// callers set it before the control is first shown.
    void SetHistogram(const int counts[kHistogramBins]);
    const HistogramLogCounts& GetLogCounts() const { return m_logCount; }

    void OnPaint(wxPaintEvent& event);

protected:
    wxSize DoGetBestClientSize() const override;

private:
    HistogramLogCounts m_logCount;

    wxDECLARE_DYNAMIC_CLASS(HistogramCtrl);
    wxDECLARE_EVENT_TABLE();
};
