// The whole-number validator.
#include "controls/lm_integer_validator.h"

#include <wx/textentry.h>
#include <wx/window.h>

#include "platform/whole_number.h"

// m_value is not owned, and the default copy made by Clone keeps the same pointer, so every clone
// writes the same int.
lmIntegerValidator::lmIntegerValidator(int* value) : m_value(value) {}

bool lmIntegerValidator::Validate(wxWindow* /*parent*/)
{
    // Nothing is refused at this stage; bad text simply reads back as its leading number.
    return true;
}

bool lmIntegerValidator::TransferToWindow()
{
    auto* entry = dynamic_cast<wxTextEntry*>(GetWindow());
    // The transfer fails when there is no bound int or when the window is not a text entry.
    if (!m_value || !entry)
        return false;
    entry->SetValue(wxString::Format("%d", *m_value));
    return true;
}

bool lmIntegerValidator::TransferFromWindow()
{
    // For example, the text "42abc" stores 42.
    auto* entry = dynamic_cast<wxTextEntry*>(GetWindow());
    if (!m_value || !entry)
        return false;
    *m_value = lumenade::LeadingWholeNumber(entry->GetValue());
    return true;
}
