// Reading and merging the Retinex engine's own settings file "retinex.rc":
// the scratch of one read, the value parsers and the hooks the application
// installs (default file, success message, renaming).
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

/// What a read of the settings file collects for the three scale keys; the
/// scale list is rebuilt from it when the read ends.
struct RetinexLoadScratch
{
    int declaredCount = 0;          ///< "numscales", 0 until read
    std::vector<double> sigmas;     ///< the last "sigma" line's accepted numbers
    std::vector<double> weights;    ///< the last "weights" line's accepted numbers
};

/// "1" sets true and "0" false, both returning true; any other text returns
/// false and leaves the bool alone.
bool ParseBool(bool& value, const wxString& text);

/// Stores the number that starts the text, read in the C locale (leading
/// white space skipped; 0.0 when none, and when it is not finite); true only
/// when that finite number is the whole, non-empty text.
bool ParseDouble(double& value, const wxString& text);

/// Replaces the list with the numbers of the text's blank-separated pieces,
/// skipping pieces that are not numbers; the first empty piece ends the list.
/// Always true.
bool ParseDoubleList(std::vector<double>& values, const wxString& text);

namespace lumenade {

/// What the settings-file code needs from the running application. The
/// application fills these at start-up; tests replace them.
struct RetinexSettingsFileHooks
{
    /// Path of the default settings file (used for an empty path argument).
    std::function<wxString()> defaultPath;
    /// Shows the writer's success message; wxLogMessage when unset.
    std::function<void(const wxString& message, const wxString& caption)> showSaved;
    /// Moves a file over another; wxRenameFile (rename, else copy and delete)
    /// when unset.
    std::function<bool(const wxString& from, const wxString& to)> renameFile;
};

/// The one set of hooks of the process.
RetinexSettingsFileHooks& RetinexFileHooks();

}  // namespace lumenade
