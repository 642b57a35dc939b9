// Exchange files of a tool run: new, empty, uniquely named files (created
// exclusively, readable by the user only) whose names start with a prefix:
// "LMS" and "LMD" for the images, in the scratch folder when one is set and
// exists, else the system's temporary folder; "LMP" for the progress file,
// always in the system's temporary folder.
#pragma once

#include <wx/string.h>

namespace lumenade {

/// The system's temporary folder (TMPDIR when set).
wxString SystemTempFolder();

/// The folder for image exchange files: scratchDir when it is not empty and
/// names an existing directory, else the system's temporary folder.
wxString ExchangeFileFolder(const wxString& scratchDir);

/// Creates a new empty file in folder whose name starts with prefix and sets
/// name to its full path; false, name untouched, when it cannot be made.
bool MakeTempFileIn(const wxString& folder, const wxString& prefix, wxString& name);

/// An image exchange file ("LMS", "LMD") for the given scratch folder setting.
bool MakeTempFileName(const wxString& prefix, const wxString& scratchDir, wxString& name);

/// A progress file ("LMP"), always in the system's temporary folder.
bool MakeProgressFileName(wxString& name);

/// Removes the exchange files that earlier runs of the program, killed
/// during a tool run, left in the folders a tool run with the given scratch
/// folder setting uses (RemoveStaleExchangeFiles).
void RemoveLeftoverExchangeFiles(const wxString& scratchDir);

}  // namespace lumenade

/// An image exchange file in the folder chosen by the application's SCRATCHDIR
/// setting; false, name untouched, when it cannot be made.
bool MakeTempFileName(const wxString& prefix, wxString& name);

/// The exchange-file leftovers of killed runs for the application's
/// SCRATCHDIR setting (lumenade::RemoveLeftoverExchangeFiles).
void RemoveLeftoverExchangeFiles();
