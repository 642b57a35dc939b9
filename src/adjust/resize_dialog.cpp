// The "Resize Image" dialog.
#include "adjust/resize_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

#include "controls/wx_spin_text_ctrl.h"
#include "shell/help_page.h"

using namespace lumenade;

namespace {

/// The range the arrows step within; typed numbers are taken as typed.
constexpr int kFieldMin = 0;
constexpr int kFieldMax = 10000;

// A label's index is the method number read from and written to *m_method; kMethodCount must match
// the list's length.
const wxString kMethodLabels[] = {
    "Pixel Replication (fast, low quality)",
    "Gaussian Interpolation",
    "Parametric Cubic Convolution (slow, high quality)",
};
constexpr int kMethodCount = 3;

}  // namespace

wxBEGIN_EVENT_TABLE(ResizeDialog, wxDialog)
    EVT_TEXT(ResizeDialog::ID_WIDTH, ResizeDialog::OnWidthText)
    EVT_TEXT(ResizeDialog::ID_HEIGHT, ResizeDialog::OnHeightText)
    EVT_TEXT(ResizeDialog::ID_WIDTH_PERCENT, ResizeDialog::OnWidthPercentText)
    EVT_TEXT(ResizeDialog::ID_HEIGHT_PERCENT, ResizeDialog::OnHeightPercentText)
    EVT_BUTTON(wxID_HELP, ResizeDialog::OnHelp)
wxEND_EVENT_TABLE()

ResizeDialog::ResizeDialog(wxWindow* parent, wxWindowID id, wxSize* size, int* method)
    : wxDialog(parent, id, "Resize Image", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_origWidth(size->GetWidth()),
      m_origHeight(size->GetHeight()),
      m_size(size),
      m_method(method)
{
    // Held true while building, so a text event from a new field cannot reach FieldEdited before
    // the other fields and the check box it reads exist.
    m_updating = true;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY,
                              wxString::Format("Current Width: %d pixels", m_origWidth)),
             0, wxALL, 3);
    top->Add(new wxStaticText(this, wxID_ANY,
                              wxString::Format("Current Height: %d pixels", m_origHeight)),
             0, wxALL, 3);

    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "New Size"), wxVERTICAL);
    // Five columns, so each side takes one row: label, pixel field, "pixels", percent field, "%".
    auto* grid = new wxFlexGridSizer(5, 0, 0);
    const auto label = [this, grid](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALL, 3);
    };
    const auto field = [this, grid](ResizeField which, int ctrlId) {
        auto* ctrl = new wxSpinTextCtrl;
        ctrl->Create(this, ctrlId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                     wxSP_ARROW_KEYS, wxTextValidator(wxFILTER_NUMERIC));
        ctrl->SetRange(kFieldMin, kFieldMax);
        grid->Add(ctrl, 1, wxALL | wxEXPAND, 3);
        // m_fields is indexed by ResizeField, so the transfers and FieldEdited find a field by its
        // role, not by its id.
        m_fields[which] = ctrl;
    };
    label("Width");
    field(RESIZE_WIDTH, ID_WIDTH);
    label("pixels");
    field(RESIZE_WIDTH_PERCENT, ID_WIDTH_PERCENT);
    label("%");
    label("Height");
    field(RESIZE_HEIGHT, ID_HEIGHT);
    label("pixels");
    field(RESIZE_HEIGHT_PERCENT, ID_HEIGHT_PERCENT);
    label("%");
    box->Add(grid, 1, wxEXPAND, 0);

    m_aspectCheck = new wxCheckBox(this, wxID_ANY, "Maintain Aspect Ratio");
    box->Add(m_aspectCheck, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
    // Aspect ratio is kept by default; FieldEdited reads the box again on each edit.
    m_aspectCheck->SetValue(true);
    top->Add(box, 0, wxALL | wxEXPAND, 3);

    m_methodBox = new wxRadioBox(this, wxID_ANY, "Resize Method", wxDefaultPosition,
                                 wxDefaultSize, kMethodCount, kMethodLabels, 1,
                                 wxRA_SPECIFY_COLS);
    top->Add(m_methodBox, 0, wxALL | wxEXPAND, 3);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_HELP, "&Help"), 0, wxALL, 5);
    // A stretching spacer at least 20 pixels wide pushes Cancel and OK to the right, away from
    // Help.
    buttons->Add(20, 1, 1, wxEXPAND);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0,
                 wxALL | wxALIGN_CENTER_VERTICAL, 5);
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(buttons, 0, wxEXPAND, 0);

    SetAutoLayout(true);
    SetSizer(top);
    top->Fit(this);
    top->SetSizeHints(this);
    Centre(wxBOTH);
    m_updating = false;
}

bool ResizeDialog::TransferDataToWindow()
{
    // A method outside 0..kMethodCount-1 leaves the radio box's selection as it is.
    if (*m_method >= 0 && *m_method < kMethodCount)
        m_methodBox->SetSelection(*m_method);
    m_fields[RESIZE_WIDTH]->SetNumber(m_size->GetWidth());
    // Integer percent, truncated: 333 of an original 1000 shows 33, and an original side of 0
    // shows 0 instead of dividing.
    m_fields[RESIZE_WIDTH_PERCENT]->SetNumber(
        m_origWidth > 0 ? m_size->GetWidth() * 100 / m_origWidth : 0);
    m_fields[RESIZE_HEIGHT]->SetNumber(m_size->GetHeight());
    m_fields[RESIZE_HEIGHT_PERCENT]->SetNumber(
        m_origHeight > 0 ? m_size->GetHeight() * 100 / m_origHeight : 0);
    return true;
}

bool ResizeDialog::TransferDataFromWindow()
{
    *m_method = m_methodBox->GetSelection();
    // Only the pixel fields are read back; the percent fields are not.
    m_size->Set(m_fields[RESIZE_WIDTH]->GetNumber(), m_fields[RESIZE_HEIGHT]->GetNumber());
    return true;
}

bool ResizeDialog::Validate()
{
    // The caller's size and method are written before the check, so they hold the fields' values
    // even when false is returned.
    TransferDataFromWindow();
    const int width = m_size->GetWidth(), height = m_size->GetHeight();
    wxString refusal;
    // A side of 0 or less is refused before the upper limit is checked.
    if (width <= 0 || height <= 0)
        refusal = "Width and Height must be greater than zero.";
    else if (width > kMaxResizeSide || height > kMaxResizeSide)
        // The resize tool makes no larger side; a number too large for the
        // field reads as the largest one it holds, so it lands here too.
        refusal = wxString::Format("Width and Height must be at most %ld pixels.", kMaxResizeSide);
    if (refusal.empty())
        return true;
    // Returning false keeps the dialog open for another try.
    wxMessageBox(refusal, "Error", wxOK | wxICON_INFORMATION | wxCENTRE, this);
    return false;
}

void ResizeDialog::FieldEdited(ResizeField field)
{
    // Setting the other fields can bring their text handlers back here; the flag makes those
    // nested calls return at once, so one edit is handled once.
    if (m_updating)
        return;
    m_updating = true;
    const ResizeFieldUpdate update =
        UpdateResizeFields(field, m_fields[field]->GetNumber(), m_origWidth, m_origHeight,
                           m_aspectCheck->GetValue());
    // Only the fields flagged in update.set are written; the rest keep their text.
    for (int f = 0; f < RESIZE_FIELD_COUNT; ++f)
        if (update.set[f])
            m_fields[f]->SetNumber(update.value[f]);
    m_updating = false;
}

void ResizeDialog::OnWidthText(wxCommandEvent&)
{
    // Each text handler only names its field; the event table ties the control ids to these
    // handlers.
    FieldEdited(RESIZE_WIDTH);
}

void ResizeDialog::OnHeightText(wxCommandEvent&)
{
    FieldEdited(RESIZE_HEIGHT);
}

void ResizeDialog::OnWidthPercentText(wxCommandEvent&)
{
    FieldEdited(RESIZE_WIDTH_PERCENT);
}

void ResizeDialog::OnHeightPercentText(wxCommandEvent&)
{
    FieldEdited(RESIZE_HEIGHT_PERCENT);
}

void ResizeDialog::OnHelp(wxCommandEvent&)
{
    ShowHelpPage("tools/resize.htm");
}
