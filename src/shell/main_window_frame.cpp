// The application's main MDI frame.
#include "shell/main_window_frame.h"

#include "batch/batch_doc_manager.h"
#include "settings/lumenade_settings_dialog.h"
#include "settings/retinex_settings_dialog.h"
#include "docview/image_view.h"
#include "docview/lumenade_child_frame.h"
#include "shell/about_frame.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/lumenade_menu_bar.h"
#include "shell/main_frame_drop_target.h"
#include "shell/toolbar_bitmaps.h"
#include "shell/wx_combo_box_ex.h"

#include <wx/html/helpctrl.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

wxIMPLEMENT_CLASS(MainWindowFrame, wxDocMDIParentFrame);

// The close and exit handlers are bound in the constructor: the document
// framework binds its own for the same events, and bound handlers run before
// the event table, so only a handler bound after them runs first.
wxBEGIN_EVENT_TABLE(MainWindowFrame, wxDocMDIParentFrame)
    EVT_ACTIVATE(MainWindowFrame::OnActivate)
    EVT_UPDATE_UI(wxID_CLOSE, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(wxID_SAVE, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(wxID_SAVEAS, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(wxID_PREVIEW, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(wxID_PRINT, MainWindowFrame::OnUpdateNoView)
    EVT_MENU(ID_BATCH_PROCESSING, MainWindowFrame::OnBatchProcessing)
    EVT_UPDATE_UI(ID_CUT, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_COPY, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_PASTE, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_AUTOZOOM, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI_RANGE(ID_ZOOM_25, ID_ZOOM_800, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_SELECTION_TOOL, MainWindowFrame::OnUpdateSelectionToolNoView)
    EVT_UPDATE_UI(ID_ROTATE_FLIP, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_RESIZE, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_CROP, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_VIEW_STATISTICS, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_RETINEX, MainWindowFrame::OnUpdateRetinexNoView)
    EVT_UPDATE_UI(ID_RETINEX_SCENIC, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_RETINEX_PORTRAIT, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_SERVO, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_AUTOLEVELS, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_BLUR, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_CURVES, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_DESPECKLE, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_EDGES_LATERAL_INHIBITION, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_EDGES_SOBEL, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_GAMMA, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_GRAYSCALE, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_HISTOGRAM_EQUALIZATION, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_LEVELS, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_NEGATIVE, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_SHARPEN, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_VARIATIONS, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_REMOVE_CURRENT_IMAGE, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_REMOVE_OTHER_IMAGES, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_PAGE_FIRST, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_PAGE_PREVIOUS, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_PAGE_NEXT, MainWindowFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_PAGE_LAST, MainWindowFrame::OnUpdateNoView)
    EVT_MENU(ID_PROGRAM_SETTINGS, MainWindowFrame::OnProgramSettings)
    EVT_MENU(ID_RETINEX_SETTINGS, MainWindowFrame::OnRetinexSettings)
    EVT_MENU(wxID_HELP_CONTENTS, MainWindowFrame::OnHelpTopics)
    EVT_MENU(ID_ABOUT, MainWindowFrame::OnAbout)
wxEND_EVENT_TABLE()

MainWindowFrame::MainWindowFrame(wxDocManager* manager, wxFrame* parent, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style)
    : wxDocMDIParentFrame(manager, parent, wxID_ANY, title, pos, size, style, "mainFrame")
{
    Bind(wxEVT_CLOSE_WINDOW, &MainWindowFrame::OnCloseWindow, this);
    Bind(wxEVT_MENU, &MainWindowFrame::OnExitCommand, this, wxID_EXIT);
    Bind(wxEVT_MOVE, &MainWindowFrame::OnMoveOrSize, this);
    Bind(wxEVT_SIZE, &MainWindowFrame::OnMoveOrSize, this);
    CreateFrameToolBar();
    SetDropTarget(new MainFrameDropTarget);
    RememberNormalGeometry();
}

// ---------------------------------------------------------------------------
// Status bar
// ---------------------------------------------------------------------------

namespace {

/// The toolkit's status bar paints a changed text at once, and with it every
/// part of the main window waiting to be painted. The views set their texts
/// as a picture's window is made, opened or closed, before GTK has laid that
/// window out: painting then draws the tab bar at no size, and GTK complains.
/// This one paints its texts at the frame's next ordinary paint.
class MainStatusBar : public wxStatusBar
{
public:
    MainStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
        : wxStatusBar(parent, id, style, name)
    {
    }

protected:
    void DoUpdateStatusText(int field) override
    {
        wxRect rect;
        if (GetFieldRect(field, rect))
            RefreshRect(rect);
    }
};

}  // namespace

wxStatusBar* MainWindowFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                                const wxString& name)
{
    auto* bar = new MainStatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}

// ---------------------------------------------------------------------------
// Toolbar
// ---------------------------------------------------------------------------

namespace {

struct ToolEntry
{
    int id;  // 0: a separator; ID_ZOOM_COMBO: the zoom box
    const char* bitmap;
    const char* shortHelp;
    const char* longHelp;
    wxItemKind kind;
};

const ToolEntry kTools[] = {
    {wxID_NEW, "tb_new_bmp", "New", "Create a new file", wxITEM_NORMAL},
    {wxID_OPEN, "tb_open_bmp", "Open", "Open an existing file", wxITEM_NORMAL},
    {ID_BATCH_PROCESSING, "tb_batch_bmp", "Batch Mode",
     "Process multiple image files with the same tool", wxITEM_NORMAL},
    {wxID_SAVE, "tb_save_bmp", "Save", "Save the current document", wxITEM_NORMAL},
    {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
    {wxID_PRINT, "tb_print_bmp", "Print", "Print the document", wxITEM_NORMAL},
    {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
    {ID_CUT, "tb_cut_bmp", "Cut", "Copy the selection to the clipboard then clear it", wxITEM_NORMAL},
    {ID_COPY, "tb_copy_bmp", "Copy", "Copy the selection to the clipboard", wxITEM_NORMAL},
    {ID_PASTE, "tb_paste_bmp", "Paste", "Paste the contents of the clipboard to the image", wxITEM_NORMAL},
    {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
    {ID_PAGE_FIRST, "tb_page_first_bmp", "First", "Go to the first image in the history", wxITEM_NORMAL},
    {ID_PAGE_PREVIOUS, "tb_page_prev_bmp", "Previous", "Go back one image in the history", wxITEM_NORMAL},
    {ID_PAGE_NEXT, "tb_page_next_bmp", "Next", "Go forward one image in the history", wxITEM_NORMAL},
    {ID_PAGE_LAST, "tb_page_last_bmp", "Last", "Go to the last image in the history", wxITEM_NORMAL},
    {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
    {ID_RETINEX_SCENIC, "tb_retinex_np_bmp", "Retinex Scenic", "Run Retinex in scenic mode", wxITEM_NORMAL},
    {ID_RETINEX_PORTRAIT, "tb_retinex_p_bmp", "Retinex Portrait", "Run Retinex in portrait mode", wxITEM_NORMAL},
    {ID_SHARPEN, "tb_sharpen_bmp", "Sharpen", "Adjust the sharpness of the image", wxITEM_NORMAL},
    {ID_AUTOLEVELS, "tb_autolevels_bmp", "Autolevels", "Automatically adjust the levels", wxITEM_NORMAL},
    {ID_CROP, "tb_crop_bmp", "Crop", "Crop the image to the selection", wxITEM_NORMAL},
    {ID_SELECTION_TOOL, "tb_selection_bmp", "Selection Tool",
     "Select a region for commands such as cut, copy, and crop", wxITEM_CHECK},
    {ID_ZOOM_COMBO, nullptr, nullptr, nullptr, wxITEM_NORMAL},
    {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
    {ID_ABOUT, "tb_help_bmp", "Help", "Display information about Corvane Lumenade", wxITEM_NORMAL},
};

}  // namespace

void MainWindowFrame::CreateFrameToolBar()
{
    wxToolBar* toolBar = CreateToolBar(wxNO_BORDER | wxTB_FLAT | wxTB_HORIZONTAL, wxID_ANY);

    static const wxString zoomChoices[] = {"25%",  "33%",  "50%",  "67%",  "75%",
                                           "100%", "200%", "400%", "800%", "AutoZoom"};
    m_zoomCombo = new wxComboBoxEx(toolBar, ID_ZOOM_COMBO, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, WXSIZEOF(zoomChoices), zoomChoices, 0,
                                   wxDefaultValidator, "comboBoxEx");
    m_zoomCombo->Disable();
    // The toolkit's default width cuts an auto-zoom text ("67% (Auto)") short
    // under GTK: make the box wide enough for the longest one it shows.
    const int textWidth = m_zoomCombo->GetTextExtent("3200% (Auto)").x;
    const wxSize best = m_zoomCombo->GetBestSize();
    if (best.x < textWidth + best.y + 24) {
        const wxSize wide(textWidth + best.y + 24, best.y);
        m_zoomCombo->SetMinSize(wide);
        m_zoomCombo->SetSize(wide);
    }
    m_zoomCombo->Bind(wxEVT_TEXT_ENTER, &MainWindowFrame::OnZoomBoxCommand, this);
    m_zoomCombo->Bind(wxEVT_COMBOBOX, &MainWindowFrame::OnZoomBoxCommand, this);

    toolBar->SetToolBitmapSize(wxSize(16, 16));
    for (const ToolEntry& tool : kTools) {
        if (tool.kind == wxITEM_SEPARATOR)
            toolBar->AddSeparator();
        else if (tool.id == ID_ZOOM_COMBO)
            toolBar->AddControl(m_zoomCombo);
        else
            // The buttons show only their pictures (no text style), but GTK
            // names a tool that does not fit by its label in the toolbar's
            // overflow menu: without one the entries there are blank.
            toolBar->AddTool(tool.id, tool.shortHelp, LoadToolbarBitmap(tool.bitmap), wxNullBitmap,
                             tool.kind, tool.shortHelp, tool.longHelp);
    }
    toolBar->Realize();
}

// ---------------------------------------------------------------------------
// Child frames, destruction, cascade
// ---------------------------------------------------------------------------

LumenadeChildFrame* MainWindowFrame::CreateChildFrame(wxDocument* doc, wxView* view)
{
    auto* child = new LumenadeChildFrame(doc, view, this, wxID_ANY, "Child Frame", wxDefaultPosition,
                                         wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame");
    child->SetIcon(LoadFrameIcon());
    child->SetMenuBar(wxGetApp().CreateMenuBar());
    return child;
}

void MainWindowFrame::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    m_placement.WindowMoved(x, y, sizeFlags);
    wxDocMDIParentFrame::DoSetSize(x, y, width, height, sizeFlags);
}

void MainWindowFrame::RememberNormalGeometry()
{
    if (IsMaximized() || IsIconized())
        return;
    const wxPoint pos = GetPosition();
    const wxSize size = GetSize();
    m_normalRect = WindowRect{pos.x, pos.y, size.x, size.y};
}

void MainWindowFrame::OnMoveOrSize(wxEvent& event)
{
    // The window system restores a maximized frame only some time after it
    // is asked, so the restored geometry is kept as it changes.
    RememberNormalGeometry();
    event.Skip();
}

bool MainWindowFrame::Show(bool show)
{
    // The toolbar and the notebook of the children must never be laid out
    // in the 1x1 window GTK would otherwise start from.
    if (show)
        lumenade::GiveFirstShowItsSize(this);
    return wxDocMDIParentFrame::Show(show);
}

bool MainWindowFrame::Destroy()
{
    if (IsIconized())
        Iconize(false);
    const bool maximized = IsMaximized();
    if (maximized)
        Maximize(false);
    else
        RememberNormalGeometry();
    if (AppSettings* settings = wxGetApp().GetSettings())
        settings->GetProgramSettings().SetMainWindowGeometry(m_normalRect, maximized);

    const bool accepted = wxDocMDIParentFrame::Destroy();
    if (accepted)
        wxGetApp().ForgetMainFrame();
    return accepted;
}

void MainWindowFrame::Cascade()
{
    wxDocMDIParentFrame::Cascade();
    for (wxWindow* child : GetChildren()) {
        auto* frame = dynamic_cast<wxDocMDIChildFrame*>(child);
        if (!frame)
            continue;
        if (auto* view = dynamic_cast<ImageView*>(frame->GetView()))
            view->FitFrame();
    }
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void MainWindowFrame::OnActivate(wxActivateEvent& event)
{
    event.Skip();
}

void MainWindowFrame::OnCloseWindow(wxCloseEvent& event)
{
    // The document framework's handler runs next: it closes the image
    // documents in order and destroys the frame, or keeps it at the first
    // document that refuses.
    event.Skip();
    // The batch windows close without asking, whatever the image documents
    // do; a running batch is cancelled, and its window closes once the run
    // has unwound.
    if (BatchDocManager* batchManager = wxGetApp().GetBatchDocManager())
        batchManager->CloseAllBatches();

    wxWindowList::compatibility_iterator node = GetChildren().GetFirst();
    while (node) {
        wxWindow* child = node->GetData();
        node = node->GetNext();
        if (dynamic_cast<AboutFrame*>(child))
            child->Close(true);
    }
}

// The zoom box's commands (Enter, a pick from the list) go straight from the
// box to the document manager, which hands them to the active view, and stop
// there. Left to travel up to this frame they could be lost: the document
// framework's forwarding from the parent frame passes over an event whose
// address equals that of the last event the active child frame forwarded,
// which is true whenever both were stack objects at the same place.
void MainWindowFrame::OnZoomBoxCommand(wxCommandEvent& event)
{
    if (wxDocManager* manager = GetDocumentManager())
        manager->ProcessEventLocally(event);
}

void MainWindowFrame::OnUpdateNoView(wxUpdateUIEvent& event)
{
    event.Enable(false);
}

void MainWindowFrame::OnUpdateSelectionToolNoView(wxUpdateUIEvent& event)
{
    event.Enable(false);
    event.Check(false);
}

void MainWindowFrame::OnUpdateRetinexNoView(wxUpdateUIEvent& event)
{
    wxString name;
    if (AppSettings* settings = wxGetApp().GetSettings())
        name = RetinexModeName(settings->GetRetinexSettings().processmode);
    event.SetText("Retinex (" + name + ")");
    event.Enable(false);
}

void MainWindowFrame::OnBatchProcessing(wxCommandEvent&)
{
    BatchDocManager* batch = wxGetApp().GetBatchDocManager();
    if (!batch)
        return;
    LumenadeDocManager::MakeDocument(batch->GetBatchTemplate(), wxEmptyString);
}

void MainWindowFrame::OnProgramSettings(wxCommandEvent&)
{
    LumenadeSettingsDialog::EditApplicationSettings(this);
}

void MainWindowFrame::OnRetinexSettings(wxCommandEvent&)
{
    RetinexSettingsDialog::EditApplicationSettings(this);
}

void MainWindowFrame::OnHelpTopics(wxCommandEvent&)
{
    LumenadeApp& app = wxGetApp();
    app.LocateHelpBook();
    if (wxHtmlHelpController* help = app.GetHelpController())
        help->Display("default.htm");
}

void MainWindowFrame::OnAbout(wxCommandEvent&)
{
    auto* about = new AboutFrame;
    if (!about->Create(this, wxID_ANY, "About Corvane Lumenade", wxDefaultPosition, wxDefaultSize,
                       wxDEFAULT_FRAME_STYLE)) {
        delete about;
        return;
    }
    about->Centre(wxBOTH);
    about->Show(true);
}

void MainWindowFrame::OnExitCommand(wxCommandEvent&)
{
    // A batch run is cancelled first; the exit follows once it has ended.
    BatchDocManager* batchManager = wxGetApp().GetBatchDocManager();
    if (batchManager && batchManager->CancelRunningBatches()) {
        m_exitPending = true;
        return;
    }
    m_exitPending = false;
    // A close that a document refused (the user cancelled a save question)
    // keeps the program running.
    if (Close(false))
        wxGetApp().ExitMainLoop();
}

void MainWindowFrame::BatchRunEnded()
{
    if (!m_exitPending)
        return;
    BatchDocManager* batchManager = wxGetApp().GetBatchDocManager();
    if (batchManager && batchManager->IsAnyBatchRunning())
        return;
    // Not from inside the run that ended: its window and command are still
    // on the stack.
    CallAfter([this] {
        if (!m_exitPending)
            return;
        wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
        exit.SetEventObject(this);
        OnExitCommand(exit);
    });
}
