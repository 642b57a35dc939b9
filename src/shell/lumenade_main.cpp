// Program entry point (the application object itself is in lumenade_app.cpp,
// so tests can link it without this main).
#include "shell/lumenade_app.h"

#include <wx/init.h>

int main(int argc, char** argv)
{
    wxApp::SetInstance(new LumenadeApp);
    return wxEntry(argc, argv);
}
