// The "Variations" dialog.
#include "adjust/variations_dialog.h"

#include <algorithm>

#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "adjust/adjust_dialog_buttons.h"
#include "adjust/gamma_tables.h"
#include "adjust/image_tables.h"
#include "adjust/radio_image_window.h"
#include "controls/wx_radio_group.h"
#include "docview/image_document.h"
#include "shell/help_page.h"

namespace {

// A button label and the three gamma factors passed to GammaTables for red, green and blue.
struct Variation
{
    const char* label;
    double red, green, blue;
};

// The entries are in button order, so the index the group reports selects the entry directly.
// "Original" uses 1.0 on every channel, and its thumbnail is the scaled picture with no tables
// applied.
const Variation kVariations[VariationsDialog::kVariationCount] = {
    {"Original", 1.0, 1.0, 1.0},   {"Lighter", 1.2, 1.2, 1.2},    {"Darker", 0.8, 0.8, 0.8},
    {"More Red", 1.2, 1.0, 1.0},   {"More Green", 1.0, 1.2, 1.0}, {"More Blue", 1.0, 1.0, 1.2},
};

/// The side of the square a thumbnail fits in.
constexpr int kThumbnailSize = 128;

}  // namespace

wxBEGIN_EVENT_TABLE(VariationsDialog, wxDialog)
    EVT_RADIOBOX(VariationsDialog::ID_VARIATION_GROUP, VariationsDialog::OnVariationSelected)
    EVT_BUTTON(wxID_HELP, VariationsDialog::OnHelp)
wxEND_EVENT_TABLE()

VariationsDialog::VariationsDialog(wxWindow* parent, wxWindowID id, ImageDocument* document,
                                   wxImage* source, wxImage* working, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name),
      m_document(document),
      m_source(source),
      m_working(working)
{
    MakeThumbnails();

    auto* top = new wxBoxSizer(wxVERTICAL);
    // There are three columns and rows are added as needed, so the six variations form two rows.
    auto* grid = new wxGridSizer(3, 0, 0);
    top->Add(grid, 1, wxEXPAND | wxALL, 0);
    m_group = std::make_unique<wxRadioGroup>(this, ID_VARIATION_GROUP);
    for (int i = 0; i < kVariationCount; ++i) {
        auto* cell = new wxBoxSizer(wxVERTICAL);
        // wxRB_GROUP on the first button makes the six buttons one group.
        m_radioButtons[i] = m_group->AddRadioButton(this, wxID_ANY, kVariations[i].label,
                                                    wxDefaultPosition, wxDefaultSize,
                                                    i == 0 ? wxRB_GROUP : 0, "radioButton");
        cell->Add(m_radioButtons[i], 0, wxALL, 3);
        // Each thumbnail window gets the address of its thumbnail and is paired with the radio
        // button above it.
        m_imageWindows[i] = new RadioImageWindow(this, wxID_ANY, &m_thumbnails[i],
                                                 m_radioButtons[i], wxDefaultPosition,
                                                 wxSize(kThumbnailSize, kThumbnailSize),
                                                 wxSIMPLE_BORDER);
        cell->Add(m_imageWindows[i], 0, wxALL, 3);
        grid->Add(cell, 0, wxALL, 3);
    }

    lumenade::AddHelpCancelOkRow(this, top, kAdjustDialogButtons);

    SetSizer(top);  // turns automatic layout on
    top->Fit(this);
    top->SetSizeHints(this);
    Centre(wxBOTH);
}

VariationsDialog::~VariationsDialog()
{
    // The radio buttons hand their events to the group: they go first.
    DestroyChildren();
}

bool VariationsDialog::Show(bool show)
{
    // Only a change from shown to hidden sets m_closed, and nothing clears it afterwards, so
    // choices are ignored for the rest of the dialog's life.
    if (!show && IsShown()) {
        m_closed = true;
    }
    return wxDialog::Show(show);
}

void VariationsDialog::MakeThumbnails()
{
    // Without a usable source the thumbnails stay empty images.
    if (!m_source || !m_source->IsOk())
        return;
    const int w = m_source->GetWidth();
    const int h = m_source->GetHeight();
    // The smaller of the two ratios makes both sides fit. For example, a 400 x 200 picture gives
    // min(0.64, 0.32) = 0.32, which scales to 128 x 64. A 10000 x 10 picture would give a height
    // of 0, which the max below raises to 1.
    const double scale = std::min(static_cast<double>(kThumbnailSize) / h,
                                  static_cast<double>(kThumbnailSize) / w);
    // A very long, thin picture still gets a line of one pixel.
    m_thumbnails[0] = m_source->Scale(std::max(1, static_cast<int>(w * scale)),
                                      std::max(1, static_cast<int>(h * scale)));
    for (int i = 1; i < kVariationCount; ++i) {
        // The copy gives the destination the same size as thumbnail 0, which ApplyGammaTables
        // needs before it writes anything. The five variations are computed from the small
        // thumbnail, not from the full picture.
        m_thumbnails[i] = m_thumbnails[0].Copy();
        ApplyGammaTables(m_thumbnails[0], m_thumbnails[i], kVariations[i].red,
                         kVariations[i].green, kVariations[i].blue);
    }
}

void VariationsDialog::ApplyGammaTables(const wxImage& source, wxImage& destination,
                                        double gammaRed, double gammaGreen, double gammaBlue)
{
    // Written through the pixel buffer, which the caller may share with the
    // image its views show.
    ApplyTablesToImage(&source, &destination,
                       lumenade::GammaTables(gammaRed, gammaGreen, gammaBlue));
}

void VariationsDialog::OnVariationSelected(wxCommandEvent& event)
{
    // After the dialog has been hidden, the working image is left untouched.
    if (m_closed)
        return;
    const int index = event.GetInt();
    // An index outside the table writes nothing into the working image, but the views are still
    // redrawn.
    if (index >= 0 && index < kVariationCount) {
        // The buttons are one group: turning the chosen one on turns the
        // others off.
        if (!m_radioButtons[index]->GetValue())
            m_radioButtons[index]->SetValue(true);
        // Each choice is computed from the unchanged source. For example, choosing Lighter and
        // then Darker gives Darker of the original picture, not of the lighter one.
        if (m_source && m_working)
            ApplyGammaTables(*m_source, *m_working, kVariations[index].red,
                             kVariations[index].green, kVariations[index].blue);
    }
    // The views redraw from the working image that was just written.
    if (m_document)
        m_document->UpdateAllViews(nullptr, nullptr);
}

void VariationsDialog::OnHelp(wxCommandEvent&)
{
    // The path is relative to the help pages.
    ShowHelpPage("tools/variations.htm");
}
