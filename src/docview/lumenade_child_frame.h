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

protected:
    /// While the view link is set, the view (through the document manager)
    /// sees the frame's events first; after Destroy only the frame does.
    bool TryBefore(wxEvent& event) override;

private:
    void OnChar(wxKeyEvent& event);

    wxDECLARE_CLASS(LumenadeChildFrame);
    wxDECLARE_EVENT_TABLE();
};
