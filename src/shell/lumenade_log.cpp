// The program's log target.
#include "shell/lumenade_log.h"

#include "imaging/toolkit_capture.h"

void LumenadeLog::Flush()
{
    if (lmtool::ToolkitErrorCapture::IsTakingOver())
        return;
    wxLogGui::Flush();
}
