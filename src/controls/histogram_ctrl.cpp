// A 256-bin histogram drawn on a logarithmic count scale.
#include "controls/histogram_ctrl.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(HistogramCtrl, wxControl);

wxBEGIN_EVENT_TABLE(HistogramCtrl, wxControl)
    EVT_PAINT(HistogramCtrl::OnPaint)
wxEND_EVENT_TABLE()

namespace {

constexpr int kHistogramHeight = 150;

}  // namespace

HistogramCtrl::HistogramCtrl()
{
    // All counts zero make every bin empty, so a control whose histogram was never set paints no
    // bars.
    const int none[kHistogramBins] = {};
    m_logCount = MakeHistogramLogCounts(none);
}

bool HistogramCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator,
                           const wxString& name)
{
    if (!wxControl::Create(parent, id, pos, size, style | wxSIMPLE_BORDER, validator, name))
        return false;
    SetBackgroundColour(*wxWHITE);
    // Only the client area is set to 256 by 150; the simple border lies outside it.
    SetClientSize(DoGetBestClientSize());
    return true;
}

wxSize HistogramCtrl::DoGetBestClientSize() const
{
    return wxSize(kHistogramBins, kHistogramHeight);
}

void HistogramCtrl::SetHistogram(const int counts[kHistogramBins])
{
    m_logCount = MakeHistogramLogCounts(counts);
}

void HistogramCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxPen pen(*wxBLACK, 1, wxPENSTYLE_SOLID);
    if (pen.IsOk())
        dc.SetPen(pen);
    const wxSize client = GetClientSize();
    const int h = client.GetHeight();
    // The bars are scaled to the current client height, not to the best height of 150, so a
    // resized control rescales them.
    const std::array<int, kHistogramBins> bars = HistogramBarHeights(m_logCount, h);
    for (int i = 0; i < kHistogramBins; ++i)
        if (bars[i] > 0)
            dc.DrawLine(i, h - 1, i, h - 1 - bars[i]);
    dc.SetPen(wxNullPen);
}
