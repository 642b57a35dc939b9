// The application's menu bar.
#include "shell/lumenade_menu_bar.h"

#include "shell/command_ids.h"

#include <wx/docview.h>

// The menus are built in a fixed order. The File menu is kept in a member because the document
// manager's file history attaches to it later.
LumenadeMenuBar::LumenadeMenuBar()
{
    m_fileMenu = new wxMenu;
    m_fileMenu->Append(wxID_NEW, "&New...\tCtrl+N");
    m_fileMenu->Append(wxID_OPEN, "&Open...\tCtrl+O");
    m_fileMenu->Append(wxID_CLOSE, "&Close...", "Close this file");
    // Open, Close All and the three print items are handled by LumenadeDocManager's event table.
    // Paste as new document, in the Edit menu, is handled there too.
    m_fileMenu->Append(ID_CLOSE_ALL, "Close All");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(wxID_SAVE, "&Save\tCtrl+S");
    m_fileMenu->Append(wxID_SAVEAS, "Save &as...");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(wxID_PREVIEW, "Print Pre&view");
    m_fileMenu->Append(wxID_PRINT, "&Print\tCtrl+P");
    m_fileMenu->Append(wxID_PRINT_SETUP, "Print Setup");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(ID_BATCH_PROCESSING, "&Batch Processing", "Display a new batch dialog");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(wxID_EXIT, "E&xit", "Quit program (close all windows)");

    m_editMenu = new wxMenu;
    m_editMenu->Append(ID_UNDO, "&Undo\tCtrl+Z");
    m_editMenu->Append(ID_REDO, "&Redo\tCtrl+Y");
    m_editMenu->AppendSeparator();
    m_editMenu->Append(ID_CUT, "Cu&t\tCtrl+X");
    m_editMenu->Append(ID_COPY, "&Copy\tCtrl+C");
    m_editMenu->Append(ID_PASTE, "&Paste\tCtrl+V");
    m_editMenu->Append(ID_PASTE_AS_NEW_DOCUMENT, "Paste as new document");

    m_viewMenu = new wxMenu;
    m_viewMenu->Append(ID_AUTOZOOM, "AutoZoom");
    m_viewMenu->AppendSeparator();
    static const char* const zoomLabels[] = {"Zoom 25%",  "Zoom 33%",  "Zoom 50%",
                                             "Zoom 67%",  "Zoom 75%",  "Zoom 100%",
                                             "Zoom 200%", "Zoom 400%", "Zoom 800%"};
    // The zoom items take consecutive IDs starting at ID_ZOOM_25, one per label: "Zoom 25%" gets
    // ID_ZOOM_25 and "Zoom 100%" gets ID_ZOOM_25 + 5. The IDs must follow the same order and count
    // as the labels.
    int zoomId = ID_ZOOM_25;
    for (const char* label : zoomLabels)
        m_viewMenu->Append(zoomId++, label);

    m_imageMenu = new wxMenu;
    m_imageMenu->Append(ID_ROTATE_FLIP, "&Rotate / Flip...");
    m_imageMenu->Append(ID_CROP, "Cro&p");
    m_imageMenu->Append(ID_RESIZE, "Res&ize...");
    m_imageMenu->Append(ID_VIEW_STATISTICS, "View Statistics...");

    m_toolsMenu = new wxMenu;
    m_toolsMenu->Append(ID_RETINEX, "&Retinex");
    m_toolsMenu->AppendSeparator();
    m_toolsMenu->Append(ID_AUTOLEVELS, "Autolevels");
    m_toolsMenu->Append(ID_BLUR, "Blur");
    m_toolsMenu->Append(ID_CURVES, "Curves...");
    m_toolsMenu->Append(ID_DESPECKLE, "Despeckle");
    auto* edgesMenu = new wxMenu;
    edgesMenu->Append(ID_EDGES_LATERAL_INHIBITION, "Lat. Inhib.");
    edgesMenu->Append(ID_EDGES_SOBEL, "Sobel");
    // Appended as a submenu under ID_DETECT_EDGES, the edges menu belongs to the Tools menu from
    // here on.
    m_toolsMenu->Append(ID_DETECT_EDGES, "Detect Edges", edgesMenu);
    m_toolsMenu->Append(ID_GAMMA, "Gamma...");
    m_toolsMenu->Append(ID_GRAYSCALE, "Grayscale");
    m_toolsMenu->Append(ID_HISTOGRAM_EQUALIZATION, "Histogram Equalization");
    m_toolsMenu->Append(ID_LEVELS, "Levels...");
    m_toolsMenu->Append(ID_NEGATIVE, "Negative");
    m_toolsMenu->Append(ID_SHARPEN, "Sharpen...");
    m_toolsMenu->Append(ID_VARIATIONS, "Variations...");

    m_pageMenu = new wxMenu;
    m_pageMenu->Append(ID_REMOVE_CURRENT_IMAGE, "Remove current image");
    m_pageMenu->Append(ID_REMOVE_OTHER_IMAGES, "Remove all other images");
    m_pageMenu->AppendSeparator();
    m_pageMenu->Append(ID_PAGE_FIRST, "&First");
    m_pageMenu->Append(ID_PAGE_PREVIOUS, "&Previous");
    m_pageMenu->Append(ID_PAGE_NEXT, "&Next");
    m_pageMenu->Append(ID_PAGE_LAST, "&Last");

    m_settingsMenu = new wxMenu;
    m_settingsMenu->Append(ID_PROGRAM_SETTINGS, "Lumenade");
    m_settingsMenu->AppendSeparator();
    m_settingsMenu->Append(ID_RETINEX_SETTINGS, "Retinex");

    m_helpMenu = new wxMenu;
    m_helpMenu->Append(wxID_HELP_CONTENTS, "&Help Topics");
    m_helpMenu->Append(ID_ABOUT, "&About");

    // Once appended, each menu belongs to the bar and is destroyed with it; the member pointers
    // are valid only while the bar lives.
    Append(m_fileMenu, "&File");
    Append(m_editMenu, "&Edit");
    Append(m_viewMenu, "&View");
    Append(m_imageMenu, "&Image");
    Append(m_toolsMenu, "&Tools");
    Append(m_pageMenu, "&Page");
    Append(m_settingsMenu, "&Settings");
    Append(m_helpMenu, "&Help");
}

LumenadeMenuBar::~LumenadeMenuBar()
{
    // The File menu is detached from the manager's file history before the bar and its menus are
    // destroyed, so the manager keeps no pointer to a deleted menu.
    RemoveFileHistoryMenu();
}

void LumenadeMenuBar::UseFileHistory(wxDocManager* docManager)
{
    // The manager is stored so that AddFileHistoryToMenu and RemoveFileHistoryMenu can reach it
    // later; a null manager registers nothing.
    m_docManager = docManager;
    if (m_docManager)
        m_docManager->FileHistoryUseMenu(m_fileMenu);
}

void LumenadeMenuBar::AddFileHistoryToMenu()
{
    // The history entries appear in the File menu only through this call, after UseFileHistory has
    // registered the menu.
    if (m_docManager)
        m_docManager->FileHistoryAddFilesToMenu(m_fileMenu);
}

void LumenadeMenuBar::RemoveFileHistoryMenu()
{
    if (m_docManager)
        m_docManager->FileHistoryRemoveMenu(m_fileMenu);
    // The manager is cleared so that a second call, for example from the destructor after an
    // earlier explicit one, does nothing.
    m_docManager = nullptr;
}
