// The document manager of the image documents: Open with several files,
// Close All, Paste as new document, and printing with one set of print
// settings for the whole run.
#pragma once

#include <wx/arrstr.h>
#include <wx/cmndata.h>
#include <wx/docview.h>

#include <vector>

class wxWindow;

class LumenadeDocManager : public wxDocManager
{
public:
    explicit LumenadeDocManager(long flags = 0, bool initialize = true);
    ~LumenadeDocManager() override;

    /// New documents always come from the first template (no template
    /// choice). A file opens as the toolkit opens it, except that a file
    /// already open is found without expanding anything in the names (the
    /// toolkit's comparison expands environment variables, so that
    /// "x$HOME.bmp" would find the document of a file named after the
    /// value). An empty path without wxDOC_NEW opens nothing.
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    /// Every path goes to the last generic image template ("image/unknown"),
    /// whose documents find the type from the file's contents.
    wxDocTemplate* FindTemplateForPath(const wxString& path) override;

    /// Opens each path as the Open command does after its dialog: a missing
    /// file is reported and skipped; filterIndex picks the visible template
    /// (-1: the one for the path).
    void OpenFiles(const wxArrayString& paths, int filterIndex, wxWindow* parent);
    /// Closes the documents in order, each as its own close allows (a save
    /// question, none while a tool runs on it), and stops at the first that
    /// refuses: the rest stay open. True when all were closed.
    bool CloseAll();

    /// Makes a document of the template with its views: a new one when path
    /// is empty, else the file at path. Null when it cannot be made; one that
    /// fails to start or open has its views (and so itself) deleted.
    static wxDocument* MakeDocument(wxDocTemplate* t, const wxString& path);

    /// The print settings of the run (paper Letter at first).
    wxPrintDialogData& GetPrintDialogData() { return m_printDialogData; }

    void OnOpen(wxCommandEvent& event);
    void OnCloseAll(wxCommandEvent& event);
    void OnPrintSetup(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnPrintDocument(wxCommandEvent& event);
    void OnUpdatePasteAsNew(wxUpdateUIEvent& event);
    void OnPasteAsNew(wxCommandEvent& event);

private:
    /// The visible templates in list order.
    std::vector<wxDocTemplate*> VisibleTemplates();
    /// Opens the file at path: the template the path finds (wxDOC_SILENT)
    /// or the user chooses; the document already open for that file is
    /// activated instead; a new one joins the file history.
    wxDocument* OpenDocument(const wxString& path, long flags);
    /// The open document of the file at path (SameFile), or null.
    wxDocument* FindOpenDocument(const wxString& path) const;

    wxPrintDialogData m_printDialogData;

    wxDECLARE_EVENT_TABLE();
};
