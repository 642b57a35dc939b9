// The reader and the merging writer of the Retinex engine's settings file.
//
// The file belongs to the engine: lines the application does not manage are
// kept byte for byte, so the file is handled as bytes and only keys and values
// are decoded.
#include "tools/retinex_settings.h"
#include "tools/retinex_settings_file.h"

#include "platform/c_number_format.h"

#include <cmath>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <string>
#include <utility>

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

using lumenade::FormatCNumber;

namespace lumenade {

RetinexSettingsFileHooks& RetinexFileHooks()
{
    // One hooks record for the whole program, created at the first call; every reader and writer
    // below looks its hooks up here at the moment of use.
    static RetinexSettingsFileHooks hooks;
    return hooks;
}

}  // namespace lumenade

namespace {

const char kNewFileName[] = "newret.rc";
const char kBackupFileName[] = "retinexrc.bak";

locale_t CLocale()
{
    // Created once at the first call; if newlocale fails this is null and ParseDouble falls back
    // to strtod.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

wxString DefaultPath()
{
    const auto& hooks = lumenade::RetinexFileHooks();
    // Without a defaultPath hook the result is empty, and Load and Save then log that no file is
    // known and return false.
    return hooks.defaultPath ? hooks.defaultPath() : wxString();
}

bool MoveFile(const wxString& from, const wxString& to)
{
    const auto& hooks = lumenade::RetinexFileHooks();
    // The default rename may overwrite the target (its third argument is true); a renameFile hook
    // replaces it entirely.
    return hooks.renameFile ? hooks.renameFile(from, to) : wxRenameFile(from, to, true);
}

// Text of the file: UTF-8 when it is, else one character per byte, so that no
// byte is ever lost in decoding.
wxString Decode(const std::string& bytes)
{
    // FromUTF8 yields an empty string for bytes that are not valid UTF-8, and that empty result
    // from non-empty input is what selects the byte-per-character decoding.
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString::From8BitData(bytes.data(), bytes.size());
    return text;
}

std::string Encode(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// Whole contents of a file; false (after the toolkit's error message) when it
// cannot be opened or read.
bool ReadFileBytes(const wxString& path, std::string& bytes)
{
    // The file is read in 8 KiB chunks until a read returns 0 bytes; wxInvalidOffset marks a read
    // error.
    bytes.clear();
    wxFile file;
    if (!file.Open(path, wxFile::read))
        return false;
    char buffer[8192];
    for (;;) {
        ssize_t got = file.Read(buffer, sizeof buffer);
        if (got == wxInvalidOffset)
            return false;
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

// Lines end with LF, CR LF or CR; a final line end adds no empty line.
std::vector<std::string> SplitLines(const std::string& bytes)
{
    // "a\r\nb\rc" gives "a", "b", "c"; "a\n\n" gives "a" and "", since only an unterminated last
    // line is pushed after the loop.
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The key is the text before the first blank (a tab does not split).
std::string KeyOf(const std::string& line)
{
    // Without a blank, find gives npos and the whole line is the key; "gain 175" gives "gain".
    return line.substr(0, line.find(' '));
}

// Leading whole number in base 10 (0 when none); true when it is the whole,
// non-empty text. Saturates at the range of int.
bool ParseLeadingInt(int& value, const wxString& text)
{
    const std::string utf8 = Encode(text);
    const char* start = utf8.c_str();
    char* end = nullptr;
    errno = 0;
    // `value` is set even when false is returned: "3x" stores 3, "" stores 0, and "99999999999"
    // stores INT_MAX (strtol reports ERANGE, so the result is false).
    long number = std::strtol(start, &end, 10);
    if (number > INT_MAX)
        number = INT_MAX;
    if (number < INT_MIN)
        number = INT_MIN;
    value = static_cast<int>(number);
    return end != start && *end == '\0' && errno == 0;
}

void LogInvalidValue(const wxString& key, const wxString& value)
{
    wxLogDebug("option '%s' has invalid value '%s'", key, value);
}

// How SetOption treats a key's value; Ignored keys are accepted and not stored.
enum class KeyKind { Bool, Double, Mode, Scale, Ignored };

struct KnownKey
{
    const char* key;
    KeyKind kind;
    // Member pointers into the record: `flag` is set only for Bool keys and `number` only for
    // Double keys, and SetOption dereferences just the one its kind uses.
    bool RetinexSettings::*flag;
    double RetinexSettings::*number;
};

// SetOption searches this table linearly for an exact, case-sensitive key; every key listed here,
// Ignored ones included, counts as known, so Load does not log it as unknown.
const KnownKey kKnownKeys[] = {
    {"alwaysuseal", KeyKind::Bool, &RetinexSettings::alwaysuseal, nullptr},
    {"processmode", KeyKind::Mode, nullptr, nullptr},
    {"gain", KeyKind::Double, nullptr, &RetinexSettings::gain},
    {"offset", KeyKind::Double, nullptr, &RetinexSettings::offset},
    {"useblackbalance", KeyKind::Bool, &RetinexSettings::useblackbalance, nullptr},
    {"usewhitebalance", KeyKind::Bool, &RetinexSettings::usewhitebalance, nullptr},
    {"usewisdom", KeyKind::Bool, &RetinexSettings::usewisdom, nullptr},
    {"autodetnegoff", KeyKind::Bool, &RetinexSettings::autodetnegoff, nullptr},
    {"verbose", KeyKind::Bool, &RetinexSettings::verbose, nullptr},
    {"alwayssharpen", KeyKind::Bool, &RetinexSettings::alwayssharpen, nullptr},
    {"sharpnessfactor", KeyKind::Double, nullptr, &RetinexSettings::sharpnessfactor},
    {"alwaysgamma", KeyKind::Bool, &RetinexSettings::alwaysgamma, nullptr},
    {"gammafactor", KeyKind::Double, nullptr, &RetinexSettings::gammafactor},
    {"numscales", KeyKind::Scale, nullptr, nullptr},
    {"sigma", KeyKind::Scale, nullptr, nullptr},
    {"weights", KeyKind::Scale, nullptr, nullptr},
    // Keys of the engine that the application leaves to it.
    {"colgain", KeyKind::Ignored, nullptr, nullptr},
    {"coloffset", KeyKind::Ignored, nullptr, nullptr},
    {"numbands", KeyKind::Ignored, nullptr, nullptr},
    {"defaultwrite", KeyKind::Ignored, nullptr, nullptr},
    {"keeprawfiles", KeyKind::Ignored, nullptr, nullptr},
    {"writelogfile", KeyKind::Ignored, nullptr, nullptr},
    {"writeunccfile", KeyKind::Ignored, nullptr, nullptr},
    {"usescalescaling", KeyKind::Ignored, nullptr, nullptr},
    {"jpegquality", KeyKind::Ignored, nullptr, nullptr},
    {"alcutoff", KeyKind::Ignored, nullptr, nullptr},
    {"pcdresolution", KeyKind::Ignored, nullptr, nullptr},
    {"retstartdir", KeyKind::Ignored, nullptr, nullptr},
};

// Indexed by RetinexProcessMode, so mode 2 is written and read as "CONTRASTYSCENIC"; Load compares
// these words after upper-casing the file's value.
const char* const kModeWords[RETINEX_MODE_COUNT] = {"SCENIC", "PORTRAIT", "CONTRASTYSCENIC"};

// Clears the record's read scratch however the read ends.
class ScratchGuard
{
public:
    // The scratch lives only as long as the guard; the destructor body nulls the record's pointer
    // before the unique_ptr member frees the scratch, so the record never keeps a dangling
    // pointer.
    explicit ScratchGuard(RetinexSettings& settings)
        : m_settings(settings), m_scratch(new RetinexLoadScratch)
    {
        m_settings.loadscratch = m_scratch.get();
    }
    ~ScratchGuard() { m_settings.loadscratch = nullptr; }
    RetinexLoadScratch& Scratch() { return *m_scratch; }

private:
    RetinexSettings& m_settings;
    std::unique_ptr<RetinexLoadScratch> m_scratch;
};

// One managed line of the writer: its key and value text.
struct ManagedLine
{
    std::string key;
    std::string value;
    bool written = false;
};

// The order here is the order in which keys missing from the old file are appended.
std::vector<ManagedLine> ManagedLines(const RetinexSettings& s)
{
    std::vector<ManagedLine> lines;
    auto add = [&lines](const char* key, const wxString& value) {
        lines.push_back({key, Encode(value), false});
    };
    auto flag = [](bool b) { return wxString(b ? "1" : "0"); };

    // An out-of-range mode gets no managed line, so the file's existing processmode line stays as
    // it is.
    if (s.processmode >= 0 && s.processmode < RETINEX_MODE_COUNT)
        add("processmode", kModeWords[s.processmode]);
    add("alwaysuseal", flag(s.alwaysuseal));
    add("gain", FormatCNumber("%.4f", s.gain));
    add("offset", FormatCNumber("%.4f", s.offset));
    add("usewhitebalance", flag(s.usewhitebalance));
    add("usewisdom", flag(s.usewisdom));
    add("autodetnegoff", flag(s.autodetnegoff));
    add("verbose", flag(s.verbose));
    add("alwayssharpen", flag(s.alwayssharpen));
    add("sharpnessfactor", FormatCNumber("%.4f", s.sharpnessfactor));
    add("alwaysgamma", flag(s.alwaysgamma));
    add("gammafactor", FormatCNumber("%.4f", s.gammafactor));

    int count = 0;
    wxString sigmas, weights;
    // Weights are written divided by their sum; an empty list, or weights summing to 0, write
    // "numscales 0" with empty sigma and weights values.
    RetinexSettings::GetScaleStrings(s.scales, count, sigmas, weights);
    add("numscales", FormatCNumber("%d", count));
    add("sigma", sigmas);
    add("weights", weights);
    return lines;
}

// Extra engine keys written only into a file that is created new.
void AddNewFileLines(std::vector<ManagedLine>& lines)
{
    lines.push_back({"defaultwrite", "TIFF", false});
    lines.push_back({"writelogfile", "0", false});
    lines.push_back({"usescalescaling", "1", false});
    lines.push_back({"jpegquality", "75", false});
    // Formatted like the other numbers, this gives "0.0075".
    lines.push_back({"alcutoff", Encode(FormatCNumber("%.4f", 0.0075)), false});
    lines.push_back({"pcdresolution", "4", false});
}

// Writes the whole text into a new file; on any failure the partial file is
// removed so that it can never be moved over the settings.
bool WriteNewFile(const wxString& path, const std::string& text)
{
    wxFile file;
    // Create with overwrite on replaces a newret.rc left over from an earlier save.
    if (!file.Create(path, true))
        return false;
    // Both the written byte count and the close result are checked, since a short write or a
    // failed close can each leave an incomplete file.
    const bool ok = file.Write(text.data(), text.size()) == text.size();
    const bool closed = file.Close();
    if (!ok || !closed) {
        wxLogError("Could not write '%s'", path);
        wxRemoveFile(path);
        return false;
    }
    return true;
}

}  // namespace

// Only exactly "1" or "0"; "true", " 1" or "" fail and leave `value` as it was.
bool ParseBool(bool& value, const wxString& text)
{
    if (text == "1") {
        value = true;
        return true;
    }
    if (text == "0") {
        value = false;
        return true;
    }
    return false;
}

// Read in the C locale so that '.' is the decimal point whatever the user's locale. Trailing text
// stores the number but returns false: "1.5x" stores 1.5. SetOption passes the record's field
// directly, so such a value is kept while being logged as invalid.
bool ParseDouble(double& value, const wxString& text)
{
    const std::string utf8 = Encode(text);
    const char* start = utf8.c_str();
    char* end = nullptr;
    locale_t c = CLocale();
    const double read = c ? strtod_l(start, &end, c) : std::strtod(start, &end);
    // A value that is not finite ("nan", "inf", "1e999") reads as no number
    // at all, so that it can never reach the engine or be written back.
    if (end == start || !std::isfinite(read)) {
        value = 0.0;
        return false;
    }
    value = read;
    return !utf8.empty() && *end == '\0';
}

// Splits at single blanks and stops at the first empty piece: "5 20  240" gives 5 and 20, and a
// leading blank gives nothing. A piece ParseDouble rejects, such as "x" or "1.5x", is dropped
// silently; the result is always true.
bool ParseDoubleList(std::vector<double>& values, const wxString& text)
{
    values.clear();
    wxString rest = text;
    for (;;) {
        wxString after;
        const wxString piece = rest.BeforeFirst(' ', &after);
        if (piece.empty())
            break;
        double number = 0.0;
        if (ParseDouble(number, piece))
            values.push_back(number);
        rest = after;
    }
    return true;
}

bool RetinexSettings::SetScaleOption(RetinexLoadScratch& scratch, const wxString& key,
                                     const wxString& value)
{
    // The leading number is kept even when the value is malformed; the warning is the only trace,
    // and since true is returned SetOption does not log it again.
    if (key == "numscales") {
        if (!ParseLeadingInt(scratch.declaredCount, value))
            wxLogWarning("option '%s' has invalid value '%s'", key, value);
        return true;
    }
    if (key == "sigma")
        return ParseDoubleList(scratch.sigmas, value);
    if (key == "weights")
        return ParseDoubleList(scratch.weights, value);
    return false;
}

bool RetinexSettings::SetOption(const wxString& key, const wxString& value)
{
    // Only a key missing from kKnownKeys returns false; a bad value of a known key is logged and
    // still returns true.
    const KnownKey* known = nullptr;
    for (const KnownKey& entry : kKnownKeys) {
        if (key == entry.key) {
            known = &entry;
            break;
        }
    }
    if (!known)
        return false;

    bool valid = true;
    switch (known->kind) {
    case KeyKind::Ignored:
        break;
    case KeyKind::Bool:
        valid = ParseBool(this->*(known->flag), value);
        break;
    case KeyKind::Double:
        valid = ParseDouble(this->*(known->number), value);
        break;
    case KeyKind::Mode: {
        const wxString word = value.Upper();
        valid = false;
        // Upper-casing lets "portrait" match; the words differ, so at most one mode matches.
        for (int mode = 0; mode < RETINEX_MODE_COUNT; ++mode) {
            if (word == kModeWords[mode]) {
                processmode = mode;
                valid = true;
            }
        }
        break;
    }
    case KeyKind::Scale:
        // Outside Load the record has no scratch, so a scale key is logged as invalid and has no
        // effect.
        valid = loadscratch && SetScaleOption(*loadscratch, key, value);
        break;
    }
    if (!valid)
        LogInvalidValue(key, value);
    return true;
}

void RetinexSettings::ApplyLoadedScales(const RetinexLoadScratch& scratch,
                                        RetinexScaleParamList& list)
{
    list.clear();
    // The sigma count decides the number of scales: extra weights are dropped and missing ones
    // become 0, so sigmas 5 20 240 with weights 1 1 give (240, 0) last. The declared count only
    // triggers a warning.
    const int found = static_cast<int>(scratch.sigmas.size());
    if (found != scratch.declaredCount)
        wxLogWarning("Expected %d scales, found %d", scratch.declaredCount, found);
    for (size_t i = 0; i < scratch.sigmas.size(); ++i) {
        double weight = 0.0;
        if (i < scratch.weights.size())
            weight = scratch.weights[i];
        else
            wxLogWarning("Filling in extra scale with weight 0");
        list.push_back({scratch.sigmas[i], weight});
    }
}

bool RetinexSettings::Load(const wxString& pathArg)
{
    // An empty argument means the hook's default file; when that is empty too, nothing is read.
    const wxString path = pathArg.empty() ? DefaultPath() : pathArg;
    if (path.empty()) {
        wxLogError("No Retinex settings file is known.");
        return false;
    }
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;

    // Set up after the file is read, so an unreadable file leaves the record wholly unchanged;
    // from here on the scale keys collect into the scratch.
    ScratchGuard guard(*this);
    int lineNumber = 0;
    for (const std::string& line : SplitLines(bytes)) {
        ++lineNumber;
        // Only a '#' in the first column makes a comment; an empty line has the empty key and is
        // logged as an unknown option.
        if (!line.empty() && line[0] == '#')
            continue;
        const size_t blank = line.find(' ');
        const wxString key = Decode(line.substr(0, blank));
        // "verbose" with no blank gets an empty value, which ParseBool rejects and which is then
        // logged.
        const wxString value = blank == std::string::npos ? wxString() : Decode(line.substr(blank + 1));
        if (!SetOption(key, value))
            wxLogDebug("%s:%d: Unknown option '%s'", path, lineNumber, key);
    }
    // After every line, so each sigma or weights line replaces the previous one and the last wins;
    // a file without a sigma line leaves the scale list empty.
    ApplyLoadedScales(guard.Scratch(), scales);
    return true;
}

bool RetinexSettings::Save(const wxString& pathArg) const
{
    // Steps: compose the text from the old lines and the managed values, write it to newret.rc
    // beside the target, move the old file to the backup, then move the new file into place.
    std::vector<ManagedLine> managed = ManagedLines(*this);

    const wxString path = pathArg.empty() ? DefaultPath() : pathArg;
    if (path.empty()) {
        wxLogError("No Retinex settings file is known.");
        return false;
    }
    const bool hadOld = wxFileName::FileExists(path);
    std::vector<std::string> oldLines;
    if (hadOld) {
        std::string bytes;
        // A file that exists but cannot be read leaves oldLines empty with hadOld true, so it is
        // replaced by the managed lines alone, each marked as added.
        if (ReadFileBytes(path, bytes))
            oldLines = SplitLines(bytes);
    }

    wxString dir = wxFileName(path).GetPath();
    if (dir.empty())
        dir = ".";
    const wxString newPath = dir + wxFileName::GetPathSeparator() + kNewFileName;
    const wxString backupPath = dir + wxFileName::GetPathSeparator() + kBackupFileName;

    std::string text;
    for (const std::string& line : oldLines) {
        std::string out = line;
        // Each managed key replaces only the first non-comment line whose key matches; later lines
        // with the same key stay unchanged. "gain\t5" has the key "gain\t5" and does not match.
        if (line.empty() || line[0] != '#') {
            const std::string key = KeyOf(line);
            for (ManagedLine& entry : managed) {
                if (!entry.written && entry.key == key) {
                    out = entry.key + " " + entry.value;
                    entry.written = true;
                    break;
                }
            }
        }
        text += out;
        // Every line is ended with LF, so CR LF and CR endings of the old file become LF.
        text += '\n';
    }
    // Only a new file gets the header and the extra engine keys, and its lines get no "added"
    // comments.
    if (!hadOld) {
        text += "# NEW retinex.rc created by Lumenade\n";
        AddNewFileLines(managed);
    }
    for (const ManagedLine& entry : managed) {
        if (entry.written)
            continue;
        if (hadOld)
            text += "# '" + entry.key + "' added by Lumenade\n";
        text += entry.key + " " + entry.value + "\n";
    }

    // A failed write returns before any rename, so the current settings file and backup are
    // untouched.
    if (!WriteNewFile(newPath, text))
        return false;

    bool oldIsBackup = false;
    if (hadOld) {
        // The old backup is deleted first so that the move does not depend on the rename
        // overwriting it, which a renameFile hook may not do.
        if (wxFileName::FileExists(backupPath))
            wxRemoveFile(backupPath);
        // Records whether the old file sits at the backup path, which is what makes the restore
        // below possible.
        oldIsBackup = MoveFile(path, backupPath);
        if (!oldIsBackup)
            wxLogError("Could not rename '%s' to '%s'", path, backupPath);
    }
    // Tried even when the backup move failed, relying on the rename to replace the target.
    if (!MoveFile(newPath, path)) {
        wxLogError("Could not rename '%s' to '%s'", newPath, path);
        // Never leave the user without a settings file: the previous one
        // goes back into place.
        if (oldIsBackup && !MoveFile(backupPath, path))
            wxLogError("Could not rename '%s' to '%s'", backupPath, path);
        return false;
    }

    const wxString message = "Settings saved to '" + path + "'";
    const auto& hooks = lumenade::RetinexFileHooks();
    // A showSaved hook gets the message and a title; without one the message goes to the log.
    if (hooks.showSaved)
        hooks.showSaved(message, "retinex.rc saved");
    else
        wxLogMessage("%s", message);
    return true;
}
