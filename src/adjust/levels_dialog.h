// The levels dialog: five numbers per channel (Value, Red, Green, Blue), one
// channel's panel shown at a time, and after every change the source image
// written through all four channels into the target image that the
// document's views show. The source image is never written.
#pragma once

#include "adjust/rgb_tables.h"

#include <memory>

#include <wx/dialog.h>

class ImageDocument;
class LevelsData;
class lmPanelChoice;
class wxImage;
class wxPanel;
class wxSizer;

class LevelsDialog : public wxDialog
{
public:
    static constexpr int kChannelCount = 4;

    /// source and target must have the same size and outlive the dialog;
    /// document may be null (nothing is redisplayed then).
    LevelsDialog(wxWindow* parent, wxWindowID id, ImageDocument* document, wxImage* source,
                 wxImage* target, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~LevelsDialog() override;

    /// Writes the whole source through the four channels' mappings into the
    /// target and has the views redisplay.
    void UpdatePreview();

    /// Hiding the dialog (the end of ShowModal) ends its writes: a field that
    /// loses the focus afterwards leaves the target image alone, which its
    /// owner may already have released.
    bool Show(bool show = true) override;
    LevelsData* GetLevels(int channel) const { return m_levels[channel].get(); }
    lmPanelChoice* GetChoice() const { return m_choice; }

    void OnAuto(wxCommandEvent& event);
    void OnResetAll(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

private:
    /// The four channels' mappings composed into one table per colour.
    RgbTables CurrentTables() const;
    wxPanel* CreateChannelPanel(LevelsData* levels);
    wxSizer* CreateChannelPanelSizer(wxPanel* panel, LevelsData* levels);
    /// Every channel back to its defaults, shown in its controls.
    void ResetChannel(int channel);

    wxImage* m_sourceImage;
    wxImage* m_targetImage;
    ImageDocument* m_document;
    std::unique_ptr<LevelsData> m_levels[kChannelCount];
    lmPanelChoice* m_choice = nullptr;
    bool m_closed = false;

    wxDECLARE_EVENT_TABLE();
};
