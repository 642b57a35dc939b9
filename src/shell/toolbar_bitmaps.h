// The program's small pictures: the toolbar bitmaps and the frame icon,
// drawn in code so they scale cleanly and need no files at run time.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

/// The toolbar bitmap of the given resource name ("tb_new_bmp" ...
/// "tb_autolevels_bmp"), 16 x 16 with transparency; an invalid bitmap for an
/// unknown name.
wxBitmap LoadToolbarBitmap(const wxString& name);

/// The icon "mdi_icn" of the main frame and of every image child frame.
wxIcon LoadFrameIcon();
