// The exchange-file folder as the application's SCRATCHDIR setting chooses it.
#include "tools/temp_files.h"

#include "shell/app_settings.h"
#include "shell/lumenade_app.h"

bool MakeTempFileName(const wxString& prefix, wxString& name)
{
    wxString scratch;
    if (wxTheApp)
        if (const AppSettings* settings = wxGetApp().GetSettings())
            scratch = settings->GetProgramSettings().m_ScratchDir;
    return lumenade::MakeTempFileName(prefix, scratch, name);
}
