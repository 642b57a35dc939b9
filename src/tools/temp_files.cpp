// Naming and creating the exchange files of a tool run.
#include "tools/temp_files.h"

#include "platform/stale_temp_files.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace lumenade {

wxString SystemTempFolder()
{
    return wxFileName::GetTempDir();
}

wxString ExchangeFileFolder(const wxString& scratchDir)
{
    // An unset or missing scratch folder falls back to the system folder rather than failing.
    if (!scratchDir.empty() && wxFileName::DirExists(scratchDir))
        return scratchDir;
    return SystemTempFolder();
}

bool MakeTempFileIn(const wxString& folder, const wxString& prefix, wxString& name)
{
    // An empty folder is refused, so the name is never resolved against the current directory.
    if (folder.empty())
        return false;
    // mkstemp underneath: the file is created exclusively with mode 0600.
    const wxString made = wxFileName::CreateTempFileName(wxFileName(folder, prefix).GetFullPath());
    // An empty result means no file could be created.
    if (made.empty())
        return false;
    name = made;
    return true;
}

bool MakeTempFileName(const wxString& prefix, const wxString& scratchDir, wxString& name)
{
    return MakeTempFileIn(ExchangeFileFolder(scratchDir), prefix, name);
}

bool MakeProgressFileName(wxString& name)
{
    return MakeTempFileIn(SystemTempFolder(), "LMP", name);
}

void RemoveLeftoverExchangeFiles(const wxString& scratchDir)
{
    const wxString images = ExchangeFileFolder(scratchDir), progress = SystemTempFolder();
    // fn_str gives the file-system encoding that the std::string interface takes.
    RemoveStaleExchangeFiles(std::string(images.fn_str()));
    // When the scratch folder is the system folder, that folder is swept only once.
    if (progress != images)
        RemoveStaleExchangeFiles(std::string(progress.fn_str()));
}

}  // namespace lumenade
