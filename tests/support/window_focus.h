// The focus that GTK keeps for a top-level window: which of its widgets has
// it, whether or not the window is the display's active one, so that a test
// can tell a focus move apart from another window taking the display's focus.
#pragma once

#include <dlfcn.h>

#include <wx/window.h>

namespace lumenade_test {

/// The GTK widget that has the focus inside the top-level window, null when
/// none has (or the toolkit is not GTK's).
inline void* FocusWidgetOf(wxWindow* top)
{
    using GetFocus = void* (*)(void*);
    static const auto windowFocus =
        reinterpret_cast<GetFocus>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    return windowFocus && top ? windowFocus(top->GetHandle()) : nullptr;
}

/// True when the window's widget is the focus inside its top-level window.
inline bool HoldsFocusWithin(wxWindow* window)
{
    return window && FocusWidgetOf(wxGetTopLevelParent(window)) == window->GetHandle();
}

}  // namespace lumenade_test
