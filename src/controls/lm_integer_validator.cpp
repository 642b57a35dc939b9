// The whole-number validator.
#include "controls/lm_integer_validator.h"

#include <wx/textentry.h>
#include <wx/window.h>

#include "platform/whole_number.h"

lmIntegerValidator::lmIntegerValidator(int* value, int min, int max)
    : m_value(value), m_min(min), m_max(max)
{
}

bool lmIntegerValidator::Read(long& value) const
{
    auto* entry = dynamic_cast<wxTextEntry*>(GetWindow());
    return entry && lumenade::ParseWholeNumber(entry->GetValue(), m_min, m_max, value);
}

bool lmIntegerValidator::IsAcceptable() const
{
    long value = 0;
    return m_value && Read(value);
}

wxString lmIntegerValidator::WhatItTakes() const
{
    return wxString::Format("Enter a whole number from %d to %d.", m_min, m_max);
}

bool lmIntegerValidator::Validate(wxWindow* /*parent*/)
{
    if (GetWindow() && !GetWindow()->IsEnabled())
        return true;
    return IsAcceptable();
}

bool lmIntegerValidator::TransferToWindow()
{
    auto* entry = dynamic_cast<wxTextEntry*>(GetWindow());
    if (!m_value || !entry)
        return false;
    entry->SetValue(wxString::Format("%d", *m_value));
    return true;
}

bool lmIntegerValidator::TransferFromWindow()
{
    if (!m_value || !dynamic_cast<wxTextEntry*>(GetWindow()))
        return false;
    long value = 0;
    if (Read(value)) {
        *m_value = static_cast<int>(value);
        return true;
    }
    return !GetWindow()->IsEnabled();
}
