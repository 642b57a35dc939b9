// The double validator: C-locale formatting and parsing with optional bounds.
#include "controls/qv_double_validator.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

#include <wx/textentry.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "platform/c_number_format.h"

using lumenade::FormatCNumber;

// Routes key presses to OnChar, which filters characters before the control inserts them.
wxBEGIN_EVENT_TABLE(qvDoubleValidator, wxTextValidator)
    EVT_CHAR(qvDoubleValidator::OnChar)
wxEND_EVENT_TABLE()

namespace {

locale_t ClassicLocale()
{
    // Created once and shared by every parse; newlocale gives a null locale on failure, and
    // ParseDouble then falls back to plain strtod.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

// All four range flags are false, so InRange accepts any finite value.
qvDoubleValidator::qvDoubleValidator(double* value)
    : qvDoubleValidator(value, 0.0, 0.0, false, false, false, false)
{
}

qvDoubleValidator::qvDoubleValidator(double* value, double min, double max, bool minInclusive,
                                     bool maxInclusive, bool checkMin, bool checkMax)
    : wxTextValidator(wxFILTER_NUMERIC, nullptr),
      m_value(value),
      m_min(min),
      m_max(max),
      m_minInclusive(minInclusive),
      m_maxInclusive(maxInclusive),
      m_checkMin(checkMin),
      m_checkMax(checkMax)
{
    // The base exchanges text through m_stringValue; pointing it at our own buffer makes the
    // base's transfers fill m_buffer, which is then parsed into the bound double.
    m_stringValue = &m_buffer;
}

qvDoubleValidator::qvDoubleValidator(const qvDoubleValidator& other)
    : wxTextValidator(other),
      m_value(other.m_value),
      m_min(other.m_min),
      m_max(other.m_max),
      m_minInclusive(other.m_minInclusive),
      m_maxInclusive(other.m_maxInclusive),
      m_checkMin(other.m_checkMin),
      m_checkMax(other.m_checkMax),
      m_writtenDecimals(other.m_writtenDecimals),
      m_buffer(other.m_buffer)
{
    // The base copied the other validator's buffer pointer: use our own.
    m_stringValue = &m_buffer;
}

bool qvDoubleValidator::ParseDouble(const wxString& text, double& value)
{
    // The UTF-8 buffer must outlive the strtod call, because end points into it.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* begin = utf8.data();
    char* end = nullptr;
    locale_t c = ClassicLocale();
    const double read = c ? strtod_l(begin, &end, c) : std::strtod(begin, &end);
    // "1e999" reads as infinity and "nan" as not-a-number: neither is a value
    // the tools can take, and neither is ever stored; they count as no number.
    if (!std::isfinite(read)) {
        value = 0.0;
        return false;
    }
    // A partial read is kept: "12abc" stores 12 but returns false because *end is 'a'; an empty
    // text stores 0.
    value = end == begin ? 0.0 : read;
    return !text.empty() && end != begin && *end == '\0';
}

qvDoubleValidator& qvDoubleValidator::SetWrittenDecimals(int decimals)
{
    m_writtenDecimals = decimals;
    return *this;
}

void qvDoubleValidator::OnChar(wxKeyEvent& event)
{
    const int key = event.GetUnicodeKey();
    // WXK_NONE marks a non-character key such as an arrow, and codes below space are control keys
    // such as Backspace and Tab; skipping lets the control handle them. Other keys are swallowed
    // by not skipping.
    if (key == WXK_NONE || key < WXK_SPACE || key == WXK_DELETE ||
        (key >= '0' && key <= '9') || key == '.' || key == ',' || key == '-') {
        event.Skip();
        return;
    }
    if (!wxValidator::IsSilent())
        wxBell();
}

bool qvDoubleValidator::InRange(double value) const
{
    // An exclusive bound refuses equality: with an exclusive minimum of 0, the value 0 fails and
    // 0.001 passes.
    if (m_checkMin && !(m_minInclusive ? value >= m_min : value > m_min))
        return false;
    if (m_checkMax && !(m_maxInclusive ? value <= m_max : value < m_max))
        return false;
    return true;
}

bool qvDoubleValidator::Accepts(double value) const
{
    if (!InRange(value))
        return false;
    if (m_writtenDecimals < 0)
        return true;
    double written = 0.0;
    // The value is written with the set number of decimals and read back, then tested again: with
    // 2 decimals and an exclusive minimum of 0, 0.004 writes as "0.00", reads back as 0 and is
    // refused.
    FormatCNumber("%.*f", m_writtenDecimals, value).ToCDouble(&written);
    return InRange(written);
}

bool qvDoubleValidator::Validate(wxWindow* parent)
{
    // A disabled field passes without parsing, so it never blocks the dialog.
    if (m_validatorWindow && !m_validatorWindow->IsEnabled())
        return true;
    if (!wxTextValidator::Validate(parent))
        return false;
    // Fills m_buffer with the control's text before it is parsed.
    if (!wxTextValidator::TransferFromWindow())
        return false;
    if (!m_value)
        return false;
    // The parse writes *m_value before Accepts runs, so a refused value stays in the bound double.
    if (!ParseDouble(m_buffer, *m_value))
        return false;
    return Accepts(*m_value);
}

bool qvDoubleValidator::TransferToWindow()
{
    if (!m_value)
        return false;
    // Three decimals always: 2 shows as "2.000" and 0.25 as "0.250".
    m_buffer = lumenade::FormatCNumber("%5.3f", *m_value);
    return wxTextValidator::TransferToWindow();
}

bool qvDoubleValidator::TransferFromWindow()
{
    if (!m_value)
        return false;
    if (!wxTextValidator::TransferFromWindow())
        return false;
    if (m_validatorWindow && !m_validatorWindow->IsEnabled()) {
        // A switched-off field never blocks its dialog and never stores a
        // value it would refuse.
        double value = 0.0;
        // The bound double is replaced only by a complete, accepted number; anything else leaves
        // it as it was.
        if (ParseDouble(m_buffer, value) && Accepts(value))
            *m_value = value;
        return true;
    }
    // No range test here: on OK the dialog runs Validate before the transfer. A failed parse still
    // stores what was read, 0 or a partial number.
    return ParseDouble(m_buffer, *m_value);
}
