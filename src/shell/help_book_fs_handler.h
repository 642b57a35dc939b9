// The file-system handler of the help book: its zip archive, with the pages
// always typed as HTML.
#pragma once

#include <wx/fs_arc.h>

/// Opens files inside zip archives like the toolkit's archive handler, but
/// gives every ".htm" and ".html" entry the type text/html. The system's
/// type database may call ".htm" something else (Debian 12 says
/// application/xhtml+xml), and the help window then shows a page's source
/// instead of the page.
class HelpBookFSHandler : public wxArchiveFSHandler
{
public:
    wxFSFile* OpenFile(wxFileSystem& fs, const wxString& location) override;

    /// True for a location whose file name ends in ".htm" or ".html" (any case).
    static bool IsHtmlPage(const wxString& location);

private:
    wxDECLARE_DYNAMIC_CLASS(HelpBookFSHandler);
};
