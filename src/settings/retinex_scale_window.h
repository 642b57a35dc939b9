// One row of the Retinex scale list: the scale's sigma and weight, its
// weight's share of the list's total weight (read-only) and "Remove".
#pragma once

#include <wx/panel.h>

#include "tools/retinex_settings.h"

class RetinexScaleListWindow;
class wxTextCtrl;

class RetinexScaleWindow : public wxPanel
{
public:
    /// Ids inside a row.
    enum
    {
        ID_REMOVE_SCALE = 181,
        ID_SCALE_WEIGHT = 182
    };

    /// The parent is the list that holds the row. The row keeps its own copy
    /// of the scale; its fields show it once the row is built.
    RetinexScaleWindow(RetinexScaleListWindow* parent, wxWindowID id,
                       const RetinexScaleParam& scale, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);
    ~RetinexScaleWindow() override = default;

    /// The row's sigma and weight as of the last transfer from its fields.
    const RetinexScaleParam& GetScale() const { return m_scale; }
    double GetNormalizedWeight() const { return m_normalizedWeight; }

    /// The weight divided by the list's total weight, shown in the
    /// read-only field.
    void UpdateNormalizedWeight();
    /// The same with the total already known.
    void UpdateNormalizedWeight(double total);

    /// Enables or disables the row's fields and "Remove"; the read-only field
    /// stays disabled.
    bool Enable(bool enable = true) override;

private:
    void OnWeightText(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);

    double m_normalizedWeight = 0.0;
    RetinexScaleParam m_scale;
    RetinexScaleListWindow* m_listWindow;
    wxTextCtrl* m_normalizedText = nullptr;
    wxTextCtrl* m_weightText = nullptr;
    bool m_built = false;    ///< the fields show the scale
    wxString m_shownWeight;  ///< the weight text the shares were last worked out for

    wxDECLARE_EVENT_TABLE();
};
