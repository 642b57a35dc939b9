// The document manager of the image documents.
#include "shell/lumenade_doc_manager.h"

#include "docview/image_document.h"
#include "docview/save_path_chooser.h"
#include "platform/same_file.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_preview_frame.h"
#include "shell/lumenade_print_preview.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>

// Open, Close All, the three print commands and Paste as new document come to this manager; menu
// commands not listed here go on to the base manager's own table.
wxBEGIN_EVENT_TABLE(LumenadeDocManager, wxDocManager)
    EVT_MENU(wxID_OPEN, LumenadeDocManager::OnOpen)
    EVT_MENU(ID_CLOSE_ALL, LumenadeDocManager::OnCloseAll)
    EVT_MENU(wxID_PRINT_SETUP, LumenadeDocManager::OnPrintSetup)
    EVT_MENU(wxID_PREVIEW, LumenadeDocManager::OnPrintPreview)
    EVT_MENU(wxID_PRINT, LumenadeDocManager::OnPrintDocument)
    EVT_UPDATE_UI(ID_PASTE_AS_NEW_DOCUMENT, LumenadeDocManager::OnUpdatePasteAsNew)
    EVT_MENU(ID_PASTE_AS_NEW_DOCUMENT, LumenadeDocManager::OnPasteAsNew)
wxEND_EVENT_TABLE()

LumenadeDocManager::LumenadeDocManager(long flags, bool initialize)
    : wxDocManager(flags, initialize)
{
    // One set of print settings serves the whole run and starts on Letter paper; Print Setup,
    // Print and Print Preview all read this object and write their choices back into it.
    m_printDialogData.GetPrintData().SetPaperId(wxPAPER_LETTER);
}

LumenadeDocManager::~LumenadeDocManager() = default;

std::vector<wxDocTemplate*> LumenadeDocManager::VisibleTemplates()
{
    std::vector<wxDocTemplate*> visible;
    // The list keeps template order and skips hidden templates. The Open dialog's filter index
    // counts only these, so OnOpen and OpenFiles must build the list the same way for an index to
    // name the same template.
    for (auto node = GetTemplates().GetFirst(); node; node = node->GetNext()) {
        auto* t = static_cast<wxDocTemplate*>(node->GetData());
        if (t->IsVisible())
            visible.push_back(t);
    }
    return visible;
}

wxDocument* LumenadeDocManager::CreateDocument(const wxString& path, long flags)
{
    if (!(flags & wxDOC_NEW)) {
        // No file to open (an empty line of a list, an empty argument): the
        // toolkit would assert.
        if (path.empty())
            return nullptr;
        // Opening goes through this class's OpenDocument, so a file already open is matched with
        // SameFile rather than the toolkit's name comparison.
        return OpenDocument(path, flags);
    }

    // A new document always takes the first template in the list, visible or not, and no choice is
    // offered; with no templates at all nothing is made.
    auto node = GetTemplates().GetFirst();
    if (!node)
        return nullptr;
    auto* t = static_cast<wxDocTemplate*>(node->GetData());
    wxDocument* doc = t->CreateDocument(path, flags);
    if (!doc)
        return nullptr;
    doc->SetDocumentName(t->GetDocumentName());
    doc->SetDocumentTemplate(t);
    // A document that fails to start has its views deleted, and the document with them, so no
    // half-made document stays in the manager's list.
    if (!doc->OnNewDocument()) {
        doc->DeleteAllViews();
        return nullptr;
    }
    return doc;
}

wxDocument* LumenadeDocManager::OpenDocument(const wxString& path, long flags)
{
    // With no visible template nothing opens, not even silently.
    std::vector<wxDocTemplate*> visible = VisibleTemplates();
    if (visible.empty())
        return nullptr;
    wxDocTemplate* t = nullptr;
    // A silent open takes the template from the path, here the generic image one, and logs a
    // warning when none is found; otherwise the user picks among the visible templates.
    if (flags & wxDOC_SILENT) {
        t = FindTemplateForPath(path);
        if (!t)
            wxLogWarning("The format of file '%s' couldn't be determined.", path);
    } else {
        t = SelectDocumentType(visible.data(), static_cast<int>(visible.size()));
    }
    if (!t)
        return nullptr;

    // The same file already open is activated and returned before the count limit is checked, so
    // opening it again never closes another document.
    if (wxDocument* open = FindOpenDocument(path)) {
        open->Activate();
        return open;
    }
    // At the limit the first document in the list is closed to make room; if it refuses to close,
    // nothing opens. With a limit of 3 and three documents open, the first must close before a
    // fourth is made.
    if (static_cast<int>(GetDocuments().GetCount()) >= m_maxDocsOpen &&
        !CloseDocument(static_cast<wxDocument*>(GetDocuments().GetFirst()->GetData())))
        return nullptr;
    // MakeDocument deletes a document that fails to open, so null here leaves nothing behind.
    wxDocument* doc = MakeDocument(t, path);
    if (!doc)
        return nullptr;
    // Only a file whose template its name finds again can be reopened from
    // the file history.
    if (t->FileMatchesTemplate(path))
        AddFileToHistory(path);
    doc->Activate();
    return doc;
}

wxDocument* LumenadeDocManager::FindOpenDocument(const wxString& path) const
{
    // The wanted path is converted to the file system's encoding once. Documents with no file
    // name, such as a new unsaved one, are skipped because there is no file to compare.
    const std::string wanted(path.fn_str());
    for (wxDocument* doc : GetDocumentsVector()) {
        const wxString name = doc->GetFilename();
        if (!name.empty() && lumenade::SameFile(wanted, std::string(name.fn_str())))
            return doc;
    }
    return nullptr;
}

wxDocTemplate* LumenadeDocManager::FindTemplateForPath(const wxString& path)
{
    // The base class's choice serves only as a fallback. The loop keeps the last template named
    // UnknownImageType, so with two such templates the later one wins, and with none the base
    // class's answer is returned.
    wxDocTemplate* chosen = wxDocManager::FindTemplateForPath(path);
    wxDocTemplate* generic = nullptr;
    for (auto node = GetTemplates().GetFirst(); node; node = node->GetNext()) {
        auto* t = static_cast<wxDocTemplate*>(node->GetData());
        if (t->GetDocumentName() == UnknownImageType())
            generic = t;
    }
    return generic ? generic : chosen;
}

void LumenadeDocManager::OnOpen(wxCommandEvent&)
{
    // Without settings the dialog starts in whatever directory the manager last used.
    AppSettings* settings = wxGetApp().GetSettings();
    if (settings)
        SetLastDirectory(settings->GetProgramSettings().m_OpenDirectory);
    const std::vector<wxDocTemplate*> visible = VisibleTemplates();
    if (visible.empty())
        return;
    wxWindow* parent = wxGetApp().GetActiveTopWindow();

    // Each file type is built from one visible template in the same order, so the filter index the
    // dialog returns selects visible[filterIndex] in OpenFiles.
    std::vector<SaveFileType> types;
    for (const wxDocTemplate* t : visible)
        types.push_back({t->GetDescription(), t->GetFileFilter(), t->GetDefaultExtension(),
                         t->GetDocumentName()});
    const wxString wildcard = OpenDialogWildcard(types);
    wxArrayString paths;
    int filterIndex = -1;
    {
        wxFileDialog dialog(parent, "Open File", GetLastDirectory(), wxEmptyString, wildcard,
                            wxFD_OPEN | wxFD_MULTIPLE);
        if (dialog.ShowModal() == wxID_OK) {
            dialog.GetPaths(paths);
            filterIndex = dialog.GetFilterIndex();
        }
    }
    OpenFiles(paths, filterIndex, parent);
}

void LumenadeDocManager::OpenFiles(const wxArrayString& paths, int filterIndex, wxWindow* parent)
{
    const std::vector<wxDocTemplate*> visible = VisibleTemplates();
    for (const wxString& path : paths) {
        // Each missing file gets its own message box, and the loop goes on with the next path.
        if (!wxFileName::FileExists(path)) {
            const wxString app = wxTheApp ? wxTheApp->GetAppName() : wxString();
            wxMessageBox("Unable to open file\n" + path, app.empty() ? wxString("File error") : app,
                         wxOK | wxICON_EXCLAMATION, parent);
            continue;
        }
        // Every existing path moves the last directory and the saved open directory, so the next
        // Open starts in the folder of the last existing file in the list.
        SetLastDirectory(wxPathOnly(path));
        if (AppSettings* settings = wxGetApp().GetSettings())
            settings->GetProgramSettings().SetOpenDirectory(GetLastDirectory());

        // With filterIndex 1 and three visible templates, every path uses visible[1]; -1 or an
        // index past the end falls back to the template found for each path.
        wxDocTemplate* t = (filterIndex >= 0 && filterIndex < static_cast<int>(visible.size()))
                               ? visible[filterIndex]
                               : FindTemplateForPath(path);
        // Unlike OpenDocument, this path does not look for a document already open and does not
        // check the document limit. A file joins the history only when its document was made.
        if (t && MakeDocument(t, path))
            AddFileToHistory(path);
    }
}

wxDocument* LumenadeDocManager::MakeDocument(wxDocTemplate* t, const wxString& path)
{
    wxDocument* doc = t->CreateDocument(path, 0);
    if (!doc)
        return nullptr;
    doc->SetDocumentName(t->GetDocumentName());
    doc->SetDocumentTemplate(t);
    // An empty path makes a new document (Paste as new uses this); any other path opens the file.
    const bool made = path.empty() ? doc->OnNewDocument() : doc->OnOpenDocument(path);
    if (!made) {
        doc->DeleteAllViews();
        return nullptr;
    }
    return doc;
}

bool LumenadeDocManager::CloseAll()
{
    for (auto node = GetDocuments().GetFirst(); node;) {
        // Taken first: a document that closes leaves the list.
        auto next = node->GetNext();
        // With force false, each document may refuse to close. The first refusal stops the loop,
        // so the documents after it stay open.
        if (!CloseDocument(static_cast<wxDocument*>(node->GetData()), false))
            return false;
        node = next;
    }
    return true;
}

void LumenadeDocManager::OnCloseAll(wxCommandEvent&)
{
    CloseAll();
}

void LumenadeDocManager::OnUpdatePasteAsNew(wxUpdateUIEvent& event)
{
    event.Enable(IsClipboardBitmapAvailable());
}

void LumenadeDocManager::OnPasteAsNew(wxCommandEvent&)
{
    {
        wxBitmapDataObject data;
        if (!wxTheClipboard->Open())
            return;
        const bool got = wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        if (!got)
            return;
    }
    // The template goes with the main frame; without it there is nothing to
    // make the document from.
    if (wxDocTemplate* t = wxGetApp().GetClipboardTemplate())
        MakeDocument(t, wxEmptyString);
}

void LumenadeDocManager::OnPrintSetup(wxCommandEvent&)
{
    // The parent falls back to the application's top window when there is no current view or the
    // view has no frame.
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (wxView* view = GetCurrentView()) {
        if (view->GetFrame())
            parent = wxGetTopLevelParent(view->GetFrame());
    }
    // The toolkit has no setup form of the print dialog any more; its page
    // setup dialog chooses printer, paper and orientation.
    wxPageSetupDialogData setup(m_printDialogData.GetPrintData());
    wxPageSetupDialog dialog(parent, &setup);
    dialog.ShowModal();
    // The result of ShowModal is not checked, so the dialog's print data is copied back in every
    // case.
    m_printDialogData.SetPrintData(dialog.GetPageSetupDialogData().GetPrintData());
}

// The current view and a printout of it; null when there is nothing to print.
static wxPrintout* CurrentViewPrintout(wxView* view)
{
    return view ? view->OnCreatePrintout() : nullptr;
}

void LumenadeDocManager::OnPrintDocument(wxCommandEvent&)
{
    wxView* view = GetCurrentView();
    // The printout is null when there is no current view or the view makes none.
    wxPrintout* printout = CurrentViewPrintout(view);
    if (!printout)
        return;
    wxPrinter printer(&m_printDialogData);
    printer.Print(view->GetFrame() ? wxGetTopLevelParent(view->GetFrame()) : nullptr, printout,
                  true);
    // The choices made in the print dialog are kept for the next print. The printout is deleted
    // here after printing.
    m_printDialogData = printer.GetPrintDialogData();
    delete printout;
}

void LumenadeDocManager::OnPrintPreview(wxCommandEvent&)
{
    wxView* view = GetCurrentView();
    wxPrintout* printout = CurrentViewPrintout(view);
    if (!printout)
        return;
    // The preview belongs to the window that holds the picture. The toolkit's
    // top window is the first top-level window still open, which in the
    // first seconds is the splash screen: a preview made its child would go
    // when the splash does.
    wxWindow* owner = view->GetFrame() ? wxGetTopLevelParent(view->GetFrame()) : nullptr;
    if (!owner && wxTheApp)
        owner = wxTheApp->GetTopWindow();
    // The preview is handed a second printout made from the same view.
    auto* preview = new LumenadePrintPreview(printout, view->OnCreatePrintout(), &m_printDialogData);
    if (!preview->IsOk()) {
        delete preview;
        wxMessageBox("The print preview could not be prepared: no printer settings are available.",
                     "Print Preview", wxOK | wxICON_EXCLAMATION, owner);
        return;
    }
    // The frame is inset 50 pixels and made 100 pixels smaller than the display in each direction;
    // a 1920x1080 display gives 1820x980, and the frame is then centred.
    const wxSize display = wxGetDisplaySize();
    auto* frame = new LumenadePreviewFrame(
        preview, owner, "Print Preview", wxPoint(50, 50),
        wxSize(display.GetWidth() - 100, display.GetHeight() - 100), wxDEFAULT_FRAME_STYLE,
        "frame");
    frame->SetView(view);
    frame->Centre(wxBOTH);
    // The preview is non-modal, so the other windows stay usable while it is open.
    frame->InitializeWithModality(wxPreviewFrame_NonModal);
    frame->Show();
}
