// The "Image Statistics" dialog: the size of a picture and, per band, its
// largest and smallest value, mean, standard deviation and zero pixels, with
// the counts of black and white pixels.
#pragma once

#include <wx/dialog.h>

#include "adjust/image_statistics.h"

class wxImage;

class ImageStatisticsDialog : public wxDialog
{
public:
    /// Computes every figure of the image (read, never changed, not kept)
    /// and builds the dialog showing them.
    ImageStatisticsDialog(wxWindow* parent, wxWindowID id, const wxImage* image);

    const lumenade::ImageStatistics& GetStatistics() const { return m_stats; }

private:
    /// Fills the figures from one pass over the image's pixels.
    void ComputeStatistics(const wxImage* image);
    void OnHelp(wxCommandEvent& event);

    lumenade::ImageStatistics m_stats;

    wxDECLARE_EVENT_TABLE();
};
