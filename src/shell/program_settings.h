// The program settings kept in the configuration store, the text form of the
// main window's geometry, and where the settings live on disk.
#pragma once

#include <string>

#include <wx/string.h>

class wxConfigBase;

/// A window rectangle in screen pixels (the geometry text's four numbers).
struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// Where the machine-wide RETINEXHOME value comes from. By default it is the
/// folder of the running program (the tool programs are installed beside
/// it); a file owned by trustedOwner and writable by nobody else may name
/// another folder on its first line.
struct MachineRetinexHomeSource
{
    std::string overrideFile = "/etc/lumenade/RETINEXHOME";
    std::string programDirectory;  ///< empty: the running executable's folder
    unsigned trustedOwner = 0;     ///< user id that must own overrideFile (root)
};

/// The program settings: a plain value, copied and assigned member by member
/// so a dialog can edit a copy. Eight fields are stored in the configuration
/// store; the open directory, its fixed flag and the batch progress switch
/// live for one run only.
class ProgramSettings
{
public:
    ProgramSettings() = default;

    /// Reads the machine-wide RETINEXHOME value, then the eight keys from the
    /// configuration store (creating the store when there is none). Missing
    /// keys leave their field unchanged. False only when there is no store.
    bool Read();
    /// Writes the eight keys, in their fixed order, to the configuration store.
    bool Write() const;
    /// The same on a given configuration object (tests, or a store of one's own).
    bool Read(wxConfigBase& config);
    bool Write(wxConfigBase& config) const;

    /// Stores the folder unless the open directory is fixed; true when stored.
    bool SetOpenDirectory(const wxString& folder);
    /// Stores the folder unless the batch output directory is fixed.
    bool SetBatchOutputDir(const wxString& folder);

    /// Parses m_MainWindowGeometry ("[M]<w>x<h><+|-><x><+|-><y>", or "MAX").
    /// Sets maximized (never clears it) when the text says so; fills rect and
    /// returns true only for a complete, well-formed text whose numbers fit.
    bool ParseMainWindowGeometry(WindowRect& rect, bool& maximized) const;
    /// Stores the geometry text of rect and the maximized flag.
    bool SetMainWindowGeometry(const WindowRect& rect, bool maximized);

    /// The eight stored keys, in the order they are read and written.
    static const char* const kStoredKeys[8];

    /// The machine-wide source of RETINEXHOME (tests point it elsewhere).
    static void SetMachineRetinexHomeSource(const MachineRetinexHomeSource& source);
    static const MachineRetinexHomeSource& GetMachineRetinexHomeSource();
    /// The machine-wide RETINEXHOME value: the trusted override file's first
    /// line when there is one, else the program's folder. Never fails.
    static wxString MachineRetinexHome();

    wxString m_RetinexHome;
    wxString m_OpenDirectory;
    bool m_FixedOpenDirectory = false;
    wxString m_BatchOutputDir;
    bool m_BatchOutputDirSpecified = false;
    wxString m_ScratchDir;
    int m_AutoZoomMax = 100;
    bool m_DebugExternalCommands = false;
    bool m_ShowBatchProgress = false;
    wxString m_MainWindowGeometry;
    bool m_ShowTIFFErrors = false;
};

namespace lumenade {

/// The geometry text: "M" when maximized, width "x" height, then x and y each
/// with its sign, e.g. "M800x600-4+20". A negative width or height is written 0.
std::string FormatWindowGeometry(const WindowRect& rect, bool maximized);

/// Reads the first line of a small settings file, trusting it only when it is
/// a regular file owned by owner and writable by neither group nor others.
/// False (value untouched) when the file is missing, untrusted or unreadable.
bool ReadTrustedSettingFile(const std::string& path, unsigned owner, std::string& value);

/// Path of the user's settings file (the XDG config folder, "Lumenade").
wxString SettingsFilePath();

/// Makes the program's configuration object the toolkit's global one unless
/// one is set already, and returns the global object (never null).
wxConfigBase* EnsureSettingsStore();

}  // namespace lumenade
