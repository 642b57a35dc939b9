// The double validator: C-locale formatting and parsing with optional bounds.
#include "controls/qv_double_validator.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "platform/c_number_format.h"

namespace {

locale_t ClassicLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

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
      m_buffer(other.m_buffer)
{
    // The base copied the other validator's buffer pointer: use our own.
    m_stringValue = &m_buffer;
}

bool qvDoubleValidator::ParseDouble(const wxString& text, double& value)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* begin = utf8.data();
    char* end = nullptr;
    locale_t c = ClassicLocale();
    value = c ? strtod_l(begin, &end, c) : std::strtod(begin, &end);
    if (end == begin)
        value = 0.0;
    if (text.empty() || end == begin || *end != '\0')
        return false;
    // "1e999" reads as infinity and "nan" as not-a-number: neither is a value
    // the tools can take.
    return std::isfinite(value);
}

bool qvDoubleValidator::InRange(double value) const
{
    if (m_checkMin && !(m_minInclusive ? value >= m_min : value > m_min))
        return false;
    if (m_checkMax && !(m_maxInclusive ? value <= m_max : value < m_max))
        return false;
    return true;
}

bool qvDoubleValidator::Validate(wxWindow* parent)
{
    if (!wxTextValidator::Validate(parent))
        return false;
    if (!wxTextValidator::TransferFromWindow())
        return false;
    if (!m_value)
        return false;
    if (!ParseDouble(m_buffer, *m_value))
        return false;
    return InRange(*m_value);
}

bool qvDoubleValidator::TransferToWindow()
{
    if (!m_value)
        return false;
    m_buffer = lumenade::FormatCNumber("%5.3f", *m_value);
    return wxTextValidator::TransferToWindow();
}

bool qvDoubleValidator::TransferFromWindow()
{
    if (!m_value)
        return false;
    if (!wxTextValidator::TransferFromWindow())
        return false;
    return ParseDouble(m_buffer, *m_value);
}
