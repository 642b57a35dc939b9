// Reading a tool's progress file.
#include "tools/progress_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// Leading white space and a sign pass through strtol, so "  42%", "+7%" and "42 %" count, while
// "12.5%" stops at '.' and is rejected, as is "%" alone.
bool ParseProgressLine(const std::string& line, int& percent)
{
    if (line.empty() || line.back() != '%')
        return false;
    std::string number = line.substr(0, line.size() - 1);
    while (!number.empty() && (number.back() == ' ' || number.back() == '\t' ||
                               number.back() == '\v' || number.back() == '\f'))
        number.pop_back();
    if (number.empty())
        return false;
    const char* begin = number.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(begin, &end, 10);
    // *end must be the terminator, so text after the number fails; ERANGE and the int bounds
    // reject values that would not fit `percent`.
    if (end == begin || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    // strtol also takes "  -", but only a digit makes a number.
    if (end[-1] < '0' || end[-1] > '9')
        return false;
    // `percent` is written only here, after every check, so a rejected line never disturbs the
    // previous value.
    percent = static_cast<int>(value);
    return true;
}

bool ReadLastProgress(const wxString& path, int& percent)
{
    // The callers poll this constantly: a missing file is not an error.
    FILE* file = std::fopen(path.fn_str(), "rb");
    if (!file)
        return false;
    bool found = false;
    std::string line;
    char buffer[1024];
    size_t got;
    bool afterCr = false;
    // The file is scanned in 1 KiB chunks and split on CR, LF or CR LF; the state afterCr carries
    // a CR across a chunk border.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            const char ch = buffer[i];
            // The LF of a CR LF pair belongs to the line the CR already ended and does not close a
            // second, empty one.
            if (ch == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = ch == '\r';
            if (ch == '\r' || ch == '\n') {
                // The parse is written first so that it runs for every line even after a hit; with
                // `found ||` first it would be skipped and a later value would not replace an
                // earlier one.
                found = ParseProgressLine(line, percent) || found;
                line.clear();
            } else {
                line += ch;
            }
        }
    }
    std::fclose(file);
    // A last line without its end, such as a "57%" the tool is still writing, is tried as well.
    if (!line.empty())
        found = ParseProgressLine(line, percent) || found;
    return found;
}
