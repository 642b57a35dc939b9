// Sends a mouse event to a window as the toolkit would deliver it.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

namespace lumenade_test {

/// A mouse event of the type at a client position, with the left button
/// held or not, processed by the window's handler chain.
inline void SendMouse(wxWindow* window, wxEventType type, const wxPoint& position, bool leftDown)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.m_x = position.x;
    event.m_y = position.y;
    event.m_leftDown = leftDown;
    window->GetEventHandler()->ProcessEvent(event);
}

}  // namespace lumenade_test
