// The "Image Statistics" dialog.
#include "adjust/image_statistics_dialog.h"

#include <wx/button.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "shell/help_page.h"

namespace {

// Column headings in the order of the statistics' band index, so heading k sits over the values of
// band k.
const char* const kBandNames[3] = {"Red", "Green", "Blue"};

}  // namespace

wxBEGIN_EVENT_TABLE(ImageStatisticsDialog, wxDialog)
    EVT_BUTTON(wxID_HELP, ImageStatisticsDialog::OnHelp)
wxEND_EVENT_TABLE()

ImageStatisticsDialog::ImageStatisticsDialog(wxWindow* parent, wxWindowID id, const wxImage* image)
    : wxDialog(parent, id, "Image Statistics", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    // Filled before any row is built, since every row below reads m_stats; a null or invalid image
    // leaves the default figures.
    ComputeStatistics(image);
    // Bits per band and band count are fixed at 8 and 3 because wxImage data holds three bytes per
    // pixel; a null or invalid image shows as 0x0.
    const bool ok = image && image->IsOk();
    const wxString sizeLine = wxString::Format("Size: %dx%d, bits per band: %d, bands: %d",
                                               ok ? image->GetWidth() : 0,
                                               ok ? image->GetHeight() : 0, 8, 3);

    const auto text = [this](const wxString& label) {
        return new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    top->Add(inner, 0, wxEXPAND | wxALL, 5);
    inner->Add(0, 2, 0, wxEXPAND | wxALL, 0);
    inner->Add(text(sizeLine), 0, wxALL, 3);

    // Four columns: the row label and the three bands; the empty first cell keeps the band
    // headings over their value columns.
    auto* grid = new wxFlexGridSizer(4, 0, 0);
    grid->Add(0, 0, 1, wxEXPAND);
    for (const char* band : kBandNames)
        grid->Add(text(band), 0, wxALIGN_CENTER | wxALL, 5);
    const lumenade::ImageStatistics& s = m_stats;
    // Without pixels there is no mean, spread or share to show.
    const bool any = s.pixelCount > 0;
    // Each call fills one whole grid row: the label, then value(0), value(1) and value(2) for red,
    // green and blue.
    const auto row = [&](const char* label, const auto& value) {
        grid->Add(text(label), 0, wxALL, 5);
        for (int band = 0; band < 3; ++band)
            grid->Add(text(value(band)), 0, wxALIGN_RIGHT | wxALL, 5);
    };
    // Three decimals, or "-" when there are no pixels; Max and Min still show their defaults then,
    // 0 and 255.
    const auto fixed = [any](double v) { return any ? wxString::Format("%0.3f", v) : "-"; };
    row("Max", [&](int b) { return wxString::Format("%d", s.max[b]); });
    row("Min", [&](int b) { return wxString::Format("%d", s.min[b]); });
    row("Mean", [&](int b) { return fixed(s.mean[b]); });
    row("Std. Dev.", [&](int b) { return fixed(s.stdDev[b]); });
    row("# of Zero Pixels", [&](int b) { return wxString::Format("%d", s.zeroCount[b]); });
    // With 4 of 16 pixels zero in a band, ZeroPercent gives 25 and the cell reads 25.000.
    row("% of Zero Pixels", [&](int b) { return fixed(s.ZeroPercent(b)); });
    inner->Add(grid, 1, wxEXPAND | wxALL, 0);
    inner->Add(text(wxString::Format("Number of Black Pixels: %d", s.blackCount)), 0, wxALL, 3);
    inner->Add(text(wxString::Format("Number of White Pixels: %d", s.whiteCount)), 0, wxALL, 3);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_HELP, "&Help"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    buttons->Add(20, 1, 1, wxEXPAND, 0);
    auto* okButton = new wxButton(this, wxID_OK, "&OK");
    buttons->Add(okButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(buttons, 0, wxEXPAND | wxALL, 0);

    SetAutoLayout(true);
    SetSizer(top);
    // Fit sizes the dialog to its contents and SetSizeHints keeps it from being resized smaller.
    top->Fit(this);
    top->SetSizeHints(this);
    Centre(wxBOTH);
    // Makes OK the default button, so Enter closes the dialog through it.
    SetDefaultItem(okButton);
    okButton->SetFocus();
    // Under GTK a focus given before the dialog is on screen is lost when it
    // appears (the first control, Help, gets it): give it again then.
    Bind(wxEVT_INIT_DIALOG, [this, okButton](wxInitDialogEvent& event) {
        event.Skip();
        // Deferred so the focus is set after the dialog's own initial focus handling has run.
        CallAfter([okButton] { okButton->SetFocus(); });
    });
    // OK is the only way out besides the close box: Escape does nothing
    // (with no Cancel button the toolkit would take it for OK).
    SetEscapeId(wxID_NONE);
}

void ImageStatisticsDialog::ComputeStatistics(const wxImage* image)
{
    if (image && image->IsOk())
        m_stats = lumenade::ComputeImageStatistics(image->GetData(), image->GetWidth(),
                                                   image->GetHeight());
    else
        m_stats = lumenade::ImageStatistics();
}

void ImageStatisticsDialog::OnHelp(wxCommandEvent&)
{
    ShowHelpPage("tools/imgstats.htm");
}
