// Shows a page of the help book through the application's help controller.
#pragma once

#include <wx/string.h>

/// Opens or raises the help window at page (a name inside the book, such as
/// "tools/curves.htm"). Does nothing without an application or controller;
/// whether the book holds the page is not checked.
void ShowHelpPage(const wxString& page);
