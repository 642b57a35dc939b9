// The program settings kept in the configuration store, the text form of the
// main window's geometry, and where the settings live on disk.
#include "shell/program_settings.h"

#include "imaging/program_dir.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/fileconf.h>

// Read and Write pair each member with a key by its index here, so the same index names the same
// setting in both; reordering the array changes which member each key fills.
const char* const ProgramSettings::kStoredKeys[8] = {
    "RETINEXHOME", "DebugExternalCommands", "BatchOutputDir", "BatchOutputDirSpecified",
    "SCRATCHDIR",  "AutoZoomMax",           "MainWindowGeometry", "ShowTIFFErrors",
};

namespace {

// A function-local static, built on first use and shared by SetMachineRetinexHomeSource,
// GetMachineRetinexHomeSource and MachineRetinexHome.
MachineRetinexHomeSource& MachineSource()
{
    static MachineRetinexHomeSource source;
    return source;
}

// A run of decimal digits only, as a value in [0, limit]; false for an empty
// text, any other character, or a value beyond the limit.
bool ParseDigits(const std::string& text, long long limit, long long& value)
{
    if (text.empty())
        return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // The check after each digit keeps v at no more than limit * 10 + 9, which fits a long
        // long. With limit INT_MAX, "2147483648" fails at its last digit.
        v = v * 10 + (c - '0');
        if (v > limit)
            return false;
    }
    value = v;
    return true;
}

// A sign followed by digits, as a value that fits a 32-bit int.
bool ParseSigned(char sign, const std::string& digits, int& value)
{
    long long magnitude = 0;
    // For '-' the limit is 2147483648, so "-2147483648" parses to INT_MIN; negating INT_MIN as a
    // long long keeps the negation out of int range.
    long long limit = sign == '-' ? -static_cast<long long>(INT_MIN) : INT_MAX;
    if (!ParseDigits(digits, limit, magnitude))
        return false;
    value = static_cast<int>(sign == '-' ? -magnitude : magnitude);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading and writing
// ---------------------------------------------------------------------------

bool ProgramSettings::Read()
{
    // Filled from the machine-wide source before the store is opened, so it holds a value even
    // when no store exists; a stored RETINEXHOME replaces it.
    m_RetinexHome = MachineRetinexHome();
    wxConfigBase* config = lumenade::EnsureSettingsStore();
    if (!config)
        return false;
    return Read(*config);
}

bool ProgramSettings::Write() const
{
    wxConfigBase* config = lumenade::EnsureSettingsStore();
    if (!config)
        return false;
    return Write(*config);
}

bool ProgramSettings::Read(wxConfigBase& config)
{
    // Keys are read at the root, and the caller's current path is put back afterwards.
    const wxString path = config.GetPath();
    config.SetPath("/");
    // A missing key leaves its member as it was. AutoZoomMax is read as a long and taken only when
    // it fits an int.
    long autoZoom = m_AutoZoomMax;
    config.Read(kStoredKeys[0], &m_RetinexHome);
    config.Read(kStoredKeys[1], &m_DebugExternalCommands);
    config.Read(kStoredKeys[2], &m_BatchOutputDir);
    config.Read(kStoredKeys[3], &m_BatchOutputDirSpecified);
    config.Read(kStoredKeys[4], &m_ScratchDir);
    if (config.Read(kStoredKeys[5], &autoZoom) && autoZoom >= INT_MIN && autoZoom <= INT_MAX)
        m_AutoZoomMax = static_cast<int>(autoZoom);
    config.Read(kStoredKeys[6], &m_MainWindowGeometry);
    config.Read(kStoredKeys[7], &m_ShowTIFFErrors);
    config.SetPath(path);
    return true;
}

bool ProgramSettings::Write(wxConfigBase& config) const
{
    const wxString path = config.GetPath();
    config.SetPath("/");
    // Each write is tried even after one fails; the result is false if any of them failed.
    bool ok = true;
    ok &= config.Write(kStoredKeys[0], m_RetinexHome);
    ok &= config.Write(kStoredKeys[1], m_DebugExternalCommands);
    ok &= config.Write(kStoredKeys[2], m_BatchOutputDir);
    ok &= config.Write(kStoredKeys[3], m_BatchOutputDirSpecified);
    ok &= config.Write(kStoredKeys[4], m_ScratchDir);
    ok &= config.Write(kStoredKeys[5], static_cast<long>(m_AutoZoomMax));
    ok &= config.Write(kStoredKeys[6], m_MainWindowGeometry);
    ok &= config.Write(kStoredKeys[7], m_ShowTIFFErrors);
    config.SetPath(path);
    return ok;
}

// A fixed open directory refuses the change and is left as it was.
bool ProgramSettings::SetOpenDirectory(const wxString& folder)
{
    if (m_FixedOpenDirectory)
        return false;
    m_OpenDirectory = folder;
    return true;
}

// Once a batch output folder has been specified, this setter leaves it alone and returns false.
bool ProgramSettings::SetBatchOutputDir(const wxString& folder)
{
    if (m_BatchOutputDirSpecified)
        return false;
    m_BatchOutputDir = folder;
    return true;
}

// ---------------------------------------------------------------------------
// Geometry text
// ---------------------------------------------------------------------------

bool ProgramSettings::ParseMainWindowGeometry(WindowRect& rect, bool& maximized) const
{
    // The text has the form FormatWindowGeometry writes: an optional 'M', then WIDTHxHEIGHT, then
    // signed x and y, such as "M800x600+10-20".
    std::string text = m_MainWindowGeometry.utf8_string();
    // "MAX" means maximized with no size: maximized becomes true, but false is returned. The flag
    // is only ever set, never cleared, so it may stay true when a later parse step fails.
    if (text == "MAX") {
        maximized = true;
        return false;
    }
    if (!text.empty() && text[0] == 'M') {
        maximized = true;
        text.erase(0, 1);
    }

    // With no 'x', widthText is the whole text and rest is empty, so reading the height fails.
    std::string::size_type cross = text.find('x');
    std::string widthText = text.substr(0, cross);
    std::string rest = cross == std::string::npos ? std::string() : text.substr(cross + 1);
    long long width = 0, height = 0;
    if (!ParseDigits(widthText, INT_MAX, width))
        return false;

    // For rest "600+10-20": height is "600", xSign is '+', and rest becomes "10-20".
    std::string::size_type sign1 = rest.find_first_of("+-");
    if (sign1 == std::string::npos || !ParseDigits(rest.substr(0, sign1), INT_MAX, height))
        return false;
    const char xSign = rest[sign1];
    rest.erase(0, sign1 + 1);

    // Continuing the example, sign2 finds '-', so x parses from "10" to 10 and y parses from "20"
    // to -20.
    std::string::size_type sign2 = rest.find_first_of("+-");
    if (sign2 == std::string::npos)
        return false;
    int x = 0, y = 0;
    if (!ParseSigned(xSign, rest.substr(0, sign2), x) ||
        !ParseSigned(rest[sign2], rest.substr(sign2 + 1), y))
        return false;

    // rect is written only when every part has parsed.
    rect.x = x;
    rect.y = y;
    rect.width = static_cast<int>(width);
    rect.height = static_cast<int>(height);
    return true;
}

bool ProgramSettings::SetMainWindowGeometry(const WindowRect& rect, bool maximized)
{
    m_MainWindowGeometry = wxString::FromUTF8(lumenade::FormatWindowGeometry(rect, maximized));
    return true;
}

// ---------------------------------------------------------------------------
// Machine-wide RETINEXHOME
// ---------------------------------------------------------------------------

void ProgramSettings::SetMachineRetinexHomeSource(const MachineRetinexHomeSource& source)
{
    MachineSource() = source;
}

const MachineRetinexHomeSource& ProgramSettings::GetMachineRetinexHomeSource()
{
    return MachineSource();
}

wxString ProgramSettings::MachineRetinexHome()
{
    const MachineRetinexHomeSource& source = MachineSource();
    std::string value;
    // The override file comes first, then the configured program directory, then the program's own
    // directory.
    if (lumenade::ReadTrustedSettingFile(source.overrideFile, source.trustedOwner, value))
        return wxString::FromUTF8(value);
    if (!source.programDirectory.empty())
        return wxString::FromUTF8(source.programDirectory);
    return wxString::FromUTF8(lumenade::ProgramDirectory());
}

namespace lumenade {

std::string FormatWindowGeometry(const WindowRect& rect, bool maximized)
{
    // Negative sizes are written as 0. x and y get a '+' only when non-negative, because to_string
    // already supplies the '-'. For example, maximized {x=-5, y=3, 800x600} gives "M800x600-5+3".
    std::string text = maximized ? "M" : "";
    text += std::to_string(rect.width < 0 ? 0 : rect.width);
    text += 'x';
    text += std::to_string(rect.height < 0 ? 0 : rect.height);
    text += rect.x < 0 ? "" : "+";
    text += std::to_string(rect.x);
    text += rect.y < 0 ? "" : "+";
    text += std::to_string(rect.y);
    return text;
}

bool ReadTrustedSettingFile(const std::string& path, unsigned owner, std::string& value)
{
    if (path.empty())
        return false;
    // O_NONBLOCK keeps the open of a FIFO from hanging. The checks that follow use fstat on this
    // same descriptor, so they apply to the file that is actually read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    // Accepted only when it is a regular file owned by owner, not writable by group or others, and
    // at most 4096 bytes.
    bool trusted = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == owner &&
                   (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size <= 4096;
    std::string text;
    if (trusted) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        // The loop ends at end of file (n == 0) or on a read error (n < 0); an error rejects the
        // file.
        trusted = n == 0;
    }
    ::close(fd);
    if (!trusted)
        return false;
    // Only the first line is kept; other whitespace is left as it is.
    std::string::size_type end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.erase(end);
    value = text;
    return true;
}

wxString SettingsFilePath()
{
    wxString base;
    // XDG_CONFIG_HOME is used only when it is an absolute path; otherwise the folder is the home
    // directory's .config.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = wxString::FromUTF8(xdg);
    else
        base = wxFileName::GetHomeDir() + "/.config";
    return base + "/Lumenade/Lumenade.conf";
}

wxConfigBase* EnsureSettingsStore()
{
    // Get(false) returns the global store without creating one, so the file store is made only
    // once.
    if (wxConfigBase* existing = wxConfigBase::Get(false))
        return existing;
    const wxString path = SettingsFilePath();
    // The result is ignored; if the folder cannot be made, the failure surfaces later as a failed
    // write.
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    auto* config = new wxFileConfig("Lumenade", "Corvane Zavuvuz", path, wxEmptyString,
                                    wxCONFIG_USE_LOCAL_FILE);
    // Stored values are file names and folders taken as they are: a '$' or
    // '%' in a name must never be read back as a variable to expand.
    config->SetExpandEnvVars(false);
    // Once set as the global store, later calls find it through the Get above.
    wxConfigBase::Set(config);
    return config;
}

}  // namespace lumenade
