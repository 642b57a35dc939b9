// A row of the Retinex scale list.
#include "settings/retinex_scale_window.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "settings/retinex_scale_list_window.h"
#include "controls/qv_double_validator.h"

wxBEGIN_EVENT_TABLE(RetinexScaleWindow, wxPanel)
    EVT_TEXT(RetinexScaleWindow::ID_SCALE_WEIGHT, RetinexScaleWindow::OnWeightText)
    EVT_BUTTON(RetinexScaleWindow::ID_REMOVE_SCALE, RetinexScaleWindow::OnRemove)
wxEND_EVENT_TABLE()

namespace {

constexpr int kFieldWidth = 50;

}  // namespace

RetinexScaleWindow::RetinexScaleWindow(RetinexScaleListWindow* parent, wxWindowID id,
                                       const RetinexScaleParam& scale, const wxPoint& pos,
                                       const wxSize& size)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_scale(scale),
      m_listWindow(parent)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(3, 0, 0);

    // The list works this out once the row is one of its rows: asking for
    // the total here would read every other row for each new one.
    m_normalizedWeight = 0.0;

    grid->Add(new wxStaticText(this, wxID_ANY, "Scale:"), 0, wxALL, 3);
    grid->Add(new wxStaticText(this, wxID_ANY, "Weight:"), 0, wxALL, 3);
    grid->Add(new wxStaticText(this, wxID_ANY, ""), 0, wxALL, 3);

    const wxSize fieldSize(kFieldWidth, -1);
    auto* sigmaText = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, fieldSize, 0,
                                     qvDoubleValidator(&m_scale.sigma));
    grid->Add(sigmaText, 1, wxALL | wxGROW, 3);
    m_weightText = new wxTextCtrl(this, ID_SCALE_WEIGHT, "", wxDefaultPosition, fieldSize, 0,
                                  qvDoubleValidator(&m_scale.weight));
    grid->Add(m_weightText, 1, wxALL | wxGROW, 3);
    m_normalizedText = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, fieldSize,
                                      wxTE_READONLY, qvDoubleValidator(&m_normalizedWeight));
    m_normalizedText->Disable();
    grid->Add(m_normalizedText, 1, wxALL | wxGROW, 3);
    for (int column = 0; column < 3; ++column)
        grid->AddGrowableCol(column);
    row->Add(grid, 1, wxGROW);

    // Tab goes from a weight to the next row's sigma, never to "Remove",
    // where a stray Space would delete the row: it is for the mouse.
    auto* remove = new wxButton(this, ID_REMOVE_SCALE, "Remove");
    remove->DisableFocusFromKeyboard();
    remove->SetCanFocus(false);
    row->Add(remove, 0, wxALL | wxALIGN_BOTTOM, 3);

    TransferDataToWindow();
    SetAutoLayout(true);
    SetSizer(row);
    row->Fit(this);
    row->SetSizeHints(this);
    m_shownWeight = m_weightText->GetValue();
    m_built = true;
}

void RetinexScaleWindow::UpdateNormalizedWeight()
{
    UpdateNormalizedWeight(m_listWindow->GetTotalWeight());
}

void RetinexScaleWindow::UpdateNormalizedWeight(double total)
{
    m_normalizedWeight = m_scale.weight / total;
    if (wxValidator* validator = m_normalizedText->GetValidator())
        validator->TransferToWindow();
}

void RetinexScaleWindow::OnWeightText(wxCommandEvent& /*event*/)
{
    wxValidator* validator = m_weightText ? m_weightText->GetValidator() : nullptr;
    if (!validator || !m_built)
        return;
    // The row's own first transfer, and the dialog's transfers, which write
    // the same text again, are nothing to follow; following them would read
    // every row for each of them.
    const wxString text = m_weightText->GetValue();
    if (text == m_shownWeight)
        return;
    m_shownWeight = text;
    // Whatever the check says, the weight takes what the text reads as.
    validator->Validate(this);
    validator->TransferFromWindow();
    m_listWindow->UpdateNormalizedWeights();
}

void RetinexScaleWindow::OnRemove(wxCommandEvent& /*event*/)
{
    // The row goes with its "Remove" button, so not from inside the
    // button's own click: the list removes it once the click is over.
    RetinexScaleListWindow* list = m_listWindow;
    wxWeakRef<RetinexScaleWindow> self(this);
    list->CallAfter([list, self] {
        if (self)
            list->RemoveScale(self.get());
    });
}

bool RetinexScaleWindow::Enable(bool enable)
{
    for (wxWindow* child : GetChildren()) {
        if (child != m_normalizedText)
            child->Enable(enable);
    }
    return wxPanel::Enable(enable);
}
