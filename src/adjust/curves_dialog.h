// The curves dialog: one master curve ("Value") and one curve per colour,
// edited in a curves control, applied to the working image that the
// document's views show, after every curve change (real-time preview) or
// once when OK is pressed. The source image is never written.
#pragma once

#include "adjust/rgb_tables.h"

#include <wx/dialog.h>

class ImageDocument;
class wxCurvesCtrl;
class wxCurvesEvent;
class wxImage;

class CurvesDialog : public wxDialog
{
public:
    /// source and working must have the same size and outlive the dialog;
    /// document may be null (nothing is redisplayed then).
    CurvesDialog(wxWindow* parent, wxWindowID id, ImageDocument* document, wxImage* source,
                 wxImage* working, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    /// Writes the whole source through the curves into the working image and
    /// has the views redisplay.
    void UpdatePreview();

    /// Hiding the dialog (the end of ShowModal) ends its writes: events that
    /// arrive afterwards, such as a lost mouse capture, leave the working
    /// image alone, which its owner may already have released.
    bool Show(bool show = true) override;

    wxCurvesCtrl* GetCurvesCtrl() const { return m_curves; }
    bool IsRealTimePreview() const { return m_realTimePreview; }

    void OnSelectChannel(wxCommandEvent& event);
    void OnDisplayChannel(wxCommandEvent& event);
    void OnCurvesChanged(wxCurvesEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnRealTimePreview(wxCommandEvent& event);
    void OnResetAll(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

private:
    /// The four curves composed into one table per colour.
    RgbTables CurrentTables() const;
    void UpdateViews();

    wxCurvesCtrl* m_curves = nullptr;
    wxImage* m_sourceImage;
    wxImage* m_workingImage;
    ImageDocument* m_document;
    bool m_realTimePreview = true;
    bool m_closed = false;

    wxDECLARE_EVENT_TABLE();
};
