// The levels dialog.
#include "adjust/levels_dialog.h"

#include <cstdint>

#include <wx/button.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "adjust/adjust_dialog_buttons.h"
#include "adjust/image_tables.h"
#include "adjust/input_slider.h"
#include "adjust/levels_data.h"
#include "adjust/output_slider.h"
#include "controls/dialog_layout.h"
#include "controls/histogram_ctrl.h"
#include "controls/lm_panel_choice.h"
#include "controls/lm_panel_choice_sizer.h"
#include "controls/wx_null_validator.h"
#include "controls/wx_proxy_validator.h"
#include "docview/image_document.h"
#include "shell/help_page.h"

namespace {

// Ids of the dialog's buttons. ID_LEVELS_RESET is shared by the four channels' Reset buttons and
// is not in the dialog's event table: each button's proxy validator hands its click to its own
// channel's LevelsData.
enum
{
    ID_LEVELS_RESET = 197,
    ID_LEVELS_RESET_ALL = 198,
    ID_LEVELS_AUTO = 199,
};

/// The share of pixels that "Auto" clips at each end of a colour channel.
constexpr double kAutoFraction = 0.006;

// Indexed by channel number, in the order kLevelsChannelValue to kLevelsChannelBlue; the
// constructor names panel c kChannelNames[c].
const char* const kChannelNames[LevelsDialog::kChannelCount] = {"Value", "Red", "Green",
                                                                "Blue"};

}  // namespace

wxBEGIN_EVENT_TABLE(LevelsDialog, wxDialog)
    EVT_BUTTON(ID_LEVELS_RESET_ALL, LevelsDialog::OnResetAll)
    EVT_BUTTON(ID_LEVELS_AUTO, LevelsDialog::OnAuto)
    EVT_BUTTON(wxID_HELP, LevelsDialog::OnHelp)
wxEND_EVENT_TABLE()

LevelsDialog::LevelsDialog(wxWindow* parent, wxWindowID id, ImageDocument* document,
                           wxImage* source, wxImage* target, const wxString& title,
                           const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, wxDEFAULT_DIALOG_STYLE),
      m_sourceImage(source),
      m_targetImage(target),
      m_document(document)
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* channelRow = new wxBoxSizer(wxHORIZONTAL);
    channelRow->Add(new wxStaticText(this, wxID_ANY, "Modify levels for channel: "), 0,
                    wxALL | wxALIGN_CENTRE_VERTICAL, 3);
    m_choice = new lmPanelChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "choice");
    channelRow->Add(m_choice, 0, wxALL | wxALIGN_CENTRE_VERTICAL, 3);
    top->Add(channelRow, 0, wxALL, 0);

    // Every LevelsData must exist before any panel, because that panel's controls are created by
    // it and report to it; each gets this dialog as owner, so its changes ask for a preview here.
    for (int c = 0; c < kChannelCount; ++c)
        m_levels[c] = std::make_unique<LevelsData>(this, source, c);
    for (int c = 0; c < kChannelCount; ++c)
        m_choice->AddPanel(CreateChannelPanel(m_levels[c].get()), kChannelNames[c], c == 0);
    // wxWindow::TransferDataToWindow runs the validators of each panel's controls once all four
    // panels are built, so the fields show the channels' starting numbers.
    for (wxWindow* panel : m_choice->GetPanels())
        panel->TransferDataToWindow();
    top->Add(new lmPanelChoiceSizer(m_choice), 0, wxEXPAND | wxALL, 3);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_LEVELS_AUTO, "Auto"), 0, wxALL | wxALIGN_CENTRE_VERTICAL,
                 5);
    buttons->Add(new wxButton(this, ID_LEVELS_RESET_ALL, "Reset All"), 0,
                 wxALL | wxALIGN_CENTRE_VERTICAL, 5);
    top->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 0);

    top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
             0, wxEXPAND | wxALL, 3);

    lumenade::AddHelpCancelOkRow(this, top, kAdjustDialogButtons);

    lumenade::FitDialogToSizer(this, top);
}

// Members are destroyed after this body but before the wxDialog base destructor, which would
// otherwise delete the controls only after every LevelsData they point to is gone.
LevelsDialog::~LevelsDialog()
{
    // The controls' validators hand events to the channels' levels objects:
    // the windows go first.
    DestroyChildren();
}

// The panel takes its sizer's fitted size as its minimum size.
wxPanel* LevelsDialog::CreateChannelPanel(LevelsData* levels)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    wxSizer* sizer = CreateChannelPanelSizer(panel, levels);
    panel->SetAutoLayout(true);
    panel->SetSizer(sizer);
    sizer->Fit(panel);
    sizer->SetSizeHints(panel);
    return panel;
}

wxSizer* LevelsDialog::CreateChannelPanelSizer(wxPanel* panel, LevelsData* levels)
{
    auto* box = new wxStaticBoxSizer(new wxStaticBox(panel, wxID_ANY, wxEmptyString), wxVERTICAL);

    // CreateInputControls fills input with the black, middle and white fields and then the slider:
    // the three fields go in a row, and the slider, input[3], goes below the histogram.
    wxWindow* input[4] = {};
    auto* inputRow = new wxBoxSizer(wxHORIZONTAL);
    inputRow->Add(new wxStaticText(panel, wxID_ANY, "Input Levels: "), 0,
                  wxALL | wxALIGN_CENTRE_VERTICAL, 3);
    levels->CreateInputControls(panel, input);
    for (int i = 0; i < 3; ++i)
        inputRow->Add(input[i], 0, wxALL | wxALIGN_CENTRE_VERTICAL, 3);
    box->Add(inputRow, 0, wxALL, 3);

    auto* histogram = new HistogramCtrl();
    histogram->Create(panel, wxID_ANY);
    histogram->SetHistogram(levels->GetHistogram());
    box->Add(histogram, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 3);
    box->Add(input[3], 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 3);

    // output holds the black and white fields and then the output slider, output[2], which goes
    // under their row.
    wxWindow* output[3] = {};
    auto* outputRow = new wxBoxSizer(wxHORIZONTAL);
    outputRow->Add(new wxStaticText(panel, wxID_ANY, "Output Levels: "), 0,
                   wxALL | wxALIGN_CENTRE_VERTICAL, 3);
    levels->CreateOutputControls(panel, output);
    for (int i = 0; i < 2; ++i)
        outputRow->Add(output[i], 0, wxALL | wxALIGN_CENTRE_VERTICAL, 3);
    box->Add(outputRow, 0, wxALL, 0);
    box->Add(output[2], 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 3);

    // The proxy validator routes the click to levels, which declares OnReset, so this button acts
    // on its own channel only.
    auto* reset = new wxButton(panel, ID_LEVELS_RESET, "Reset", wxDefaultPosition,
                               wxDefaultSize, 0,
                               wxProxyValidator<wxNullValidator>(levels, wxNullValidator()));
    box->Add(reset, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 3);
    return box;
}

bool LevelsDialog::Show(bool show)
{
    // Only a shown dialog being hidden sets m_closed, and nothing clears it, so from then on
    // UpdatePreview returns at once.
    if (!show && IsShown()) {
        m_closed = true;
    }
    return wxDialog::Show(show);
}

RgbTables LevelsDialog::CurrentTables() const
{
    ByteTable tables[kChannelCount];
    for (int c = 0; c < kChannelCount; ++c)
        m_levels[c]->BuildTable(tables[c].data());
    // The Value channel's table, tables[0], goes first, then red, green and blue.
    return ComposeRgbTables(tables[0], tables[1], tables[2], tables[3]);
}

void LevelsDialog::UpdatePreview()
{
    if (m_closed)
        return;
    // The whole source is mapped on every change, even a change to one channel, because the
    // composed tables depend on all four channels.
    ApplyTablesToImage(m_sourceImage, m_targetImage, CurrentTables());
    if (m_document)
        m_document->UpdateAllViews();
}

void LevelsDialog::ResetChannel(int channel)
{
    m_levels[channel]->SetDefaults();
    m_levels[channel]->TransferToControls();
}

void LevelsDialog::OnAuto(wxCommandEvent&)
{
    // The Value channel gets no automatic points and is set back to its defaults; red, green and
    // blue each clip kAutoFraction of their pixels, which is 6 of 1000, at each end.
    ResetChannel(0);
    for (int c = 1; c < kChannelCount; ++c) {
        m_levels[c]->Auto(kAutoFraction);
        m_levels[c]->TransferToControls();
    }
    // One preview is made after all four channels change, not one per channel.
    UpdatePreview();
}

void LevelsDialog::OnResetAll(wxCommandEvent&)
{
    // ResetChannel asks for no preview, so one is made here after all four channels are reset.
    for (int c = 0; c < kChannelCount; ++c)
        ResetChannel(c);
    UpdatePreview();
}

void LevelsDialog::OnHelp(wxCommandEvent&)
{
    ShowHelpPage("tools/levels.htm");
}
