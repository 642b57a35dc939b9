// The scrolled list of Retinex scale rows, with a separator line after each
// row and "Add Scale" below them.
#pragma once

#include <vector>

#include <wx/scrolwin.h>

#include "tools/retinex_settings.h"

class RetinexScaleWindow;
class wxBoxSizer;

/// The rows in display order; the list does not own them (they are child
/// windows of the list window).
using RetinexScaleWindowList = std::vector<RetinexScaleWindow*>;

class RetinexScaleListWindow : public wxScrolledWindow
{
public:
    enum
    {
        ID_ADD_SCALE = 177
    };

    /// The window keeps a clone of the validator (usually a
    /// RetinexScaleListValidator, which makes the rows at the transfer to
    /// the window).
    RetinexScaleListWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator);
    ~RetinexScaleListWindow() override = default;

    /// Replaces all rows by one row per scale.
    void SetScales(const RetinexScaleParamList& scales);
    /// Removes the row and its separator line; a row not in the list is
    /// left alone.
    void RemoveScale(RetinexScaleWindow* row);
    /// The sum of the rows' weights after each row has read its fields.
    double GetTotalWeight();
    void UpdateNormalizedWeights();
    /// Recomputes the scrollable size; it always covers at least one row.
    void UpdateLayout();

    const RetinexScaleWindowList& GetRows() const { return m_rows; }

    /// Enables or disables every row, separator and "Add Scale" with the
    /// window.
    bool Enable(bool enable = true) override;
    /// Gives the sizer the whole scrolled area.
    bool Layout() override;

private:
    void OnAddScale(wxCommandEvent& event);
    /// A row and its separator line, added below the others.
    RetinexScaleWindow* AddRow(const RetinexScaleParam& scale);

    RetinexScaleWindowList m_rows;
    wxBoxSizer* m_mainSizer = nullptr;
    wxBoxSizer* m_rowSizer = nullptr;

    wxDECLARE_CLASS(RetinexScaleListWindow);
    wxDECLARE_EVENT_TABLE();
};
