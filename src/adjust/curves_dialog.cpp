// The curves dialog.
#include "adjust/curves_dialog.h"


#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "adjust/adjust_dialog_buttons.h"
#include "adjust/image_tables.h"
#include "adjust/rgb_tables.h"
#include "controls/dialog_layout.h"
#include "controls/wx_curves_ctrl.h"
#include "docview/image_document.h"
#include "shell/help_page.h"

namespace {

// Each group is four consecutive IDs, one per channel, and the handlers turn an ID into a channel
// index by subtracting the group's first ID: 185 gives channel 2, Green.
enum
{
    ID_CURVES_VALUE = 183,  // radio buttons 183..186
    ID_CURVES_DISPLAY_VALUE = 187,  // check boxes 187..190
    ID_CURVES_CTRL = 191,
    ID_CURVES_RESET = 192,
    ID_CURVES_REAL_TIME = 193,
    ID_CURVES_RESET_ALL = 194,
};

constexpr int kChannelCount = 4;

struct ChannelLook
{
    const char* name;
    const char* display;
    unsigned char red, green, blue;
};

// The order is value, red, green, blue: the order of the curve control's channels, of the radio
// and check-box IDs, and of the tables passed to ComposeRgbTables.
const ChannelLook kChannels[kChannelCount] = {
    {"Value", "Display Value", 0, 0, 0},
    {"Red", "Display Red", 255, 0, 0},
    {"Green", "Display Green", 0, 191, 0},
    {"Blue", "Display Blue", 0, 0, 255},
};

}  // namespace

wxBEGIN_EVENT_TABLE(CurvesDialog, wxDialog)
    EVT_RADIOBUTTON(ID_CURVES_VALUE, CurvesDialog::OnSelectChannel)
    EVT_RADIOBUTTON(ID_CURVES_VALUE + 1, CurvesDialog::OnSelectChannel)
    EVT_RADIOBUTTON(ID_CURVES_VALUE + 2, CurvesDialog::OnSelectChannel)
    EVT_RADIOBUTTON(ID_CURVES_VALUE + 3, CurvesDialog::OnSelectChannel)
    EVT_CHECKBOX(ID_CURVES_DISPLAY_VALUE, CurvesDialog::OnDisplayChannel)
    EVT_CHECKBOX(ID_CURVES_DISPLAY_VALUE + 1, CurvesDialog::OnDisplayChannel)
    EVT_CHECKBOX(ID_CURVES_DISPLAY_VALUE + 2, CurvesDialog::OnDisplayChannel)
    EVT_CHECKBOX(ID_CURVES_DISPLAY_VALUE + 3, CurvesDialog::OnDisplayChannel)
    EVT_CURVES_CHANGED(ID_CURVES_CTRL, CurvesDialog::OnCurvesChanged)
    EVT_BUTTON(ID_CURVES_RESET, CurvesDialog::OnReset)
    EVT_CHECKBOX(ID_CURVES_REAL_TIME, CurvesDialog::OnRealTimePreview)
    EVT_BUTTON(ID_CURVES_RESET_ALL, CurvesDialog::OnResetAll)
    EVT_BUTTON(wxID_HELP, CurvesDialog::OnHelp)
    EVT_BUTTON(wxID_OK, CurvesDialog::OnOK)
wxEND_EVENT_TABLE()

CurvesDialog::CurvesDialog(wxWindow* parent, wxWindowID id, ImageDocument* document,
                           wxImage* source, wxImage* working, const wxString& title,
                           const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, wxDEFAULT_DIALOG_STYLE),
      m_sourceImage(source),
      m_workingImage(working),
      m_document(document)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    top->Add(upper, 0, wxALL, 0);

    m_curves = new wxCurvesCtrl(this, ID_CURVES_CTRL);
    // Each channel gets a 256 x 256 rectangle, one cell per input and output byte value, and the
    // colour its curve is drawn in.
    CurvesChannelArray channels;
    for (const ChannelLook& look : kChannels)
        channels.emplace_back(wxRect(0, 0, 256, 256), wxColour(look.red, look.green, look.blue),
                              false);
    m_curves->SetChannels(channels);
    // Channel 0, Value, is active from the start, matching the radio button checked below.
    m_curves->SetActiveChannel(0);
    m_curves->SetClientSize(256, 256);
    m_curves->SetSizeHints(-1, -1, -1, -1);
    upper->Add(m_curves, 0, wxALL, 3);

    auto* column = new wxBoxSizer(wxVERTICAL);
    upper->Add(column, 1, wxEXPAND | wxALL, 0);

    auto* box = new wxStaticBoxSizer(
        new wxStaticBox(this, wxID_ANY, "Select Channel"), wxVERTICAL);
    column->Add(box, 0, wxEXPAND | wxALL, 3);
    // Two columns, so each row holds a channel's radio button and then its display check box.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    box->Add(grid, 0, wxEXPAND | wxALL, 0);
    for (int i = 0; i < kChannelCount; ++i) {
        auto* radio = new wxRadioButton(this, ID_CURVES_VALUE + i, kChannels[i].name,
                                        wxDefaultPosition, wxDefaultSize,
                                        i == 0 ? wxRB_GROUP : 0);
        if (i == 0)
            radio->SetValue(true);
        grid->Add(radio, 0, wxALL, 3);
        auto* display = new wxCheckBox(this, ID_CURVES_DISPLAY_VALUE + i, kChannels[i].display);
        display->SetValue(false);
        grid->Add(display, 0, wxALL, 3);
    }
    box->Add(new wxButton(this, ID_CURVES_RESET, "Reset"), 0, wxALIGN_CENTRE | wxALL, 3);
    box->Add(new wxButton(this, ID_CURVES_RESET_ALL, "Reset All"), 0, wxALIGN_CENTRE | wxALL,
             3);
    auto* realTime = new wxCheckBox(this, ID_CURVES_REAL_TIME, "Preview changes in real-time");
    realTime->SetValue(true);
    column->Add(realTime, 0, wxALL, 3);

    lumenade::AddHelpCancelOkRow(this, top, kAdjustDialogButtons);

    lumenade::FitDialogToSizer(this, top);
}

bool CurvesDialog::Show(bool show)
{
    // m_closed is set only when a shown dialog is hidden and nothing here clears it, so after that
    // UpdatePreview and OnRealTimePreview no longer touch the images.
    if (!show && IsShown()) {
        m_closed = true;
    }
    return wxDialog::Show(show);
}

RgbTables CurvesDialog::CurrentTables() const
{
    const CurvesChannelArray& channels = m_curves->GetChannels();
    // Each table starts as the identity, so a channel missing from the control leaves its values
    // unchanged: with only two channels, green and blue pass through as they are.
    ByteTable tables[kChannelCount];
    for (int c = 0; c < kChannelCount; ++c) {
        tables[c] = IdentityTable();
        if (c < static_cast<int>(channels.size())) {
            const wxArrayInt table = channels[static_cast<size_t>(c)].MakeLookupTable();
            tables[c] = ToByteTable(std::vector<int>(table.begin(), table.end()));
        }
    }
    return ComposeRgbTables(tables[0], tables[1], tables[2], tables[3]);
}

// Maps the source through the current tables into the working image, then has the document's views
// redraw.
void CurvesDialog::UpdatePreview()
{
    if (m_closed)
        return;
    ApplyTablesToImage(m_sourceImage, m_workingImage, CurrentTables());
    UpdateViews();
}

void CurvesDialog::UpdateViews()
{
    if (m_document)
        m_document->UpdateAllViews();
}

void CurvesDialog::OnSelectChannel(wxCommandEvent& event)
{
    // A radio event can report a button being unchecked as well as checked; only the checked one
    // changes the active channel.
    if (event.IsChecked())
        m_curves->SetActiveChannel(event.GetId() - ID_CURVES_VALUE);
    event.Skip();
}

void CurvesDialog::OnDisplayChannel(wxCommandEvent& event)
{
    m_curves->SetChannelVisible(event.GetId() - ID_CURVES_DISPLAY_VALUE, event.IsChecked());
    event.Skip();
}

void CurvesDialog::OnCurvesChanged(wxCurvesEvent&)
{
    if (m_realTimePreview)
        UpdatePreview();
}

void CurvesDialog::OnReset(wxCommandEvent&)
{
    m_curves->ResetActiveChannel();
}

void CurvesDialog::OnResetAll(wxCommandEvent&)
{
    m_curves->ResetAllChannels();
}

// Turning real-time preview on shows the current curves at once; turning it off copies the source
// pixels back, so the views show the picture unadjusted until OK.
void CurvesDialog::OnRealTimePreview(wxCommandEvent& event)
{
    m_realTimePreview = event.IsChecked();
    if (m_realTimePreview) {
        UpdatePreview();
        return;
    }
    if (m_closed)
        return;
    CopyImagePixels(m_sourceImage, m_workingImage);
    UpdateViews();
}

// Without real-time preview the working image does not hold the curves yet, so they are applied
// once here; Skip then lets the dialog's default OK handling close it.
void CurvesDialog::OnOK(wxCommandEvent& event)
{
    if (!m_realTimePreview)
        UpdatePreview();
    event.Skip();
}

void CurvesDialog::OnHelp(wxCommandEvent&)
{
    ShowHelpPage("tools/curves.htm");
}
