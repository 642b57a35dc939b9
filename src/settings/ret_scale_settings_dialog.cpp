// The Retinex scales dialog.
#include "settings/ret_scale_settings_dialog.h"

#include <wx/button.h>
#include <wx/html/helpctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/tipwin.h>
#include <wx/valgen.h>

#include "settings/retinex_scale_list_validator.h"
#include "settings/retinex_scale_list_window.h"
#include "controls/dialog_layout.h"
#include "controls/wx_scrolled_window_sizer.h"
#include "shell/lumenade_app.h"
#include "tools/retinex_settings.h"

// Help opens the scales page, each radio button switches the list on or off, and More Info shows
// the default scales in a tip.
wxBEGIN_EVENT_TABLE(RetScaleSettingsDialog, wxDialog)
    EVT_BUTTON(wxID_HELP, RetScaleSettingsDialog::OnHelp)
    EVT_RADIOBUTTON(RetScaleSettingsDialog::ID_USE_DEFAULT_SCALES,
                    RetScaleSettingsDialog::OnUseDefaultScales)
    EVT_RADIOBUTTON(RetScaleSettingsDialog::ID_USE_CUSTOM_SCALES,
                    RetScaleSettingsDialog::OnUseCustomScales)
    EVT_BUTTON(RetScaleSettingsDialog::ID_MORE_INFO, RetScaleSettingsDialog::OnMoreInfo)
wxEND_EVENT_TABLE()

const char* const RetScaleSettingsDialog::kDefaultScalesInfo =
    "The default Retinex scales are as follows:\n\n"
    "Sigma: 5.0 Weight: 1.0\nSigma: 20.0 Weight: 1.0\nSigma: 240.0 Weight: 1.0";

namespace {

// The list asks for 300 pixels of height and scrolls 20 pixels per step, so one screenful of list
// is 15 steps.
constexpr int kListHeight = 300;
constexpr int kListLineHeight = 20;
// Width in pixels at which the More Info tip wraps its text.
constexpr int kTipWidth = 200;

/// Runs a validator step on the direct children of a window only.
template <class Step>
bool ForEachChildValidator(wxWindow* window, Step step)
{
    // Only the window's own children are visited: the number fields inside the list's rows are
    // grandchildren and are never reached. The walk stops at the first step that returns false.
    for (wxWindow* child : window->GetChildren()) {
        if (wxValidator* validator = child->GetValidator()) {
            if (!step(validator))
                return false;
        }
    }
    return true;
}

}  // namespace

RetScaleSettingsDialog::RetScaleSettingsDialog(wxWindow* parent, wxWindowID id,
                                               RetinexSettings* settings)
    : wxDialog(parent, id, "Retinex Scales", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER),
      m_settings(settings)
{
    // The record is not copied: every control is bound to one of its fields, so OK writes straight
    // into the caller's settings.
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 lets the list take the height the dialog gains when it is resized.
    top->Add(CreateScalesSizer(this), 1, wxGROW);

    lumenade::AddHelpCancelOkRow(this, top);
    lumenade::FitDialogToSizer(this, top);
}

wxSizer* RetScaleSettingsDialog::CreateScalesSizer(wxWindow* parent)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* defaultRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(defaultRow, 0, wxALL, 0);

    // One group of two: a GTK radio button of its own can never be turned
    // off, so the pair is the group and the toolkit keeps one of them on.
    m_defaultRadio = new wxRadioButton(parent, ID_USE_DEFAULT_SCALES, "Use default scales",
                                       wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    defaultRow->Add(m_defaultRadio, 0, wxALL | wxALIGN_BOTTOM, 3);
    defaultRow->Add(new wxButton(parent, ID_MORE_INFO, "More Info", wxDefaultPosition,
                                 wxDefaultSize, wxBU_EXACTFIT),
                    0, wxALL | wxALIGN_BOTTOM, 3);
    // The default button carries no validator, so its state comes from the record once, here; the
    // custom button's validator sets and reads its own state at each transfer.
    m_defaultRadio->SetValue(!m_settings->usecustomscales);

    m_customRadio = new wxRadioButton(parent, ID_USE_CUSTOM_SCALES, "Use custom scales:",
                                      wxDefaultPosition, wxDefaultSize, 0,
                                      wxGenericValidator(&m_settings->usecustomscales));
    column->Add(m_customRadio, 0, wxALL, 3);

    m_listWindow = new RetinexScaleListWindow(parent, wxID_ANY, wxDefaultPosition,
                                              wxSize(-1, kListHeight),
                                              wxVSCROLL | wxSUNKEN_BORDER,
                                              RetinexScaleListValidator(&m_settings->scales));
    // Proportion 1 with wxGROW makes the list grow with the column in both directions, inside a 10
    // pixel border.
    column->Add(new wxScrolledWindowSizer(m_listWindow, wxVERTICAL), 1, wxALL | wxGROW, 10);
    m_listWindow->SetMinSize(wxSize(-1, kListHeight));
    m_listWindow->SetScrollRate(0, kListLineHeight);
    // With default scales chosen the list starts disabled; its Enable passes the state on to every
    // row, separator and Add Scale.
    m_listWindow->Enable(m_settings->usecustomscales);
    return column;
}

bool RetScaleSettingsDialog::Validate()
{
    // Only the dialog's own controls, the custom-scales button and the list,
    // whose validators always pass: nothing inside the list blocks OK.
    return ForEachChildValidator(this, [this](wxValidator* v) { return v->Validate(this); });
}

bool RetScaleSettingsDialog::TransferDataFromWindow()
{
    // The list's validator rebuilds the scale list and the custom button's validator writes
    // usecustomscales; a validator whose transfer fails stops the ones after it.
    return ForEachChildValidator(this, [](wxValidator* v) { return v->TransferFromWindow(); });
}

void RetScaleSettingsDialog::OnHelp(wxCommandEvent& /*event*/)
{
    // Without a help controller the button does nothing.
    if (wxHtmlHelpController* help = wxGetApp().GetHelpController())
        help->Display("retinex/scales.htm");
}

void RetScaleSettingsDialog::OnUseDefaultScales(wxCommandEvent& event)
{
    // The group turns "Use custom scales:" off.
    m_listWindow->Enable(false);
    // Skip lets the radio button's own handling go on after the list is switched.
    event.Skip();
}

void RetScaleSettingsDialog::OnUseCustomScales(wxCommandEvent& event)
{
    m_listWindow->Enable(true);
    event.Skip();
}

void RetScaleSettingsDialog::OnMoreInfo(wxCommandEvent& /*event*/)
{
    // The tip window deletes itself when it closes.
    new wxTipWindow(this, kDefaultScalesInfo, kTipWidth);
}
