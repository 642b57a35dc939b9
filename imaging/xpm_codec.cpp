// XPM images: strings taken out of the C source, decoded by the toolkit.
#include "imaging/xpm_codec.h"

#include <cstdio>
#include <vector>
#include <wx/image.h>
#include <wx/xpmdecod.h>

namespace lmtool {

namespace {

// The string literals of the file, outside comments, with their escapes
// taken as the character escaped.
std::vector<std::string> Strings(const unsigned char* data, size_t size)
{
    std::vector<std::string> strings;
    size_t pos = 0;
    while (pos < size) {
        if (data[pos] == '/' && pos + 1 < size && data[pos + 1] == '*') {
            pos += 2;
            while (pos + 1 < size && !(data[pos] == '*' && data[pos + 1] == '/'))
                ++pos;
            pos += 2;
        } else if (data[pos] == '"') {
            std::string s;
            for (++pos; pos < size && data[pos] != '"'; ++pos) {
                if (data[pos] == '\\' && pos + 1 < size)
                    ++pos;
                if (data[pos] == '\0')
                    break;
                s += char(data[pos]);
            }
            ++pos;
            strings.push_back(std::move(s));
        } else {
            ++pos;
        }
    }
    return strings;
}

}  // namespace

bool DecodeXpm(const unsigned char* data, size_t size, wxImage& image, std::string& error)
{
    const std::vector<std::string> strings = Strings(data, size);
    unsigned width = 0, height = 0, colours = 0, chars = 0;
    if (strings.empty() ||
        std::sscanf(strings[0].c_str(), "%u %u %u %u", &width, &height, &colours, &chars) != 4) {
        error = "malformed XPM header";
        return false;
    }
    // The toolkit reads as many strings as the header names, and each
    // pixel row whole.
    if (strings.size() < 1 + size_t(colours) + height) {
        error = "truncated XPM data";
        return false;
    }
    for (size_t row = 1 + size_t(colours); row < strings.size(); ++row) {
        if (strings[row].size() < size_t(width) * chars) {
            error = "truncated XPM data";
            return false;
        }
    }
    std::vector<const char*> lines;
    lines.reserve(strings.size() + 1);
    for (const std::string& s : strings)
        lines.push_back(s.c_str());
    lines.push_back(nullptr);
    wxXPMDecoder decoder;
    image = decoder.ReadData(lines.data());
    if (!image.IsOk()) {
        error = "not a readable XPM file";
        return false;
    }
    return true;
}

}  // namespace lmtool
