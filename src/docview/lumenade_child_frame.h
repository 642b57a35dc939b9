// The MDI child frame that holds one image view and its canvas.
#pragma once

#include <wx/docmdi.h>

class LumenadeChildFrame : public wxDocMDIChildFrame
{
public:
    LumenadeChildFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, wxWindowID id,
                       const wxString& title, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                       const wxString& name = wxFrameNameStr);
    ~LumenadeChildFrame() override;

    /// Cuts the link to the view at once (nothing reaches the view from now
    /// on, it may be gone already) and deletes the frame at the next idle time.
    bool Destroy() override;

private:
    void OnChar(wxKeyEvent& event);

    wxDECLARE_CLASS(LumenadeChildFrame);
    wxDECLARE_EVENT_TABLE();
};
