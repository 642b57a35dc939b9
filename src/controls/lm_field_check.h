// What a field's validator tells its dialog when the dialog, not the
// validator, reports a refused value: whether the text is acceptable and, in
// one line, what the field takes.
#pragma once

#include <wx/string.h>

class lmFieldCheck
{
public:
    virtual ~lmFieldCheck() = default;

    /// True when the field's text is a value the field takes; shows nothing
    /// and stores nothing.
    virtual bool IsAcceptable() const = 0;
    /// One sentence saying what the field takes, for the refusal message.
    virtual wxString WhatItTakes() const = 0;
};
