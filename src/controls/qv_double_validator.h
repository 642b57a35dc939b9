// A text validator bound to a double: shows it with three decimals, lets only
// number characters be typed, reads the text back in the C locale and can
// refuse values outside a range whose bounds are each inclusive or exclusive.
#pragma once

#include <wx/string.h>
#include <wx/valtext.h>

class qvDoubleValidator : public wxTextValidator
{
public:
    /// Binds the value with no range test.
    explicit qvDoubleValidator(double* value);
    /// Binds the value; each bound is tested only when its check flag is set.
    qvDoubleValidator(double* value, double min, double max, bool minInclusive,
                      bool maxInclusive, bool checkMin, bool checkMax);
    /// Copies every field; the copy exchanges text through its own buffer.
    qvDoubleValidator(const qvDoubleValidator& other);
    ~qvDoubleValidator() override = default;

    wxObject* Clone() const override { return new qvDoubleValidator(*this); }

    /// The value goes on to a command line with this many decimals: it must
    /// also pass the range test as written so (a factor that must be above 0
    /// is refused when it would be written as 0). Returns this validator.
    qvDoubleValidator& SetWrittenDecimals(int decimals);

    /// The toolkit's numeric check, then the parse and the range test. Fails
    /// silently for a text that is not one finite number or is out of range;
    /// the bound double then holds what the parse read. A disabled field
    /// always passes.
    bool Validate(wxWindow* parent) override;
    /// Writes the bound double into the control, formatted "%5.3f".
    bool TransferToWindow() override;
    /// Parses the control's text into the bound double; true only for a
    /// complete, finite number. A disabled field whose text is not a value
    /// it takes keeps the bound double and does not fail.
    bool TransferFromWindow() override;

    /// The parse used by the validator: strtod rules in the C locale, the
    /// number read (0 when there is none) stored in value. True only when
    /// the text is not empty, the number takes up all of it and is finite;
    /// a number that is not finite (1e999, nan) counts as none and stores 0.
    static bool ParseDouble(const wxString& text, double& value);

private:
    /// Typing: digits, '.', ',' and '-' only, besides control and special
    /// keys; a sign, an exponent or any other character is refused.
    void OnChar(wxKeyEvent& event);
    bool InRange(double value) const;
    bool Accepts(double value) const;

    double* m_value;
    double m_min;
    double m_max;
    bool m_minInclusive;
    bool m_maxInclusive;
    bool m_checkMin;
    bool m_checkMax;
    int m_writtenDecimals = -1;  ///< -1: the value is not tested as written
    wxString m_buffer;

    wxDECLARE_EVENT_TABLE();
};
