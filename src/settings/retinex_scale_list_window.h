// The scrolled list of Retinex scale rows, with a separator line after each
// row and "Add Scale" below them.
#pragma once

#include <deque>
#include <vector>

#include <wx/scrolwin.h>

#include "tools/retinex_settings.h"

class RetinexScaleWindow;
class wxBoxSizer;
class wxSizerItem;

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

    /// The rows made so far, in display order. A long list makes its rows
    /// as the view reaches them; the scales below them wait in
    /// GetPendingScales.
    const RetinexScaleWindowList& GetRows() const { return m_rows; }
    /// The scales before the first row made and after the last one, in order.
    const std::deque<RetinexScaleParam>& GetScalesBefore() const { return m_before; }
    const std::deque<RetinexScaleParam>& GetPendingScales() const { return m_pending; }

    /// Enables or disables every row, separator and "Add Scale" with the
    /// window.
    bool Enable(bool enable = true) override;
    /// Gives the sizer the whole scrolled area.
    bool Layout() override;

private:
    void OnAddScale(wxCommandEvent& event);
    /// A row and its separator line, added below the others.
    RetinexScaleWindow* AddRow(const RetinexScaleParam& scale);
    /// Takes the row and the separator line after it out of the sizer and
    /// destroys both; the caller has taken the row off m_rows.
    void DetachRowAndSeparator(RetinexScaleWindow* row);
    /// Makes rows of the waiting scales until the rows reach a little below
    /// the view; true when it made any.
    bool MakeRowsInView();
    /// The height of one made row with its separator, 0 with none made.
    int RowHeight() const;
    void MakeRow(const RetinexScaleParam& scale);
    /// Makes the next batch of pending rows (kRowBatch of them at most).
    void MakePendingRows();
    void OnScroll(wxScrollWinEvent& event);
    void OnSize(wxSizeEvent& event);

    RetinexScaleWindowList m_rows;
    std::deque<RetinexScaleParam> m_before;   ///< above the rows made
    std::deque<RetinexScaleParam> m_pending;  ///< below them
    wxBoxSizer* m_mainSizer = nullptr;
    wxBoxSizer* m_rowSizer = nullptr;
    wxSizerItem* m_beforeSpace = nullptr;   ///< the room of the scales above the rows
    wxSizerItem* m_pendingSpace = nullptr;  ///< and of those below them

    wxDECLARE_CLASS(RetinexScaleListWindow);
    wxDECLARE_EVENT_TABLE();
};
