// A text validator bound to an int: shows it as a decimal number and reads it
// back only when the text is a whole number within the field's limits.
#pragma once

#include <wx/validate.h>

#include "controls/lm_field_check.h"

class lmIntegerValidator : public wxValidator, public lmFieldCheck
{
public:
    /// Binds the value; the text must lie within [min, max].
    lmIntegerValidator(int* value, int min, int max);
    lmIntegerValidator(const lmIntegerValidator& other) = default;
    ~lmIntegerValidator() override = default;

    wxObject* Clone() const override { return new lmIntegerValidator(*this); }

    /// Silent: true when the text is a number within the limits, or the
    /// field is disabled.
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    /// Stores the number; a text that is no number within the limits stores
    /// nothing and fails, except in a disabled field, which never fails.
    bool TransferFromWindow() override;

    bool IsAcceptable() const override;
    /// "Enter a whole number from min to max."
    wxString WhatItTakes() const override;

private:
    bool Read(long& value) const;

    int* m_value;
    int m_min;
    int m_max;
};
