// Files dropped on the main frame open as documents.
#include "shell/main_frame_drop_target.h"

#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"

bool MainFrameDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames)
{
    LumenadeDocManager* manager = wxGetApp().GetDocManager();
    if (!manager)
        return false;
    for (const wxString& path : filenames)
        manager->CreateDocument(path, wxDOC_SILENT);
    return true;
}
