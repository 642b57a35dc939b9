// A text validator bound to an int: shows it as a decimal number and reads
// back the number the text begins with, as the standard integer conversion
// does, without ever wrapping a number too large for an int.
#pragma once

#include <wx/validate.h>

class lmIntegerValidator : public wxValidator
{
public:
    explicit lmIntegerValidator(int* value);
    lmIntegerValidator(const lmIntegerValidator& other) = default;
    ~lmIntegerValidator() override = default;

    wxObject* Clone() const override { return new lmIntegerValidator(*this); }

    /// Nothing typed is refused: true.
    bool Validate(wxWindow* parent) override;
    /// Writes the value with "%d".
    bool TransferToWindow() override;
    /// Stores the text's leading number, 0 when it has none; one beyond
    /// int's range is stored as int's nearest limit.
    bool TransferFromWindow() override;

private:
    int* m_value;
};
