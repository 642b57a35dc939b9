// The MDI child frame that holds one image view and its canvas.
#include "docview/lumenade_child_frame.h"

#include <wx/app.h>
#include <wx/log.h>

wxIMPLEMENT_CLASS(LumenadeChildFrame, wxDocMDIChildFrame);

wxBEGIN_EVENT_TABLE(LumenadeChildFrame, wxDocMDIChildFrame)
    EVT_CHAR(LumenadeChildFrame::OnChar)
wxEND_EVENT_TABLE()

LumenadeChildFrame::LumenadeChildFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* parent,
                                       wxWindowID id, const wxString& title, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name)
    : wxDocMDIChildFrame(doc, view, parent, id, title, pos, size, style, name)
{
}

LumenadeChildFrame::~LumenadeChildFrame()
{
    wxLogDebug("LumenadeChildFrame=%p::~LumenadeChildFrame()", static_cast<void*>(this));
}

bool LumenadeChildFrame::Destroy()
{
    wxLogDebug("LumenadeChildFrame=%p::Destroy(), view=%p, doc=%p", static_cast<void*>(this),
               static_cast<void*>(GetView()), static_cast<void*>(GetDocument()));
    // Both directions: the view, if it outlives the frame, must not reach
    // back into a deleted window either.
    if (wxView* view = GetView()) {
        if (view->GetDocChildFrame() == this)
            view->SetDocChildFrame(nullptr);
    }
    SetView(nullptr);
    // An MDI child here is a plain window that would be deleted at once,
    // often from inside one of its own handlers: hide it and let the idle
    // time delete it, as for a top-level window.
    if (!wxTheApp)
        return wxDocMDIChildFrame::Destroy();
    if (!wxTheApp->IsScheduledForDestruction(this)) {
        // Hidden as the plain window it is: a frame's own Show also moves
        // the window it hides as a top-level window, which GTK refuses for
        // an MDI child (gtk_window_move on a widget that is no window).
        wxWindow::Show(false);
        wxTheApp->ScheduleForDestruction(this);
    }
    return true;
}

bool LumenadeChildFrame::TryBefore(wxEvent& event)
{
    if (!GetView())
        return wxMDIChildFrame::TryBefore(event);
    return wxDocMDIChildFrame::TryBefore(event);
}

void LumenadeChildFrame::OnChar(wxKeyEvent& event)
{
    wxLogDebug("LumenadeChildFrame::OnChar");
    event.Skip();
}
