// Program entry point.
#include "shell/lumenade_app.h"

wxIMPLEMENT_APP(LumenadeApp);
