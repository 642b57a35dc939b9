// Files dropped on the main frame open as documents.
#pragma once

#include <wx/dnd.h>

class MainFrameDropTarget : public wxFileDropTarget
{
public:
    /// Opens each path silently, in the order dropped; false when there is
    /// no document manager.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;
};
