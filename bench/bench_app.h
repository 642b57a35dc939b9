// Start-up shared by the benchmarks that run inside the application: its
// settings, working folder and temporary files in a private folder, the
// toolkit started with an event loop, and everything removed afterwards.
#pragma once

#include "shell/lumenade_app.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdlib.h>
#include <string>

namespace bench {

/// Runs body inside a started application whose files go to a new private
/// folder (root is its mkdtemp pattern); body's result, or 1 when the folder
/// or the toolkit cannot be had.
inline int RunInPrivateApp(const char* pattern, char** argv, const std::function<int()>& body)
{
    std::string root = pattern;
    if (!::mkdtemp(&root[0]))
        return 1;
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "RETINEXHOME"})
        ::setenv(var, root.c_str(), 1);
    wxApp::SetInstance(new LumenadeApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "cannot initialise the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    wxLog::EnableLogging(false);
    int rc = 1;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        rc = body();
    }
    wxEntryCleanup();
    std::system(("rm -rf '" + root + "'").c_str());
    return rc;
}

}  // namespace bench
