// Top-level windows of another program on the test's X display, found and
// handled as a window manager would (kept apart: Xlib's macros clash with
// GoogleTest's names).
#pragma once

#include <string>

namespace lumenade_test {

/// The viewable top-level window of process pid whose title is title; 0 for none.
unsigned long FindProgramWindow(long pid, const std::string& title);
/// Raises the window and gives it the keyboard.
void FocusProgramWindow(unsigned long window);
/// Asks the window to close, as its close box does.
void CloseProgramWindow(unsigned long window);

}  // namespace lumenade_test
