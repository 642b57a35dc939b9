// Shows a page of the help book.
#include "shell/help_page.h"

#include <wx/html/helpctrl.h>

#include "shell/lumenade_app.h"

void ShowHelpPage(const wxString& page)
{
    if (!wxTheApp)
        return;
    if (wxHtmlHelpController* help = wxGetApp().GetHelpController())
        help->Display(page);
}
