// The Retinex scale list window.
#include "settings/retinex_scale_list_window.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include "settings/retinex_scale_window.h"

wxIMPLEMENT_CLASS(RetinexScaleListWindow, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(RetinexScaleListWindow, wxScrolledWindow)
    EVT_BUTTON(RetinexScaleListWindow::ID_ADD_SCALE, RetinexScaleListWindow::OnAddScale)
    EVT_SCROLLWIN(RetinexScaleListWindow::OnScroll)
    EVT_SIZE(RetinexScaleListWindow::OnSize)
wxEND_EVENT_TABLE()

namespace {

/// A new scale of "Add Scale" and the placeholder of an empty list.
const RetinexScaleParam kNewScale{0.0, 1.0};

/// Rows are windows of their own, each costing the toolkit a few
/// milliseconds: a list of thousands makes them a batch at a time, as the
/// view comes near the end of the rows made.
constexpr size_t kRowBatch = 30;

}  // namespace

RetinexScaleListWindow::RetinexScaleListWindow(wxWindow* parent, wxWindowID id,
                                               const wxPoint& pos, const wxSize& size, long style,
                                               const wxValidator& validator)
    : wxScrolledWindow(parent, id, pos, size, style)
{
    SetValidator(validator);
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_rowSizer = new wxBoxSizer(wxVERTICAL);
    m_beforeSpace = m_mainSizer->Add(0, 0, 0);
    m_mainSizer->Add(m_rowSizer, 0, wxGROW);
    m_pendingSpace = m_mainSizer->Add(0, 0, 0);
    m_mainSizer->Add(new wxButton(this, ID_ADD_SCALE, "Add Scale"), 0, wxALL | wxCENTRE, 3);
    SetAutoLayout(true);
    SetSizer(m_mainSizer);
    UpdateLayout();
}

RetinexScaleWindow* RetinexScaleListWindow::AddRow(const RetinexScaleParam& scale)
{
    auto* row = new RetinexScaleWindow(this, wxID_ANY, scale);
    m_rowSizer->Add(row, 0, wxALL | wxGROW, 3);
    m_rowSizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxLI_HORIZONTAL),
                    0, wxALL | wxGROW, 3);
    return row;
}

void RetinexScaleListWindow::SetScales(const RetinexScaleParamList& scales)
{
    // All rows go, then all come, and the list is laid out once: a file of
    // hundreds of scales shows at once.
    Freeze();
    for (RetinexScaleWindow* row : m_rows)
        DetachRowAndSeparator(row);
    m_rows.clear();
    m_before.clear();
    m_pending.assign(scales.begin(), scales.end());
    MakePendingRows();
    UpdateLayout();
    UpdateNormalizedWeights();
    Thaw();
}

void RetinexScaleListWindow::MakePendingRows()
{
    for (size_t k = 0; k < kRowBatch && !m_pending.empty(); ++k) {
        MakeRow(m_pending.front());
        m_pending.pop_front();
    }
}

void RetinexScaleListWindow::MakeRow(const RetinexScaleParam& scale)
{
    // Built first, then listed: its separator follows it among the
    // children just as it does in the sizer.
    auto* row = new RetinexScaleWindow(this, wxID_ANY, scale);
    if (!IsEnabled())
        row->Enable(false);
    m_rows.push_back(row);
    m_rowSizer->Add(row, 0, wxALL | wxGROW, 3);
    m_rowSizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxLI_HORIZONTAL),
                    0, wxALL | wxGROW, 3);
}

int RetinexScaleListWindow::RowHeight() const
{
    return m_rows.empty() ? 0 : m_rowSizer->GetMinSize().y / static_cast<int>(m_rows.size());
}

bool RetinexScaleListWindow::MakeRowsInView()
{
    const int rowHeight = RowHeight();
    if (rowHeight <= 0 || (m_before.empty() && m_pending.empty()))
        return false;
    int x = 0, top = 0, bottom = 0;
    CalcUnscrolledPosition(0, 0, &x, &top);
    CalcUnscrolledPosition(0, GetClientSize().y, &x, &bottom);
    const int rowsTop = static_cast<int>(m_before.size()) * rowHeight;
    const int rowsBottom = rowsTop + static_cast<int>(m_rows.size()) * rowHeight;
    if (top >= rowsTop && bottom + rowHeight <= rowsBottom)
        return false;  // the view shows made rows only
    Freeze();
    if (top < rowsTop || top > rowsBottom + static_cast<int>(kRowBatch) * rowHeight) {
        // A jump: the rows made so far give their scales back, and the rows
        // around the view are made instead.
        std::vector<RetinexScaleParam> made;
        for (RetinexScaleWindow* row : m_rows) {
            row->TransferDataFromWindow();
            made.push_back(row->GetScale());
            DetachRowAndSeparator(row);
        }
        m_rows.clear();
        m_pending.insert(m_pending.begin(), made.begin(), made.end());
        const size_t first = std::min<size_t>(std::max(top / rowHeight - 2, 0),
                                               m_before.size() + m_pending.size());
        while (m_before.size() > first) {
            m_pending.push_front(m_before.back());
            m_before.pop_back();
        }
        while (m_before.size() < first && !m_pending.empty()) {
            m_before.push_back(m_pending.front());
            m_pending.pop_front();
        }
    }
    // Rows below the made ones until a little past the view.
    while (!m_pending.empty() &&
           static_cast<int>(m_before.size() + m_rows.size()) * rowHeight < bottom + 2 * rowHeight) {
        MakePendingRows();
    }
    UpdateLayout();
    UpdateNormalizedWeights();
    Thaw();
    return true;
}

void RetinexScaleListWindow::OnScroll(wxScrollWinEvent& event)
{
    event.Skip();
    if (!m_before.empty() || !m_pending.empty())
        CallAfter([this] { MakeRowsInView(); });
}

void RetinexScaleListWindow::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (!m_before.empty() || !m_pending.empty())
        CallAfter([this] { MakeRowsInView(); });
}

void RetinexScaleListWindow::DetachRowAndSeparator(RetinexScaleWindow* row)
{
    const wxWindowList& children = GetChildren();
    if (wxWindowList::compatibility_iterator node = children.Find(row)) {
        if (wxWindowList::compatibility_iterator next = node->GetNext()) {
            wxWindow* separator = next->GetData();
            m_rowSizer->Detach(separator);
            separator->Destroy();
        }
    }
    m_rowSizer->Detach(row);
    row->Destroy();
}

void RetinexScaleListWindow::OnAddScale(wxCommandEvent& /*event*/)
{
    if (!m_pending.empty()) {
        // The new scale is the last: it waits behind the others.
        m_pending.push_back(kNewScale);
        UpdateLayout();
        UpdateNormalizedWeights();
        return;
    }
    m_rows.push_back(AddRow(kNewScale));
    UpdateLayout();
    UpdateNormalizedWeights();
}

void RetinexScaleListWindow::RemoveScale(RetinexScaleWindow* row)
{
    auto listed = std::find(m_rows.begin(), m_rows.end(), row);
    if (listed == m_rows.end())
        return;
    m_rows.erase(listed);
    DetachRowAndSeparator(row);

    UpdateLayout();
    MakeRowsInView();
    UpdateNormalizedWeights();
}

double RetinexScaleListWindow::GetTotalWeight()
{
    double total = 0.0;
    for (RetinexScaleWindow* row : m_rows) {
        row->TransferDataFromWindow();
        total += row->GetScale().weight;
    }
    for (const RetinexScaleParam& scale : m_before)
        total += scale.weight;
    for (const RetinexScaleParam& scale : m_pending)
        total += scale.weight;
    return total;
}

void RetinexScaleListWindow::UpdateNormalizedWeights()
{
    // One total for all rows.
    const double total = GetTotalWeight();
    for (RetinexScaleWindow* row : m_rows)
        row->UpdateNormalizedWeight(total);
}

void RetinexScaleListWindow::UpdateLayout()
{
    Freeze();
    // An empty list still asks for the room of one row.
    wxWindow* placeholder = nullptr;
    wxWindow* placeholderLine = nullptr;
    if (m_rows.empty()) {
        placeholder = AddRow(kNewScale);
        placeholderLine = GetChildren().GetLast()->GetData();
    }
    // The waiting scales take the room their rows will take.
    if (m_pendingSpace && m_beforeSpace) {
        const size_t rowHeight = static_cast<size_t>(RowHeight());
        constexpr size_t kMostRoom = 100000000;
        m_beforeSpace->AssignSpacer(0, static_cast<int>(std::min(m_before.size() * rowHeight, kMostRoom)));
        m_pendingSpace->AssignSpacer(0, static_cast<int>(std::min(m_pending.size() * rowHeight, kMostRoom)));
    }
    m_mainSizer->FitInside(this);
    if (placeholder) {
        m_rowSizer->Detach(placeholderLine);
        placeholderLine->Destroy();
        m_rowSizer->Detach(placeholder);
        placeholder->Destroy();
    }
    Thaw();
}

bool RetinexScaleListWindow::Layout()
{
    if (wxSizer* sizer = GetSizer()) {
        const wxSize client = GetClientSize();
        const wxSize virtualSize = GetVirtualSize();
        const wxPoint origin = CalcScrolledPosition(wxPoint(0, 0));
        sizer->SetDimension(origin, wxSize(std::max(virtualSize.x, client.x),
                                           std::max(virtualSize.y, client.y)));
    }
    return true;
}

bool RetinexScaleListWindow::Enable(bool enable)
{
    for (wxWindow* child : GetChildren())
        child->Enable(enable);
    return wxScrolledWindow::Enable(enable);
}
