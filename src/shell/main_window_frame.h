// The application's main MDI frame: toolbar with the zoom box, file drop
// target, the application-level commands and the fallbacks that disable the
// image commands while no image view is active.
#pragma once

#include "controls/window_placement.h"
#include "shell/program_settings.h"

#include <wx/docmdi.h>

class LumenadeChildFrame;
class wxComboBoxEx;

class MainWindowFrame : public wxDocMDIParentFrame
{
public:
    MainWindowFrame(wxDocManager* manager, wxFrame* parent, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_FRAME_STYLE);

    /// A new child frame for an image view, with the frame icon and its own
    /// complete menu bar. The view sets its title and shows it.
    LumenadeChildFrame* CreateChildFrame(wxDocument* doc, wxView* view);

    /// Stores the restored position and size and the maximized flag in the
    /// program settings, then destroys the frame; the application forgets it
    /// once the toolkit has accepted.
    bool Destroy() override;
    /// Shows or hides the frame; the first show lays the frame out at its
    /// own size, whatever the window manager.
    bool Show(bool show = true) override;
    /// Cascades the children, then fits each image frame to its image.
    void Cascade() override;
    /// Keeps the frame where it has been placed when it is shown, should the
    /// window manager put it elsewhere.
    void KeepPlacementWhenShown() { m_placement.Keep(this); }

    /// Exit while a batch runs cancels the run and quits once it has ended:
    /// true while that is under way.
    bool IsExitPending() const { return m_exitPending; }
    /// Called by a batch run as it ends; carries out a pending exit when no
    /// other run is left.
    void BatchRunEnded();

    /// The toolbar's zoom box (owned by the toolbar); the image view reads
    /// and enables it. Null when the toolbar cannot hold controls.
    wxComboBoxEx* m_zoomCombo = nullptr;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    /// A status bar whose texts are painted with the rest of the frame.
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name) override;

private:
    void CreateFrameToolBar();
    void RememberNormalGeometry();

    void OnActivate(wxActivateEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnMoveOrSize(wxEvent& event);
    void OnZoomBoxCommand(wxCommandEvent& event);
    void OnUpdateNoView(wxUpdateUIEvent& event);
    void OnUpdateSelectionToolNoView(wxUpdateUIEvent& event);
    void OnUpdateRetinexNoView(wxUpdateUIEvent& event);
    void OnBatchProcessing(wxCommandEvent& event);
    void OnProgramSettings(wxCommandEvent& event);
    void OnRetinexSettings(wxCommandEvent& event);
    void OnHelpTopics(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnExitCommand(wxCommandEvent& event);

    /// Position and size of the frame when last neither maximized nor
    /// iconized: what the stored geometry keeps.
    WindowRect m_normalRect;
    bool m_exitPending = false;
    lumenade::WindowPlacementKeeper m_placement;

    wxDECLARE_CLASS(MainWindowFrame);
    wxDECLARE_EVENT_TABLE();
};
