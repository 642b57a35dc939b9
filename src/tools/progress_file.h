// The progress file that a tool appends percentage lines to while it runs.
#pragma once

#include <string>

#include <wx/string.h>

/// One line of a progress file (without its line end). It counts when its
/// last character is '%' and the text before it, trailing white space
/// removed, is a whole decimal integer (leading white space and a sign are
/// allowed); then `percent` receives the value.
bool ParseProgressLine(const std::string& line, int& percent);

/// The value of the last counting line of the file. False, with `percent`
/// untouched, when the file cannot be read or has no counting line.
bool ReadLastProgress(const wxString& path, int& percent);
