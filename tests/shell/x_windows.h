// Top-level windows of another program on the test's X display, found and
// handled as a window manager would (kept apart: Xlib's macros clash with
// GoogleTest's names).
#pragma once

#include <string>

struct _XDisplay;

namespace lumenade_test {

/// The viewable top-level window of process pid whose title is title, also
/// inside a window manager's frame; 0 for none.
unsigned long FindProgramWindow(long pid, const std::string& title);
/// What the X server holds of process pid's windows at any depth (title,
/// depth below the root, map state), and whether a window manager redirects
/// the root's children: for a failure's message.
std::string DescribeProgramWindows(long pid);
/// Raises the window and gives it the keyboard.
void FocusProgramWindow(unsigned long window);
/// Whether the X server has given the window the keyboard.
bool HasKeyboardFocus(unsigned long window);
/// Asks the window to close, as its close box does; on another display
/// than the test's when one is given.
void CloseProgramWindow(unsigned long window, _XDisplay* display = nullptr);

}  // namespace lumenade_test
