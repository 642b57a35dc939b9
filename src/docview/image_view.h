// The view of an image document: its child frame and canvas, the zoom, the
// status-bar texts, stepping through the image history, printing, and the
// image commands of the menus and the toolbar.
#pragma once

#include <wx/docview.h>
#include <wx/gdicmn.h>

class ImageCanvas;
class ImageCanvasEvent;
class ImageDocument;
class MainWindowFrame;
class wxActivateEvent;
class wxIdleEvent;
class wxUpdateUIEvent;

class ImageView : public wxView
{
public:
    ImageView();
    ~ImageView() override;

    // --- document framework ------------------------------------------------
    /// Creates the child frame and the canvas, then activates the view.
    bool OnCreate(wxDocument* doc, long flags) override;
    /// Shows or clears this view's zoom and status texts.
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;
    /// Prints the current image: rotated to the page's orientation and fitted
    /// and centred when it does not fit, else unscaled at the top left.
    void OnDraw(wxDC* dc) override;
    /// The history or the current image changed.
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow = true) override;

    // --- disabling while a tool runs and the paste commit --------------------
    /// true undoes one disable (the counter goes down), false adds one.
    void Enable(bool enable);
    int GetDisableCount() const { return m_disableCount; }
    /// Whether the view's commands may run: not disabled and no tool running
    /// on the document. Handlers refuse commands otherwise, so a stale menu
    /// cannot start one.
    bool CommandsEnabled() const;
    /// Commits a paste the user is still placing (every command but Paste and
    /// the zoom commands calls it first).
    void CommitPaste();

    // --- frame, status texts and zoom ------------------------------------------
    /// Sizes the child frame to the image; false without a current image.
    bool SizeFrameToImage();
    /// SizeFrameToImage now, or at the first update or idle time that has an image.
    void FitFrame();
    /// Status field 3: "%dx%d" of the current image, or empty.
    void ShowImageSize(bool show);
    /// Status field 4: "Page %d of %d", or empty.
    void ShowPagePosition(bool show);
    /// The zoom text in the main frame's zoom box.
    void ShowZoom();

    ImageDocument* GetImageDocument() const;
    ImageCanvas* GetCanvas() const { return m_canvas; }
    MainWindowFrame* GetMainFrame() const { return m_mainFrame; }
    /// The last selection the canvas reported (image pixels), or null.
    const wxRect* GetSelection() const { return m_selection; }
    bool IsSelectionToolOn() const { return m_selectionTool; }
    /// The last reported or typed zoom factor; negative before the first.
    double GetZoom() const { return m_zoom; }
    bool IsAutoZoom() const { return m_autoZoom; }

    // --- event handlers -----------------------------------------------------------
    void OnActivate(wxActivateEvent& event);
    void OnCanvasZoom(ImageCanvasEvent& event);
    void OnCanvasSelection(ImageCanvasEvent& event);
    void OnCanvasStatus(ImageCanvasEvent& event);

    void OnUpdateViewCommand(wxUpdateUIEvent& event);
    void OnUpdateSave(wxUpdateUIEvent& event);
    void OnUpdateSelectionCommand(wxUpdateUIEvent& event);
    void OnUpdatePaste(wxUpdateUIEvent& event);
    void OnUpdateSelectionTool(wxUpdateUIEvent& event);
    void OnUpdateRetinex(wxUpdateUIEvent& event);
    void OnUpdatePrevious(wxUpdateUIEvent& event);
    void OnUpdateNext(wxUpdateUIEvent& event);

    void OnCutCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnZoom(wxCommandEvent& event);
    void OnImageCommand(wxCommandEvent& event);
    void OnRotateFlip(wxCommandEvent& event);
    void OnResize(wxCommandEvent& event);
    void OnStatistics(wxCommandEvent& event);
    void OnSelectionTool(wxCommandEvent& event);
    void OnAdjustImage(wxCommandEvent& event);
    void OnGamma(wxCommandEvent& event);
    void OnSharpen(wxCommandEvent& event);
    void OnPage(wxCommandEvent& event);
    void OnZoomCombo(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);

protected:
    /// Whether this view is the one the document manager has active (only
    /// that one writes the shared status bar and zoom box).
    bool IsActiveView() const;
    void SetStatusField(const wxString& text, int field);
    /// The status text of a selection: empty for none.
    static wxString SelectionText(const wxRect* selection);

    MainWindowFrame* m_mainFrame = nullptr;
    ImageCanvas* m_canvas = nullptr;
    int m_disableCount = 0;
    bool m_zoomPending = false;
    double m_zoom = -1.0;
    bool m_autoZoom = false;
    bool m_sizeFramePending = false;
    wxRect* m_selection = nullptr;
    bool m_selectionTool = false;

private:
    wxDECLARE_DYNAMIC_CLASS(ImageView);
    wxDECLARE_EVENT_TABLE();
};
