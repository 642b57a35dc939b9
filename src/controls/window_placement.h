// Keeps a top-level window where the program put it when a window manager
// places it somewhere else as it first shows it.
#pragma once

class wxTopLevelWindow;

namespace lumenade {

/// Call once the window has its position, before it is shown. Under GTK a
/// position given before the window is on screen is only a hint, which many
/// window managers ignore for a normal window: they put a new one at the top
/// left or where they like. When the window manager moves the window away as
/// it takes it on, the window is moved back; later moves (the user's) stay.
void KeepPlacementWhenShown(wxTopLevelWindow* window);

}  // namespace lumenade
