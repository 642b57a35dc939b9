// The image view: frame and canvas, status texts, zoom, history navigation
// and printing. The image commands' handlers are in image_view_commands.cpp.
#include "docview/image_view.h"

#include "docview/image_canvas.h"
#include "docview/image_canvas_event.h"
#include "docview/image_document.h"
#include "docview/lumenade_child_frame.h"
#include "docview/wx_dib.h"
#include "docview/zoom_text.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_menu_bar.h"
#include "shell/lumenade_preview_frame.h"
#include "shell/main_window_frame.h"
#include "shell/wx_combo_box_ex.h"

#include <wx/dc.h>
#include <wx/log.h>
#include <wx/statusbr.h>

// Lets the document framework create this view from its class information.
wxIMPLEMENT_DYNAMIC_CLASS(ImageView, wxView);

// Nearly every command pairs an update handler with its action; most update handlers go through
// CommandsEnabled, so a disabled view or a busy document greys them together. The page commands
// also check the history position.
wxBEGIN_EVENT_TABLE(ImageView, wxView)
    EVT_ACTIVATE(ImageView::OnActivate)
    EVT_CANVAS_ZOOM(ImageView::OnCanvasZoom)
    EVT_CANVAS_SELECTION(ImageView::OnCanvasSelection)
    EVT_CANVAS_STATUS(ImageView::OnCanvasStatus)
    EVT_UPDATE_UI(wxID_CLOSE, ImageView::OnUpdateViewCommand)
    EVT_UPDATE_UI(wxID_SAVE, ImageView::OnUpdateSave)
    EVT_UPDATE_UI(wxID_SAVEAS, ImageView::OnUpdateViewCommand)
    EVT_UPDATE_UI(wxID_PREVIEW, ImageView::OnUpdateViewCommand)
    EVT_UPDATE_UI(wxID_PRINT, ImageView::OnUpdateViewCommand)
    EVT_UPDATE_UI(ID_CUT, ImageView::OnUpdateSelectionCommand)
    EVT_MENU(ID_CUT, ImageView::OnCutCopy)
    EVT_UPDATE_UI(ID_COPY, ImageView::OnUpdateSelectionCommand)
    EVT_MENU(ID_COPY, ImageView::OnCutCopy)
    EVT_UPDATE_UI(ID_PASTE, ImageView::OnUpdatePaste)
    EVT_MENU(ID_PASTE, ImageView::OnPaste)
    EVT_UPDATE_UI(ID_AUTOZOOM, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_AUTOZOOM, ImageView::OnZoom)
    EVT_UPDATE_UI_RANGE(ID_ZOOM_25, ID_ZOOM_800, ImageView::OnUpdateViewCommand)
    EVT_MENU_RANGE(ID_ZOOM_25, ID_ZOOM_800, ImageView::OnZoom)
    EVT_UPDATE_UI(ID_CROP, ImageView::OnUpdateSelectionCommand)
    EVT_MENU(ID_CROP, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_ROTATE_FLIP, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_ROTATE_FLIP, ImageView::OnRotateFlip)
    EVT_UPDATE_UI(ID_RESIZE, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_RESIZE, ImageView::OnResize)
    EVT_UPDATE_UI(ID_VIEW_STATISTICS, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_VIEW_STATISTICS, ImageView::OnStatistics)
    EVT_UPDATE_UI(ID_SELECTION_TOOL, ImageView::OnUpdateSelectionTool)
    EVT_MENU(ID_SELECTION_TOOL, ImageView::OnSelectionTool)
    EVT_UPDATE_UI(ID_RETINEX, ImageView::OnUpdateRetinex)
    EVT_MENU(ID_RETINEX, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_RETINEX_SCENIC, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_RETINEX_SCENIC, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_RETINEX_PORTRAIT, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_RETINEX_PORTRAIT, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_SERVO, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_SERVO, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_AUTOLEVELS, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_AUTOLEVELS, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_BLUR, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_BLUR, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_CURVES, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_CURVES, ImageView::OnAdjustImage)
    EVT_UPDATE_UI(ID_DESPECKLE, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_DESPECKLE, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_EDGES_LATERAL_INHIBITION, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_EDGES_LATERAL_INHIBITION, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_EDGES_SOBEL, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_EDGES_SOBEL, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_GAMMA, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_GAMMA, ImageView::OnGamma)
    EVT_UPDATE_UI(ID_GRAYSCALE, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_GRAYSCALE, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_HISTOGRAM_EQUALIZATION, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_HISTOGRAM_EQUALIZATION, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_LEVELS, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_LEVELS, ImageView::OnAdjustImage)
    EVT_UPDATE_UI(ID_NEGATIVE, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_NEGATIVE, ImageView::OnImageCommand)
    EVT_UPDATE_UI(ID_SHARPEN, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_SHARPEN, ImageView::OnSharpen)
    EVT_UPDATE_UI(ID_VARIATIONS, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_VARIATIONS, ImageView::OnAdjustImage)
    EVT_UPDATE_UI(ID_PAGE_FIRST, ImageView::OnUpdatePrevious)
    EVT_MENU(ID_PAGE_FIRST, ImageView::OnPage)
    EVT_UPDATE_UI(ID_PAGE_PREVIOUS, ImageView::OnUpdatePrevious)
    EVT_MENU(ID_PAGE_PREVIOUS, ImageView::OnPage)
    EVT_UPDATE_UI(ID_PAGE_NEXT, ImageView::OnUpdateNext)
    EVT_MENU(ID_PAGE_NEXT, ImageView::OnPage)
    EVT_UPDATE_UI(ID_PAGE_LAST, ImageView::OnUpdateNext)
    EVT_MENU(ID_PAGE_LAST, ImageView::OnPage)
    EVT_UPDATE_UI(ID_REMOVE_CURRENT_IMAGE, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_REMOVE_CURRENT_IMAGE, ImageView::OnPage)
    EVT_UPDATE_UI(ID_REMOVE_OTHER_IMAGES, ImageView::OnUpdateViewCommand)
    EVT_MENU(ID_REMOVE_OTHER_IMAGES, ImageView::OnPage)
    EVT_COMBOBOX(ID_ZOOM_COMBO, ImageView::OnZoomCombo)
    EVT_TEXT_ENTER(ID_ZOOM_COMBO, ImageView::OnZoomCombo)
    EVT_IDLE(ImageView::OnIdle)
wxEND_EVENT_TABLE()

namespace {

// The factors of the View menu's zoom ids, ID_ZOOM_25 to ID_ZOOM_800.
const double kMenuZoomFactors[] = {0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1.0, 2.0, 4.0, 8.0};

// Ties the table to the id range: ID_ZOOM_25 reads index 0 (0.25), ID_ZOOM_800 reads index 8
// (8.0). The ids must be contiguous, and an id added without a factor stops the build.
static_assert(sizeof(kMenuZoomFactors) / sizeof(kMenuZoomFactors[0]) ==
                  ID_ZOOM_800 - ID_ZOOM_25 + 1,
              "one factor per zoom id");

// A null frame gives a null combo box, so every caller checks the result.
wxComboBoxEx* ZoomComboOf(MainWindowFrame* frame)
{
    return frame ? frame->m_zoomCombo : nullptr;
}

}  // namespace

ImageView::ImageView() = default;

// Closes this view's print preview frames while the view still exists. m_selection is the view's
// own copy, made in OnCanvasSelection.
ImageView::~ImageView()
{
    wxLogDebug("Destroying view=%p", static_cast<void*>(this));
    LumenadePreviewFrame::CloseFramesOf(this);
    delete m_selection;
}

ImageDocument* ImageView::GetImageDocument() const
{
    return dynamic_cast<ImageDocument*>(GetDocument());
}

// Fails when the application has no main frame. Otherwise it builds the child frame, the canvas
// and the status texts for this document, and ignores the flags. FitFrame runs before Show, so a
// picture that is already loaded appears at its fitted size; without one, sizing waits for
// OnUpdate or OnIdle.
bool ImageView::OnCreate(wxDocument* doc, long WXUNUSED(flags))
{
    m_mainFrame = wxGetApp().GetMainFrame();
    if (!m_mainFrame)
        return false;
    LumenadeChildFrame* frame = m_mainFrame->CreateChildFrame(doc, this);
    frame->SetTitle("ImageView");
    SetFrame(frame);
    if (auto* menuBar = dynamic_cast<LumenadeMenuBar*>(frame->GetMenuBar()))
        menuBar->AddFileHistoryToMenu();

    m_canvas = new ImageCanvas(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxSUNKEN_BORDER | wxNO_FULL_REPAINT_ON_RESIZE);
    // The canvas reports to this view only: the document framework would hand
    // the events of a background window to whichever view is active.
    m_canvas->SetEventTarget(this);

    FitFrame();
    frame->Show(true);
    Activate(true);
    return true;
}

// Active means the document manager's current view is this one; without a manager no view is
// active.
bool ImageView::IsActiveView() const
{
    wxDocManager* manager = GetDocumentManager();
    return manager && manager->GetCurrentView() == this;
}

// A null selection gives an empty string, which clears the field; x=10, y=20, 30 by 40 gives
// "Selection: TL:(10,20) W:30 H:40".
wxString ImageView::SelectionText(const wxRect* selection)
{
    if (!selection)
        return wxString();
    return wxString::Format("Selection: TL:(%d,%d) W:%d H:%d", selection->x, selection->y,
                            selection->width, selection->height);
}

// The fields used are 0 selection, 1 pixel, 2 colour, 3 size and 4 page. An index past the bar's
// field count is ignored.
void ImageView::SetStatusField(const wxString& text, int field)
{
    if (!m_mainFrame)
        return;
    wxStatusBar* bar = m_mainFrame->GetStatusBar();
    if (bar && field < bar->GetFieldsCount())
        bar->SetStatusText(text, field);
}

void ImageView::OnActivateView(bool activate, wxView* WXUNUSED(activeView),
                               wxView* WXUNUSED(deactiveView))
{
    wxLogDebug("OnActivateView this=%p, act=%d", static_cast<void*>(this), activate);
    if (!activate) {
        // Another view that has already taken over keeps its texts.
        wxDocManager* manager = GetDocumentManager();
        wxView* current = manager ? manager->GetCurrentView() : nullptr;
        if (current && current != this)
            return;
    }
    // With activate false these clear fields 4 and 3.
    ShowPagePosition(activate);
    ShowImageSize(activate);
    wxComboBox* combo = ZoomComboOf(m_mainFrame);
    if (activate) {
        // This view's own selection text, never the one of the view before.
        SetStatusField(SelectionText(m_selection), 0);
        // A negative m_zoom leaves the box as it is.
        if (m_zoom >= 0)
            ShowZoom();
        if (combo)
            combo->Enable();
    } else {
        // ChangeValue sends no text event, so emptying the box does not reach OnZoomCombo.
        if (combo)
            combo->ChangeValue(wxEmptyString);
        SetStatusField(wxEmptyString, 0);
        if (combo)
            combo->Disable();
    }
}

// Each document change drops selection mode and hands the canvas the current version, which is
// null once the history is empty.
void ImageView::OnUpdate(wxView* WXUNUSED(sender), wxObject* WXUNUSED(hint))
{
    wxLogDebug("ImageView=%p::OnUpdate", static_cast<void*>(this));
    // Sizing that found no picture earlier is retried here; the flag stays set until
    // SizeFrameToImage succeeds.
    if (m_sizeFramePending)
        m_sizeFramePending = !SizeFrameToImage();
    m_selectionTool = false;
    if (m_canvas) {
        m_canvas->SetRectangleSelection(false);
        ImageDocument* doc = GetImageDocument();
        m_canvas->SetImage(doc ? doc->GetCurrentImage() : nullptr);
    }
    // A document in a background window changes too (a tool ends on it):
    // only the active view owns the status bar.
    if (IsActiveView()) {
        ShowPagePosition(true);
        ShowImageSize(true);
    }
}

bool ImageView::OnClose(bool deleteWindow)
{
    wxLogDebug("ImageView=%p::OnClose(deleteWindow=%d)", static_cast<void*>(this), deleteWindow);
    // A document that refuses to close keeps this view and its window open.
    if (GetDocument() && !GetDocument()->Close())
        return false;
    Activate(false);
    if (deleteWindow) {
        // The frame is unlinked from view and document before Destroy.
        if (auto* frame = dynamic_cast<LumenadeChildFrame*>(GetFrame())) {
            frame->SetView(nullptr);
            frame->SetDocument(nullptr);
            frame->Destroy();
        } else if (GetFrame()) {
            GetFrame()->Destroy();
        }
    }
    SetFrame(nullptr);
    // The canvas was created as a child of the frame and goes with it.
    m_canvas = nullptr;
    return true;
}

// Disables nest: two Enable(false) calls and one Enable(true) leave the count at 1, so commands
// stay off until every disable is matched.
void ImageView::Enable(bool enable)
{
    if (enable)
        --m_disableCount;
    else
        ++m_disableCount;
}

bool ImageView::CommandsEnabled() const
{
    if (m_disableCount > 0)
        return false;
    ImageDocument* doc = GetImageDocument();
    // Commands also stay off while the document counts tool runs under way.
    return !(doc && doc->GetBusyCount() > 0);
}

void ImageView::CommitPaste()
{
    if (ImageDocument* doc = GetImageDocument())
        doc->CommitPaste();
}

void ImageView::FitFrame()
{
    // Pending while no usable picture exists yet; OnUpdate and OnIdle retry.
    m_sizeFramePending = !SizeFrameToImage();
}

// Returns false only for a missing or invalid picture, so callers retry. It returns true when
// sizing is done or cannot be done, which ends the retries.
bool ImageView::SizeFrameToImage()
{
    ImageDocument* doc = GetImageDocument();
    wxImage* image = doc ? doc->GetCurrentImage() : nullptr;
    if (!image || !image->IsOk())
        return false;
    wxWindow* frame = GetFrame();
    if (!frame || !m_mainFrame || !m_canvas)
        return true;
#ifdef __WXGTK__
    // The GTK MDI area is a notebook: every child fills its page and has no
    // geometry of its own, so there is nothing to size.
    return true;
#else
    wxWindow* client = m_mainFrame->GetClientWindow();
    if (!client)
        client = m_mainFrame;
    int cw = 0, ch = 0;
    client->GetClientSize(&cw, &ch);
    const wxPoint o = m_mainFrame->GetClientAreaOrigin();
    const wxPoint p = frame->GetPosition();
    // Stretches the frame to reach the right and bottom of the client area, giving the canvas the
    // most room before it is shrunk to the picture.
    frame->SetSize(p.x - o.x, p.y - o.y, cw - p.x, ch - p.y, wxSIZE_AUTO);

    // For 1000x500 (aspect 2) in an 800x600 canvas: h 600 > 400 becomes 400, w 800 is not above
    // 800, so the canvas becomes 800x400.
    const double aspect = static_cast<double>(image->GetWidth()) / image->GetHeight();
    int w = 0, h = 0;
    m_canvas->GetClientSize(&w, &h);
    if (h > w / aspect)
        h = static_cast<int>(w / aspect);
    if (w > h * aspect)
        w = static_cast<int>(h * aspect);
    // Never larger than 1:1. A 300x200 picture in 800x600 fits to 799x533, then falls back to
    // 300x200.
    if (w > image->GetWidth() || h > image->GetHeight()) {
        w = image->GetWidth();
        h = image->GetHeight();
    }
    m_canvas->SetClientSize(w, h);
    // The frame's client area takes the canvas's outer size, sunken border included.
    frame->SetClientSize(m_canvas->GetSize());
    return true;
#endif
}

void ImageView::ShowImageSize(bool show)
{
    wxString text;
    ImageDocument* doc = GetImageDocument();
    wxImage* image = doc ? doc->GetCurrentImage() : nullptr;
    if (show && image && image->IsOk())
        text = wxString::Format("%dx%d", image->GetWidth(), image->GetHeight());
    // Field 3 gets "WxH", or is cleared when hidden or when there is no valid picture.
    SetStatusField(text, 3);
}

void ImageView::ShowPagePosition(bool show)
{
    wxString text;
    ImageDocument* doc = GetImageDocument();
    if (show) {
        const int index = doc ? doc->GetCurrentImageIndex() : -1;
        const int count = doc ? doc->GetImageCount() : 0;
        // The index is 0-based and the text 1-based: index 2 of 5 shows "Page 3 of 5", and an
        // empty history shows "Page 0 of 0".
        text = wxString::Format("Page %d of %d", index + 1, count);
    }
    SetStatusField(text, 4);
}

void ImageView::ShowZoom()
{
    wxComboBoxEx* combo = ZoomComboOf(m_mainFrame);
    if (!combo)
        return;
    const wxString text = lumenade::FormatZoomText(m_zoom, m_autoZoom);
    // Under auto zoom the box shows the factor in use, while the auto entry is the one chosen; the
    // search is case-sensitive.
    combo->ShowValue(text, combo->FindString(m_autoZoom ? wxString(lumenade::kAutoZoomEntry) : text, true));
}

void ImageView::OnActivate(wxActivateEvent& event)
{
    wxLogDebug("OnActivate frame=%p this=%p event.GetActive()=%d",
               static_cast<void*>(GetFrame()), static_cast<void*>(this), event.GetActive());
    // Skipped so the activation still reaches the frame's own handling.
    event.Skip();
}

void ImageView::OnCanvasZoom(ImageCanvasEvent& event)
{
    wxLogDebug("Received ImageCanvasEvent");
    // Stored even while inactive, so OnActivateView can show it later; only the x scale is kept.
    m_autoZoom = event.m_autoZoom;
    m_zoom = event.m_xScale;
    if (IsActiveView())
        ShowZoom();
}

void ImageView::OnCanvasSelection(ImageCanvasEvent& event)
{
    wxLogDebug("Received selection");
    delete m_selection;
    // The view keeps its own copy, freed here on the next selection and in the destructor.
    m_selection = event.m_selection ? new wxRect(*event.m_selection) : nullptr;
    // A selection that goes (cut, a new image, the tool switched off) takes
    // its text with it.
    if (IsActiveView())
        SetStatusField(SelectionText(m_selection), 0);
}

void ImageView::OnCanvasStatus(ImageCanvasEvent& event)
{
    if (!IsActiveView())
        return;
    // All three fields are written each time. Without a valid colour, the pixel and colour fields
    // are cleared, and the selection field follows the event.
    wxString texts[3];
    if (event.m_colour.IsOk()) {
        texts[1] = wxString::Format("%d,%d", event.m_pixelX, event.m_pixelY);
        texts[2] = wxString::Format("R:%03d,G:%03d,B:%03d", event.m_colour.Red(),
                                    event.m_colour.Green(), event.m_colour.Blue());
    }
    texts[0] = SelectionText(event.m_selection);
    for (int field = 0; field < 3; ++field)
        SetStatusField(texts[field], field);
}

void ImageView::OnUpdateViewCommand(wxUpdateUIEvent& event)
{
    event.Enable(CommandsEnabled());
}

void ImageView::OnUpdatePrevious(wxUpdateUIEvent& event)
{
    ImageDocument* doc = GetImageDocument();
    // Index 0 and the empty history (index -1) both disable First and Previous.
    event.Enable(CommandsEnabled() && doc && doc->GetCurrentImageIndex() > 0);
}

void ImageView::OnUpdateNext(wxUpdateUIEvent& event)
{
    ImageDocument* doc = GetImageDocument();
    // Only below the last index; an empty history gives -1 < -1, so Next and Last are disabled.
    event.Enable(CommandsEnabled() && doc &&
                 doc->GetCurrentImageIndex() < doc->GetImageCount() - 1);
}

void ImageView::OnZoom(wxCommandEvent& event)
{
    if (!m_canvas || !CommandsEnabled())
        return;
    const int id = event.GetId();
    if (id == ID_AUTOZOOM) {
        m_canvas->AutoZoom();
    } else if (id >= ID_ZOOM_25 && id <= ID_ZOOM_800) {
        // The id's offset from ID_ZOOM_25 picks the factor; ID_ZOOM_800 is offset 8, giving 8.0.
        const double factor = kMenuZoomFactors[id - ID_ZOOM_25];
        m_canvas->SetScale(factor, factor);
    } else {
        wxLogDebug("unknown id=%d\n", id);
    }
}

void ImageView::OnZoomCombo(wxCommandEvent& event)
{
    // The choice is stored and applied at the next idle time, not here.
    const lumenade::ZoomEntry entry = lumenade::ParseZoomEntry(event.GetString());
    switch (entry.kind) {
    case lumenade::ZoomEntry::Empty:
        // An empty entry returns without Skip; every other kind skips.
        return;
    case lumenade::ZoomEntry::Auto:
        m_autoZoom = true;
        m_zoomPending = true;
        break;
    case lumenade::ZoomEntry::Factor:
        m_autoZoom = false;
        m_zoom = entry.factor;
        m_zoomPending = true;
        break;
    case lumenade::ZoomEntry::Invalid:
        // Refused: the box shows the zoom in force again.
        if (m_zoom >= 0)
            ShowZoom();
        break;
    }
    event.Skip();
}

// Finishes pending frame sizing, then applies a zoom chosen in the combo box.
void ImageView::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (m_sizeFramePending)
        m_sizeFramePending = !SizeFrameToImage();
    if (m_zoomPending) {
        if (m_canvas) {
            if (m_autoZoom)
                m_canvas->AutoZoom();
            else
                m_canvas->SetScale(m_zoom, m_zoom);
        }
        m_zoomPending = false;
        // Asks for one more idle event after a zoom has been applied.
        event.RequestMore();
    }
}

void ImageView::OnPage(wxCommandEvent& event)
{
    ImageDocument* doc = GetImageDocument();
    if (!doc || !CommandsEnabled())
        return;
    // A paste still being placed lands on the current version before the history moves.
    CommitPaste();
    switch (event.GetId()) {
    case ID_REMOVE_CURRENT_IMAGE:
        doc->RemoveCurrentImage();
        break;
    case ID_REMOVE_OTHER_IMAGES:
        doc->RemoveAllOtherImages();
        break;
    case ID_PAGE_FIRST:
        doc->GoToImage(0);
        break;
    case ID_PAGE_PREVIOUS:
        // At index 0 this asks for -1; GoToImage refuses it and nothing changes.
        doc->GoToImage(doc->GetCurrentImageIndex() - 1);
        break;
    case ID_PAGE_NEXT:
        doc->GoToImage(doc->GetCurrentImageIndex() + 1);
        break;
    case ID_PAGE_LAST:
        doc->GoToImage(doc->GetImageCount() - 1);
        break;
    default:
        break;
    }
}

// Prints or previews the current version on the device context, rotated and scaled to fit the
// page.
void ImageView::OnDraw(wxDC* dc)
{
    wxLogDebug("ImageView::OnDraw");
    if (!dc)
        return;
    double sx = 1.0, sy = 1.0;
    dc->GetUserScale(&sx, &sy);
    int pw = 0, ph = 0;
    dc->GetSize(&pw, &ph);
    wxLogDebug("System Scale=%fx%f", sx, sy);
    wxLogDebug("Dimension=%dx%d", pw, ph);

    ImageDocument* doc = GetImageDocument();
    wxImage* image = doc ? doc->GetCurrentImage() : nullptr;
    if (!image || !image->IsOk()) {
        // The document's type (empty while unknown) in place of the image.
        dc->DrawText(doc ? doc->GetMimeType() : wxString(), 10, 10);
        return;
    }

    const wxPoint oldOrigin = dc->GetDeviceOrigin();
    // Measured in device units under the context's current user scale.
    const bool imageFits = dc->LogicalToDeviceXRel(image->GetWidth()) <= pw &&
                           dc->LogicalToDeviceYRel(image->GetHeight()) <= ph;
    const bool imagePortrait = image->GetHeight() > image->GetWidth();
    const bool pagePortrait = ph > pw;
    // Turns the picture a quarter turn only when it does not fit and its orientation differs from
    // the page's.
    const wxBitmap bitmap = (!imageFits && imagePortrait != pagePortrait)
                                ? wxBitmap(image->Rotate90(true))
                                : wxBitmap(*image);
    if (!bitmap.IsOk())
        return;

    const int bw = bitmap.GetWidth();
    const int bh = bitmap.GetHeight();
    const bool bitmapFits =
        dc->LogicalToDeviceXRel(bw) <= pw && dc->LogicalToDeviceYRel(bh) <= ph;
    if (!bitmapFits) {
        const double xs = static_cast<double>(pw) / bw;
        const double ys = static_cast<double>(ph) / bh;
        wxLogDebug("scale=(%f,%f)", xs, ys);
        // The smaller factor keeps the whole bitmap on the page. For a 1000x1400 page and a
        // 2000x1500 picture, which is turned to 1500x2000: xs 0.667, ys 0.7, so s is 0.667. That
        // gives 1000x1333, centred with origin (0,33).
        const double s = xs < ys ? xs : ys;
        dc->SetUserScale(s, s);
        dc->SetDeviceOrigin((pw - dc->LogicalToDeviceXRel(bw)) / 2,
                            (ph - dc->LogicalToDeviceYRel(bh)) / 2);
    }
    PrintDIB(*dc, bitmap, 0, 0);
    // Restores the context's scale and origin as found.
    dc->SetUserScale(sx, sy);
    dc->SetDeviceOrigin(oldOrigin.x, oldOrigin.y);
}
