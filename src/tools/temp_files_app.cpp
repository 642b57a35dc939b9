// The exchange-file folder as the application's SCRATCHDIR setting chooses it.
#include "tools/temp_files.h"

#include "shell/app_settings.h"
#include "shell/lumenade_app.h"

namespace {

wxString ScratchDirSetting()
{
    wxString scratch;
    // With no application object or no settings yet, the setting reads as empty. The system
    // temporary folder is then used.
    if (wxTheApp)
        if (const AppSettings* settings = wxGetApp().GetSettings())
            scratch = settings->GetProgramSettings().m_ScratchDir;
    return scratch;
}

}  // namespace

bool MakeTempFileName(const wxString& prefix, wxString& name)
{
    // The setting is read again on every call, so a change in the settings takes effect for the
    // next file.
    return lumenade::MakeTempFileName(prefix, ScratchDirSetting(), name);
}

void RemoveLeftoverExchangeFiles()
{
    lumenade::RemoveLeftoverExchangeFiles(ScratchDirSetting());
}
