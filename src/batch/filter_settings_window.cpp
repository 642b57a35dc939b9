// The base of the batch window's tool settings pages.
#include "batch/filter_settings_window.h"

#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "controls/qv_double_validator.h"
#include "shell/app_settings.h"
#include "shell/lumenade_app.h"
#include "tools/retinex_settings.h"

namespace {

const int kChoiceBoxMargin = 8;

}  // namespace

FilterSettingsWindow::FilterSettingsWindow(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, 0, wxPanelNameStr),
      m_filterName(name)
{
}

void FilterSettingsWindow::FinishPage(wxSizer* sizer)
{
    SetAutoLayout(true);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    Show(false);
}

void FilterSettingsWindow::BuildSentencePage(const wxString& sentence)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, sentence), 1, wxALL | wxALIGN_CENTER, 3);
    FinishPage(sizer);
}

void FilterSettingsWindow::BuildFactorPage(const wxString& label, double* factor)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(0, 0, 1, wxALL, 3);
    sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL, 3);
    // Greater than 0, no upper bound; the gamma and sharpen command lines
    // write three decimals, so what they would write as 0 is refused too.
    qvDoubleValidator validator(factor, 0.0, 0.0, false, false, true, false);
    validator.SetWrittenDecimals(3);
    sizer->Add(new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                              validator),
               0, wxALL, 3);
    sizer->Add(0, 0, 1, wxALL, 3);
    FinishPage(sizer);
}

void FilterSettingsWindow::BuildChoicePage(const wxString& label, const wxString* choices,
                                           int count, int* selection)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The radio box draws its own frame: keep it clear of the frame of the
    // batch window's "Tool Settings" box around the page.
    sizer->Add(new wxRadioBox(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, count,
                              choices, 1, wxRA_SPECIFY_ROWS, wxGenericValidator(selection)),
               1, wxALL | wxGROW, kChoiceBoxMargin);
    FinishPage(sizer);
}

const RetinexSettings& FilterSettingsWindow::CurrentRetinexSettings()
{
    static const RetinexSettings defaults;
    if (wxTheApp) {
        if (AppSettings* settings = wxGetApp().GetSettings())
            return settings->GetRetinexSettings();
    }
    return defaults;
}
