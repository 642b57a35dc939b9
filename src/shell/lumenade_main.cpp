// Program entry point (the application object itself is in lumenade_app.cpp,
// so tests can link it without this main).
#include "platform/file_name_arguments.h"
#include "shell/lumenade_app.h"

#include <cstdlib>

#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv)
{
#ifdef NDEBUG
    // The program's tracing is for developers: a release build keeps it off
    // the terminal unless LUMENADE_TRACE is set.
    if (!std::getenv("LUMENADE_TRACE"))
        wxLog::SetLogLevel(wxLOG_Info);
#endif
    wxApp::SetInstance(new LumenadeApp);
    // The arguments are file names: a name that is not UTF-8 must not be lost.
    FileNameArguments args(argc, argv);
    return wxEntry(argc, args.Argv());
}
