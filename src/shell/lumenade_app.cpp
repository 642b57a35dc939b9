// The application object: start-up, exit and the objects that live for the run.
#include "shell/lumenade_app.h"

#include <wx/frame.h>

bool LumenadeApp::OnInit()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Corvane Lumenade");
    frame->Show();
    return true;
}
