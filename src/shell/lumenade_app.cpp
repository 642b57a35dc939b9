// The application object: start-up, exit and the objects that live for the run.
#include "shell/lumenade_app.h"

#include "batch/batch_doc_manager.h"
#include "docview/clipboard_image_document.h"
#include "docview/image_document.h"
#include "docview/image_handlers.h"
#include "docview/image_view.h"
#include "docview/save_path_chooser.h"
#include "platform/memory_info.h"
#include "imaging/program_dir.h"
#include "platform/same_file.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/help_book_fs_handler.h"
#include "shell/lumenade_log.h"
#include "shell/lumenade_dde_server.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/lumenade_menu_bar.h"
#include "shell/main_window_frame.h"
#include "shell/program_settings.h"
#include "shell/single_instance_rule.h"
#include "shell/splash_screen_ex.h"
#include "shell/toolbar_bitmaps.h"
#include "tools/retinex_settings_file.h"
#include "tools/tool_environment.h"

#include <cstdio>

#include <wx/apptrait.h>
#include <wx/clipbrd.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/fs_inet.h>
#include <wx/html/helpctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

wxIMPLEMENT_APP_NO_MAIN(LumenadeApp);

wxBEGIN_EVENT_TABLE(LumenadeApp, wxApp)
    EVT_BUTTON(ID_SPLASH_SCREEN, LumenadeApp::OnSplashClosed)
wxEND_EVENT_TABLE()

namespace {

/// The toolkit's services, with the program's own log target.
class LumenadeAppTraits : public wxGUIAppTraits
{
public:
    wxLog* CreateLogTarget() override { return new LumenadeLog; }
};

/// Lays out every part of the help window before it is first shown. The
/// toolkit's help window shows itself with its pages still at their first
/// tiny size, and GTK cannot draw the index list's scroll bar in that room.
void LayOutEveryPart(wxWindow* window)
{
    if (window->GetSizer())
        window->Layout();
    for (wxWindow* child : window->GetChildren())
        LayOutEveryPart(child);
}

class LumenadeHelpController : public wxHtmlHelpController
{
public:
    using wxHtmlHelpController::wxHtmlHelpController;

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override
    {
        wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
        if (frame)
            LayOutEveryPart(frame);
        return frame;
    }
};

/// The folder of the program named by the first command-line argument; the
/// running executable's folder when the argument holds no folder. A
/// relative name is taken from the current folder as it stands ("~" is
/// not the home folder).
wxString ProgramFolderFromArgument(const wxString& arg0)
{
    if (arg0.Find('/') == wxNOT_FOUND)
        return wxString::FromUTF8(lumenade::ProgramDirectory());
    const std::string absolute = lumenade::AbsoluteFileName(std::string(arg0.fn_str()));
    return wxFileName(wxString(absolute.c_str(), *wxConvFileName)).GetPath();
}

}  // namespace

LumenadeApp::LumenadeApp() = default;
LumenadeApp::~LumenadeApp() = default;

wxAppTraits* LumenadeApp::CreateTraits()
{
    return new LumenadeAppTraits;
}

// ---------------------------------------------------------------------------
// Start-up and exit
// ---------------------------------------------------------------------------

bool LumenadeApp::OnInit()
{
    m_ProgramDirectory = ProgramFolderFromArgument(argc > 0 ? wxString(argv[0]) : wxString());

    if (CheckSingleInstance()) {
        // A running instance took the files over. Returning false would skip
        // OnExit and end with a failure code; OnRun ends the run instead.
        m_StoppingAsSecondInstance = true;
        return true;
    }

    m_Splash = ShowSplash();

    SetVendorName("Corvane Zavuvuz");
    SetAppName("Lumenade");

    MachineRetinexHomeSource machine = ProgramSettings::GetMachineRetinexHomeSource();
    machine.programDirectory = m_ProgramDirectory.utf8_string();
    ProgramSettings::SetMachineRetinexHomeSource(machine);
    m_Settings = new AppSettings;
    SetToolEnvironment({[this] { return m_Settings ? m_Settings->GetRegistryRetinexHome() : wxString(); },
                        [this] { return m_Settings ? m_Settings->GetRetinexHome() : wxString(); },
                        [this] { return m_Settings && m_Settings->GetDebugExternalCommands(); }});

    WriteMemoryInfo();

    lumenade::RetinexSettingsFileHooks& rcHooks = lumenade::RetinexFileHooks();
    rcHooks.defaultPath = [this] { return m_Settings ? m_Settings->GetRetinexRcPath() : wxString(); };
    rcHooks.showSaved = [](const wxString& message, const wxString& caption) {
        wxMessageBox(message, caption, wxOK | wxICON_INFORMATION | wxCENTRE, nullptr);
    };

    m_DocManager = new LumenadeDocManager(0, true);
    m_BatchDocManager = new BatchDocManager(0, true);

    m_DocManager->SetLastDirectory(m_Settings->GetProgramSettings().m_OpenDirectory);

    if (wxConfigBase* config = lumenade::EnsureSettingsStore()) {
        const wxString path = config->GetPath();
        config->SetPath("/Recent File List");
        m_DocManager->FileHistoryLoad(*config);
        config->SetPath(path);
    }

    InitImageHandlers();
    SetShowTIFFMessagesQuery(
        [this] { return m_Settings && m_Settings->GetProgramSettings().m_ShowTIFFErrors; });

    // The internet handler, and the archive handler for the help book, a
    // zip file whose pages are HTML whatever the system's type database says
    // ".htm" is. The toolkit keeps them for the whole process: once only.
    static bool fileSystemHandlersAdded = false;
    if (!fileSystemHandlersAdded) {
        wxFileSystem::AddHandler(new wxInternetFSHandler);
        wxFileSystem::AddHandler(new HelpBookFSHandler);
        fileSystemHandlersAdded = true;
    }

    m_HelpController = new LumenadeHelpController(wxHF_DEFAULT_STYLE);
    LoadHelpBook();

    bool maximized = false;
    CreateTemplatesAndFrame(maximized);

    StartDDEServer();

    m_MainFrame->Show(true);
    if (maximized)
        m_MainFrame->Maximize(true);

    AllowSplashToClose();

    for (int i = 1; i < argc; ++i)
        m_DocManager->CreateDocument(argv[i], wxDOC_SILENT);
    return true;
}

int LumenadeApp::OnRun()
{
    if (m_StoppingAsSecondInstance)
        return 0;
    return wxApp::OnRun();
}

int LumenadeApp::OnExit()
{
    ReleaseSingleInstance();
    if (m_StoppingAsSecondInstance)
        return 0;

    StopDDEServer();

    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    wxTheClipboard->Flush();

    if (wxConfigBase* config = wxConfigBase::Get(false); config && m_DocManager) {
        const wxString path = config->GetPath();
        config->SetPath("/Recent File List");
        m_DocManager->FileHistorySave(*config);
        config->SetPath(path);
    }

    // The document managers outlive every window that shows their documents
    // or keeps their file history: what is still open closes, the windows
    // queued for deletion (Exit closes frames for an idle time that never
    // comes) and any other left are deleted, and only then the managers.
    if (m_DocManager)
        m_DocManager->CloseDocuments(true);
    if (m_BatchDocManager)
        m_BatchDocManager->CloseDocuments(true);
    DeletePendingObjects();
    while (!wxTopLevelWindows.empty())
        delete wxTopLevelWindows.GetFirst()->GetData();
    m_MainFrame = nullptr;
    m_Splash = nullptr;

    delete m_DocManager;
    m_DocManager = nullptr;
    m_ClipboardTemplate = nullptr;
    delete m_BatchDocManager;
    m_BatchDocManager = nullptr;
    delete m_Settings;
    m_Settings = nullptr;
    delete m_HelpController;
    m_HelpController = nullptr;
    m_HelpBookLoaded = false;

    delete wxConfigBase::Set(nullptr);
    return 0;
}

void LumenadeApp::OnAssertFailure(const wxChar* file, int line, const wxChar* func,
                                  const wxChar* cond, const wxChar* msg)
{
    // Straight to the stream: a log target of the GUI would show a dialog,
    // and this may run on any thread.
    const wxString text = wxString::Format("%s(%d): assertion \"%s\" failed in %s(): %s\n",
                                           file ? file : wxT(""), line, cond ? cond : wxT(""),
                                           func ? func : wxT(""), msg ? msg : wxT(""));
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::fwrite(utf8.data(), 1, utf8.length(), stderr);
    std::fflush(stderr);
}

void LumenadeApp::LoadHelpBook()
{
    // A missing book is not reported here: the first request for help asks
    // the user where it is.
    wxLogNull quiet;
    m_HelpBookLoaded = false;
    const wxString besideProgram = m_ProgramDirectory + "/lumenade.htb";
    if (wxFileExists(besideProgram))
        m_HelpBookLoaded = m_HelpController->AddBook(wxFileName(besideProgram));
    if (!m_HelpBookLoaded && wxFileExists("lumenade.htb"))
        m_HelpBookLoaded = m_HelpController->AddBook(wxFileName("lumenade.htb"));
}

void LumenadeApp::LocateHelpBook()
{
    if (m_HelpBookLoaded || !m_HelpController)
        return;
    const wxString path = wxFileSelector("Please find the help file", wxEmptyString, "lumenade.htb",
                                         wxEmptyString, "Lumenade Help File|lumenade.htb",
                                         wxFD_OPEN | wxFD_FILE_MUST_EXIST, nullptr);
    if (!path.empty())
        AddHelpBook(path);
}

bool LumenadeApp::AddHelpBook(const wxString& path)
{
    if (!m_HelpController)
        return false;
    {
        wxLogNull quiet;  // the toolkit's own complaint would repeat the warning
        m_HelpBookLoaded = m_HelpController->AddBook(wxFileName(path));
    }
    if (!m_HelpBookLoaded)
        wxLogWarning("Failed to load lumenade.htb!  Online help will not be available.");
    return m_HelpBookLoaded;
}

// ---------------------------------------------------------------------------
// Templates and main frame
// ---------------------------------------------------------------------------

void LumenadeApp::CreateTemplatesAndFrame(bool& maximized)
{
    for (const SaveFileType& t : ImageFileTypes())
        new wxDocTemplate(m_DocManager, t.description, t.filter, wxEmptyString, t.defaultExt,
                          t.typeName, "ImageView", wxCLASSINFO(ImageDocument),
                          wxCLASSINFO(ImageView), wxTEMPLATE_VISIBLE);
    m_ClipboardTemplate =
        new wxDocTemplate(m_DocManager, "Clipboard Image", "*", wxEmptyString, wxEmptyString,
                          UnknownImageType(), "ImageView", wxCLASSINFO(ClipboardImageDocument),
                          wxCLASSINFO(ImageView), wxTEMPLATE_INVISIBLE);

    maximized = false;
    wxSize size(600, 450);
    WindowRect rect;
    const bool placed = m_Settings->GetProgramSettings().ParseMainWindowGeometry(rect, maximized);
    if (placed)
        size = wxSize(rect.width, rect.height);

    m_MainFrame = new MainWindowFrame(m_DocManager, nullptr, "Corvane Lumenade", wxDefaultPosition,
                                      size, wxDEFAULT_FRAME_STYLE);
    m_MainFrame->SetIcon(LoadFrameIcon());
    LumenadeMenuBar* menuBar = CreateMenuBar();
    m_MainFrame->SetMenuBar(menuBar);
    menuBar->AddFileHistoryToMenu();
    CreateStatusBar(m_MainFrame);

    if (placed)
        m_MainFrame->Move(rect.x, rect.y);
    else
        m_MainFrame->Centre(wxBOTH);
    // A maximised frame is the window manager's to place.
    if (!maximized)
        m_MainFrame->KeepPlacementWhenShown();
}

MainWindowFrame* LumenadeApp::GetMainFrame()
{
    if (m_MainFrame)
        return m_MainFrame;
    wxBusyCursor busy;
    bool maximized = false;
    CreateTemplatesAndFrame(maximized);
    m_MainFrame->Show(true);
    if (maximized)
        m_MainFrame->Maximize(true);
    return m_MainFrame;
}

void LumenadeApp::ForgetMainFrame()
{
    m_MainFrame = nullptr;
    m_ClipboardTemplate = nullptr;
}

LumenadeMenuBar* LumenadeApp::CreateMenuBar()
{
    auto* menuBar = new LumenadeMenuBar;
    menuBar->UseFileHistory(m_DocManager);
    return menuBar;
}

namespace {
// The generic status bar's margin between a field's edge and its text.
constexpr int kStatusTextMargin = 5;
}  // namespace

wxStatusBar* LumenadeApp::CreateStatusBar(wxFrame* frame)
{
    wxStatusBar* bar = frame->CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0);
    static const char* const samples[] = {"0000,0000", "R:000,G:000,B:000", "0000x0000",
                                          "Page 00 of 00"};
    // Each field holds its sample text and 10 pixels. The toolkit's status bar
    // here also keeps a text margin on both sides of a field, and the last
    // field shares its room with the size grip: add those, or the texts are
    // cut short ("Page 2 o...").
    const int margins = 2 * kStatusTextMargin;
    int widths[5] = {-1, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        widths[i + 1] = bar->GetTextExtent(samples[i]).x + 10 + margins;
    if (bar->HasFlag(wxSTB_SIZEGRIP))
        widths[4] += bar->GetSize().y;
    bar->SetFieldsCount(5, widths);
    return bar;
}

// ---------------------------------------------------------------------------
// Services
// ---------------------------------------------------------------------------

wxWindow* LumenadeApp::GetActiveTopWindow()
{
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent()) {
        if (dynamic_cast<wxFrame*>(w) || dynamic_cast<wxDialog*>(w))
            return w;
    }
    return GetTopWindow();
}

void LumenadeApp::WriteMemoryInfo()
{
    if (m_Settings)
        lumenade::WriteMemoryInfo(m_Settings->GetRetinexHome().utf8_string());
}

void LumenadeApp::OnSplashClosed(wxCommandEvent&)
{
    m_Splash = nullptr;
}

// ---------------------------------------------------------------------------
// Single-instance rule, DDE server and splash screen
// ---------------------------------------------------------------------------

bool LumenadeApp::CheckSingleInstance()
{
    m_SingleInstance = std::make_unique<SingleInstanceRule>();
    wxArrayString files;
    for (int i = 1; i < argc; ++i)
        files.push_back(argv[i]);
    return m_SingleInstance->HandOffIfAnotherIsRunning(files);
}

void LumenadeApp::ReleaseSingleInstance()
{
    // The service ends before the lock is given up, so that a start taking
    // the lock over never finds this instance still serving.
    StopDDEServer();
    m_SingleInstance.reset();
}

void LumenadeApp::StartDDEServer()
{
    const wxString service = m_SingleInstance ? m_SingleInstance->ServicePath() : wxString();
    if (service.empty() || m_DDEServer)
        return;  // no private folder: later starts run as full instances
    DDERequestHandlers handlers;
    handlers.openFile = [this](const wxString& path) {
        return m_DocManager && m_DocManager->CreateDocument(path, wxDOC_SILENT) != nullptr;
    };
    handlers.showMainWindow = [this] {
        if (MainWindowFrame* frame = GetMainFrame()) {
            frame->Show(true);
            frame->Raise();
        }
    };
    // Only the holder of the single-instance lock serves. A start that went
    // on as a full instance because the running one did not answer takes the
    // lock, and the service, over once that one has ended.
    m_DDEServer = new LumenadeDDEServer(std::move(handlers));
    SingleInstanceRule* rule = m_SingleInstance.get();
    m_DDEServer->Start(service, [rule] { return rule->TakeLock(); });
}

void LumenadeApp::StopDDEServer()
{
    delete m_DDEServer;
    m_DDEServer = nullptr;
}

wxSplashScreenEx* LumenadeApp::ShowSplash()
{
    return CreateStartupSplash(m_ProgramDirectory);
}

void LumenadeApp::AllowSplashToClose()
{
    if (m_Splash)
        m_Splash->SetAllowDestroy(true);
}

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

namespace {

/// Keeps the last answer of an asynchronous look at the clipboard's formats:
/// asking synchronously runs a nested event loop, which update-UI handlers
/// must not do.
class ClipboardBitmapWatch : public wxEvtHandler
{
public:
    ClipboardBitmapWatch() { Bind(wxEVT_CLIPBOARD_CHANGED, &ClipboardBitmapWatch::OnFormats, this); }

    bool Available()
    {
        if (!m_asking && (!m_answered || m_sinceAnswer.Time() >= 200)) {
            m_asking = wxTheClipboard->IsSupportedAsync(this);
        }
        return m_available;
    }

private:
    void OnFormats(wxClipboardEvent& event)
    {
        m_available = event.SupportsFormat(wxDataFormat(wxDF_BITMAP));
        m_asking = false;
        m_answered = true;
        m_sinceAnswer.Start();
    }

    bool m_available = false;
    bool m_asking = false;
    bool m_answered = false;
    wxStopWatch m_sinceAnswer;
};

}  // namespace

bool IsClipboardBitmapAvailable()
{
    static ClipboardBitmapWatch* watch = new ClipboardBitmapWatch;
    return watch->Available();
}
