// The "Variations" dialog: six ready-made gamma variations of the picture as
// small pictures; choosing one writes the whole picture with it into the
// working image that the document's views show.
#pragma once

#include <memory>

#include <wx/dialog.h>
#include <wx/image.h>

class ImageDocument;
class RadioImageWindow;
class wxRadioButton;
class wxRadioGroup;

class VariationsDialog : public wxDialog
{
public:
    /// Original, Lighter, Darker, More Red, More Green, More Blue.
    static constexpr int kVariationCount = 6;
    /// Id of the radio group's selection events.
    static constexpr int ID_VARIATION_GROUP = 204;

    /// source is read only; working (the source's size) receives each
    /// choice in place, and document's views are told to redraw. Neither
    /// image nor the document is owned; document may be null.
    VariationsDialog(wxWindow* parent, wxWindowID id, ImageDocument* document, wxImage* source,
                     wxImage* working, const wxString& title,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = "dialogBox");
    ~VariationsDialog() override;

    /// Writes source through the three gamma tables into destination, which
    /// has the source's size (nothing is written otherwise).
    static void ApplyGammaTables(const wxImage& source, wxImage& destination, double gammaRed,
                                 double gammaGreen, double gammaBlue);

    /// Hiding the dialog (the end of ShowModal) ends its writes: a choice
    /// that arrives afterwards leaves the working image alone, which its
    /// owner may already have released.
    bool Show(bool show = true) override;

    const wxImage& GetThumbnail(int index) const { return m_thumbnails[index]; }
    wxRadioButton* GetRadioButton(int index) const { return m_radioButtons[index]; }
    RadioImageWindow* GetImageWindow(int index) const { return m_imageWindows[index]; }

private:
    void OnVariationSelected(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    /// The source scaled to fit 128 x 128 and its five variations.
    void MakeThumbnails();

    ImageDocument* m_document;
    wxImage* m_source;
    wxImage* m_working;
    wxImage m_thumbnails[kVariationCount];
    wxRadioButton* m_radioButtons[kVariationCount] = {};
    RadioImageWindow* m_imageWindows[kVariationCount] = {};
    // Receives the buttons' events: deleted after them (the destructor
    // destroys the children first).
    std::unique_ptr<wxRadioGroup> m_group;
    bool m_closed = false;

    wxDECLARE_EVENT_TABLE();
};
