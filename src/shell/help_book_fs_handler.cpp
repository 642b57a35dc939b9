// The file-system handler of the help book.
#include "shell/help_book_fs_handler.h"

#include <wx/filesys.h>

// Dynamic: the file system opens files through its own instance of the
// handler's class, made from this class information.
wxIMPLEMENT_DYNAMIC_CLASS(HelpBookFSHandler, wxArchiveFSHandler);

bool HelpBookFSHandler::IsHtmlPage(const wxString& location)
{
    wxString name = GetRightLocation(location);
    const int anchor = name.Find('#', true);
    if (anchor != wxNOT_FOUND)
        name.Truncate(static_cast<size_t>(anchor));
    name.MakeLower();
    return name.EndsWith(".htm") || name.EndsWith(".html");
}

wxFSFile* HelpBookFSHandler::OpenFile(wxFileSystem& fs, const wxString& location)
{
    wxFSFile* file = wxArchiveFSHandler::OpenFile(fs, location);
    if (!file || !IsHtmlPage(location) || file->GetMimeType() == "text/html")
        return file;
    auto* page = new wxFSFile(file->DetachStream(), file->GetLocation(), "text/html",
                              file->GetAnchor(), file->GetModificationTime());
    delete file;
    return page;
}
