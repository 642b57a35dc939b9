// The application object: start-up, exit and the objects that live for the run.
#pragma once

#include <wx/app.h>

class LumenadeApp : public wxApp
{
public:
    bool OnInit() override;
};

wxDECLARE_APP(LumenadeApp);
