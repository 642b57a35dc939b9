// Keeps a top-level window where the program put it when a window manager
// places it somewhere else as it first shows it.
#pragma once

#include <wx/gdicmn.h>
#include <wx/longlong.h>

class wxMoveEvent;
class wxTopLevelWindow;

namespace lumenade {

/// Under GTK a position given before a window is on screen is only a hint,
/// which many window managers ignore for a normal window: they put a new one
/// at the top left or where they like. A keeper moves the window back when
/// the window manager moves it away as it takes it on. The window owns its
/// keeper and reports its own moves to it: from the first one on, the
/// window's position is the program's (or the user's) again.
class WindowPlacementKeeper
{
public:
    /// Call once the window has its position, before it is shown.
    void Keep(wxTopLevelWindow* window);
    /// Call from the window's DoSetSize with the position it was given.
    void WindowMoved(int x, int y, int sizeFlags);

private:
    void OnMove(wxMoveEvent& event);

    wxTopLevelWindow* m_window = nullptr;
    wxPoint m_wanted;
    wxLongLong m_firstMove = -1;
    int m_corrections = 0;
    bool m_correcting = false;
    bool m_movedByProgram = false;
};

/// Under a window manager that reports its frame sizes, wxGTK holds a new
/// top-level window back at its first Show until the sizes are known, and
/// then shows it with the 1x1 allocation GTK gives a window that was never
/// laid out: a toolbar or notebook in it complains ("Negative content
/// width") as it is allocated less than its minimum. Call just before the
/// first Show: the window starts with its own size instead, and GTK lays it
/// out from there. Does nothing once the window is on screen.
void GiveFirstShowItsSize(wxTopLevelWindow* window);

}  // namespace lumenade
