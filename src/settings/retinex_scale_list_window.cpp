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
wxEND_EVENT_TABLE()

namespace {

/// A new scale of "Add Scale" and the placeholder of an empty list.
const RetinexScaleParam kNewScale{0.0, 1.0};

}  // namespace

RetinexScaleListWindow::RetinexScaleListWindow(wxWindow* parent, wxWindowID id,
                                               const wxPoint& pos, const wxSize& size, long style,
                                               const wxValidator& validator)
    : wxScrolledWindow(parent, id, pos, size, style)
{
    SetValidator(validator);
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_rowSizer = new wxBoxSizer(wxVERTICAL);
    m_mainSizer->Add(m_rowSizer, 0, wxGROW);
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
    while (!m_rows.empty())
        RemoveScale(m_rows.front());
    for (const RetinexScaleParam& scale : scales) {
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
    UpdateLayout();
    UpdateNormalizedWeights();
}

void RetinexScaleListWindow::OnAddScale(wxCommandEvent& /*event*/)
{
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

    UpdateLayout();
    UpdateNormalizedWeights();
}

double RetinexScaleListWindow::GetTotalWeight()
{
    double total = 0.0;
    for (RetinexScaleWindow* row : m_rows) {
        row->TransferDataFromWindow();
        total += row->GetScale().weight;
    }
    return total;
}

void RetinexScaleListWindow::UpdateNormalizedWeights()
{
    for (RetinexScaleWindow* row : m_rows)
        row->UpdateNormalizedWeight();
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
