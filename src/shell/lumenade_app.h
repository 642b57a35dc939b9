// The application object: start-up, exit and the objects that live for the
// run (document managers, settings, help controller, main frame).
#pragma once

#include <memory>

#include <wx/app.h>
#include <wx/string.h>

class AppSettings;
class BatchDocManager;
class LumenadeDDEServer;
class LumenadeDocManager;
class LumenadeMenuBar;
class MainWindowFrame;
class SingleInstanceRule;
class wxDocTemplate;
class wxFrame;
class wxHtmlHelpController;
class wxSplashScreenEx;
class wxStatusBar;
class wxWindow;

class LumenadeApp : public wxApp
{
public:
    LumenadeApp();
    ~LumenadeApp() override;

    /// The whole start-up: settings, document managers, image handlers, help
    /// book, templates, main frame; then opens every command-line argument.
    bool OnInit() override;
    /// Ends at once when start-up handed over to a running instance.
    int OnRun() override;
    /// Undoes the start-up; writes the settings and the file history.
    int OnExit() override;
    /// A toolkit assertion is a fault of ours, never a question for the
    /// user: it goes to the log on standard error, and the program goes on.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override;

    LumenadeDocManager* GetDocManager() const { return m_DocManager; }
    BatchDocManager* GetBatchDocManager() const { return m_BatchDocManager; }
    AppSettings* GetSettings() const { return m_Settings; }
    wxHtmlHelpController* GetHelpController() const { return m_HelpController; }
    bool IsHelpBookLoaded() const { return m_HelpBookLoaded; }
    /// The hidden "Clipboard Image" template; null while the templates are gone.
    wxDocTemplate* GetClipboardTemplate() const { return m_ClipboardTemplate; }

    /// The main frame; when there is none, creates the templates and the
    /// frame again and shows it.
    MainWindowFrame* GetMainFrame();
    /// The main frame if there is one; never creates it.
    MainWindowFrame* FindMainFrame() const { return m_MainFrame; }
    /// Called by the main frame once its destruction was accepted.
    void ForgetMainFrame();

    /// Creates the seven document templates and the main frame with icon,
    /// menu bar and status bar, placed by the stored geometry; maximized
    /// tells whether that geometry asks for a maximized frame.
    void CreateTemplatesAndFrame(bool& maximized);

    /// A new menu bar whose File menu the file history keeps current.
    LumenadeMenuBar* CreateMenuBar();
    /// The five-field status bar on the given frame.
    wxStatusBar* CreateStatusBar(wxFrame* frame);

    /// When the help book is not loaded, asks the user where it is.
    void LocateHelpBook();
    /// Adds the help book at path; warns the user when it cannot be read.
    bool AddHelpBook(const wxString& path);

    /// The parent for a file dialog: the frame or dialog holding the keyboard
    /// focus, else the top window.
    wxWindow* GetActiveTopWindow();

    /// Writes the memory-information file into the Retinex working directory.
    void WriteMemoryInfo();

    /// Folder of the running program (from the first command-line argument),
    /// where the help book, the tools and the images folder are looked for.
    const wxString& GetProgramDirectory() const { return m_ProgramDirectory; }

protected:
    /// The toolkit's services for this program: its log target is a
    /// LumenadeLog.
    wxAppTraits* CreateTraits() override;

private:
    // The single-instance rule with its service, and the splash screen.
    bool CheckSingleInstance();
    void ReleaseSingleInstance();
    wxSplashScreenEx* ShowSplash();
    void AllowSplashToClose();
    void StartDDEServer();
    void StopDDEServer();

    void LoadHelpBook();
    void OnSplashClosed(wxCommandEvent& event);

    wxSplashScreenEx* m_Splash = nullptr;
    LumenadeDocManager* m_DocManager = nullptr;
    BatchDocManager* m_BatchDocManager = nullptr;
    MainWindowFrame* m_MainFrame = nullptr;
    AppSettings* m_Settings = nullptr;
    wxDocTemplate* m_ClipboardTemplate = nullptr;
    wxHtmlHelpController* m_HelpController = nullptr;
    bool m_HelpBookLoaded = false;
    LumenadeDDEServer* m_DDEServer = nullptr;
    /// The single-instance lock and the place of the service, for the run.
    std::unique_ptr<SingleInstanceRule> m_SingleInstance;
    bool m_StoppingAsSecondInstance = false;
    wxString m_ProgramDirectory;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(LumenadeApp);

/// Whether the clipboard holds a bitmap. Answers at once from what the last
/// look at the clipboard found and starts the next look in the background,
/// so update-UI handlers may call it freely.
bool IsClipboardBitmapAvailable();
