// The path validator.
#include "controls/lms_path_validator.h"

#include <wx/textentry.h>

// The base filter is wxFILTER_NONE, so any character may be typed; the only rule is the trimming
// done in Validate.
lmsPathValidator::lmsPathValidator(wxString* value) : wxTextValidator(wxFILTER_NONE, value) {}

lmsPathValidator::lmsPathValidator(const lmsPathValidator& other) : wxTextValidator(other) {}

wxString lmsPathValidator::TrimTrailingSeparators(const wxString& path)
{
    wxString trimmed = path;
    // The length test keeps a lone "/": "/usr/lib//" becomes "/usr/lib", and "//" becomes "/".
    while (trimmed.length() > 1 && trimmed.Last() == '/')
        trimmed.RemoveLast();
    return trimmed;
}

bool lmsPathValidator::Validate(wxWindow* parent)
{
    if (!wxTextValidator::Validate(parent))
        return false;
    wxTextEntry* text = GetTextEntry();
    if (!text)
        return false;
    const wxString typed = text->GetValue();
    const wxString trimmed = TrimTrailingSeparators(typed);
    // The text is written back only when trimming changed it, so an unchanged field gets no
    // SetValue and no text event.
    if (trimmed != typed)
        text->SetValue(trimmed);
    return true;
}
