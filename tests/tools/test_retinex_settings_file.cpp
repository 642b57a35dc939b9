// Reading and merging "retinex.rc": key parsing, the scale keys and their
// warnings, the merge that keeps foreign lines, the backup and the failures of
// moving files into place.
#include "tools/retinex_settings.h"
#include "tools/retinex_settings_file.h"

#include "support/test_env.h"
#include "tools/comma_locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

using lumenade_test::MakeTempDir;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;

namespace {

// One captured message: the level it was logged at and its text as UTF-8.
struct Logged
{
    wxLogLevel level;
    std::string text;
};

// Collects log messages for the duration of a test.
class LogCapture : public wxLog
{
public:
    // Installs this object as the active log target and keeps the old one, which the destructor
    // puts back; each case loop makes a new capture, so counts start from zero for every case.
    LogCapture() { m_previous = wxLog::SetActiveTarget(this); }
    ~LogCapture() override { wxLog::SetActiveTarget(m_previous); }

    std::vector<Logged> messages;

    // Counts messages at exactly this level (not at this level or above) whose text holds the
    // given part anywhere; for example, "colgain" matches any message naming that key.
    int Count(wxLogLevel level, const std::string& part) const
    {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const Logged& m) {
            return m.level == level && m.text.find(part) != std::string::npos;
        }));
    }
    int CountAt(wxLogLevel level) const
    {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                              [&](const Logged& m) { return m.level == level; }));
    }

protected:
    // Receives each message as its final text and keeps it instead of passing it on, so nothing
    // reaches the previous target while the capture is active.
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override
    {
        messages.push_back({level, msg.utf8_string()});
    }

private:
    wxLog* m_previous = nullptr;
};

using lumenade_test::SplitLines;

bool Exists(const std::string& path)
{
    return wxFileName::FileExists(wxString::FromUTF8(path));
}

// A folder with a settings file path in it, and hooks that record the success
// message instead of showing it.
class RetinexFileTest : public ::testing::Test
{
protected:
    // Each test gets its own temporary folder. The hooks are reset to a default-constructed set,
    // and then the save message is replaced by a recorder that stores "message|caption". TearDown
    // resets them again, so a renameFile or defaultPath hook that one test sets does not carry
    // into the next.
    void SetUp() override
    {
        dir = MakeTempDir("rc");
        rc = dir + "/retinex.rc";
        auto& hooks = lumenade::RetinexFileHooks();
        hooks = lumenade::RetinexSettingsFileHooks();
        hooks.showSaved = [this](const wxString& message, const wxString& caption) {
            savedMessages.push_back(message.utf8_string() + "|" + caption.utf8_string());
        };
    }
    void TearDown() override { lumenade::RetinexFileHooks() = lumenade::RetinexSettingsFileHooks(); }

    // Uses EXPECT rather than ASSERT for the write because a fatal assertion cannot be used in a
    // function that returns a value; a failed write still shows up as a test failure.
    bool LoadText(RetinexSettings& s, const std::string& text)
    {
        EXPECT_TRUE(WriteFile(rc, text));
        return s.Load(wxString::FromUTF8(rc));
    }
    bool Save(const RetinexSettings& s) { return s.Save(wxString::FromUTF8(rc)); }

    std::string dir;
    std::string rc;
    std::vector<std::string> savedMessages;
};

// ---------------------------------------------------------------------------
// Value parsers

TEST(RetinexFileParsers, BoolAcceptsOnlyTheDigitsZeroAndOne)
{
    // The variable starts as true and every rejected text expects it still true, so a failed parse
    // leaves the value untouched. Blanks on either side, words and "01" are all refused.
    struct Case { const char* text; bool ok; bool value; };
    const Case cases[] = {
        {"1", true, true}, {"0", true, false}, {" 1", false, true}, {"1 ", false, true},
        {"true", false, true}, {"", false, true}, {"01", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool value = true;
        EXPECT_EQ(ParseBool(value, c.text), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

// The variable starts at 99 and every case expects it overwritten. A failure still stores the
// leading number and returns false, so "2x" gives 2 and "abc" gives 0. A leading blank is
// accepted, but a trailing blank counts as junk. Non-finite input stores 0, including an overflow
// such as 1e999.
TEST(RetinexFileParsers, DoubleTakesTheLeadingNumberAndTellsWhetherItIsWhole)
{
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {
        {"200", true, 200.0}, {"1.5", true, 1.5}, {"-0.575", true, -0.575}, {" 2.5", true, 2.5},
        {"2x", false, 2.0}, {"1.5x", false, 1.5}, {"3 ", false, 3.0},
        {"abc", false, 0.0}, {"", false, 0.0},
        // What is not finite reads as no number at all.
        {"nan", false, 0.0}, {"-nan", false, 0.0}, {"inf", false, 0.0}, {"-inf", false, 0.0},
        {"1e999", false, 0.0}, {"-1e999x", false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 99.0;
        EXPECT_EQ(ParseDouble(value, c.text), c.ok);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

// Under a locale whose decimal separator is a comma, parsing still reads a point. "1,25" stops at
// the comma, which stores 1 and returns false. The test is skipped when no such locale can be set.
TEST(RetinexFileParsers, NumbersUseAPointWhateverTheUserLocale)
{
    lumenade_test::CommaDecimalLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma";
    double value = 0.0;
    EXPECT_TRUE(ParseDouble(value, "1.25"));
    EXPECT_DOUBLE_EQ(value, 1.25);
    EXPECT_FALSE(ParseDouble(value, "1,25"));
    EXPECT_DOUBLE_EQ(value, 1.0);
}

// ---------------------------------------------------------------------------
// Reader

TEST_F(RetinexFileTest, ReaderTableOfSingleLines)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::function<void(const RetinexSettings&)> check;
    };
    // A default-constructed record, used to check that a line left a field at its default.
    const RetinexSettings defaults;
    // The mode word is matched without regard to case, but a trailing blank makes it unknown, and
    // the default SCENIC stays. Bool words such as "no" or "true" leave the default in place. A
    // tab is not a separator, so "gain\t200" is a single unknown key. A line with a blank in front
    // is not a comment. usegain and colorrestoration are never set by their keys.
    const Case cases[] = {
        {"gain only", "gain 200\n",
         [&](const RetinexSettings& s) {
             EXPECT_DOUBLE_EQ(s.gain, 200.0);
             EXPECT_DOUBLE_EQ(s.offset, defaults.offset);
             EXPECT_TRUE(s.scales.empty());  // no "sigma" line
         }},
        {"lower-case mode word", "processmode portrait\n",
         [](const RetinexSettings& s) { EXPECT_EQ(s.processmode, RETINEX_MODE_PORTRAIT); }},
        {"high-contrast mode word", "processmode CONTRASTYSCENIC\n",
         [](const RetinexSettings& s) { EXPECT_EQ(s.processmode, RETINEX_MODE_HIGH_CONTRAST); }},
        {"mode word with a trailing blank", "processmode PORTRAIT \n",
         [](const RetinexSettings& s) { EXPECT_EQ(s.processmode, RETINEX_MODE_SCENIC); }},
        {"bool digit", "verbose 0\nusewisdom 1\nuseblackbalance 1\n",
         [](const RetinexSettings& s) {
             EXPECT_FALSE(s.verbose);
             EXPECT_TRUE(s.usewisdom);
             EXPECT_TRUE(s.useblackbalance);
         }},
        {"bool word", "verbose no\n", [](const RetinexSettings& s) { EXPECT_TRUE(s.verbose); }},
        {"bool word true", "alwaysgamma true\n",
         [](const RetinexSettings& s) { EXPECT_FALSE(s.alwaysgamma); }},
        {"number that is no number", "gain abc\n",
         [](const RetinexSettings& s) { EXPECT_DOUBLE_EQ(s.gain, 0.0); }},
        {"number with junk after it", "gain 1.5x\n",
         [](const RetinexSettings& s) { EXPECT_DOUBLE_EQ(s.gain, 1.5); }},
        {"tab does not split", "gain\t200\n",
         [&](const RetinexSettings& s) { EXPECT_DOUBLE_EQ(s.gain, defaults.gain); }},
        {"later line wins", "gain 1\r\ngain 2\r\n",
         [](const RetinexSettings& s) { EXPECT_DOUBLE_EQ(s.gain, 2.0); }},
        {"CR line ends", "gain 3\roffset -4\r",
         [](const RetinexSettings& s) {
             EXPECT_DOUBLE_EQ(s.gain, 3.0);
             EXPECT_DOUBLE_EQ(s.offset, -4.0);
         }},
        {"only a comment in the first column counts", "#gain 5\n #gain 6\n",
         [&](const RetinexSettings& s) { EXPECT_DOUBLE_EQ(s.gain, defaults.gain); }},
        {"fields no key sets", "usegain 1\ncolorrestoration 0\n",
         [](const RetinexSettings& s) {
             EXPECT_FALSE(s.usegain);
             EXPECT_TRUE(s.colorrestoration);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        RetinexSettings s;
        ASSERT_TRUE(LoadText(s, c.text));
        c.check(s);
        // Once Load has returned, loadscratch is null again, whatever the lines held.
        EXPECT_EQ(s.loadscratch, nullptr);
        // Invalid values and unknown keys are diagnostics only.
        EXPECT_EQ(log.CountAt(wxLOG_Warning) + log.CountAt(wxLOG_Error), 0);
    }
}

TEST_F(RetinexFileTest, ReaderStoresTheLeadingNumberAndLeavesRangesToTheDialog)
{
    struct Case
    {
        const char* line;
        // A pointer to a double member, so one table covers gain, offset, sharpnessfactor and
        // gammafactor.
        double RetinexSettings::*field;
        double value;
        bool valid;
    };
    const Case cases[] = {
        {"gain 1.5", &RetinexSettings::gain, 1.5, true},
        {"gain 2x", &RetinexSettings::gain, 2.0, false},
        {"gain abc", &RetinexSettings::gain, 0.0, false},
        {"gain", &RetinexSettings::gain, 0.0, false},
        {"gain nan", &RetinexSettings::gain, 0.0, false},
        // Beyond what the dialog takes, but numbers all the same.
        {"gain 2000", &RetinexSettings::gain, 2000.0, true},
        {"gain -5", &RetinexSettings::gain, -5.0, true},
        {"offset 0.5", &RetinexSettings::offset, 0.5, true},
        {"offset inf", &RetinexSettings::offset, 0.0, false},
        {"sharpnessfactor -3", &RetinexSettings::sharpnessfactor, -3.0, true},
        {"sharpnessfactor 0", &RetinexSettings::sharpnessfactor, 0.0, true},
        {"gammafactor 1e999", &RetinexSettings::gammafactor, 0.0, false},
        {"gammafactor -nan", &RetinexSettings::gammafactor, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        RetinexSettings s;
        // A good line on each side of the tested one shows that a bad value does not disturb the
        // lines around it.
        ASSERT_TRUE(LoadText(s, std::string("alwaysgamma 1\n") + c.line + "\nverbose 0\n"));
        EXPECT_DOUBLE_EQ(s.*(c.field), c.value);
        EXPECT_TRUE(s.alwaysgamma);
        EXPECT_FALSE(s.verbose);
        // The key is the text before the first blank. For the line "gain", find returns npos, and
        // substr(0, npos) yields the whole word "gain".
        const std::string key = std::string(c.line).substr(0, std::string(c.line).find(' '));
        // An invalid value is reported exactly once, at debug level, and never as a warning or an
        // error.
        EXPECT_EQ(log.Count(wxLOG_Debug, "option '" + key + "' has invalid value '"), c.valid ? 0 : 1);
        EXPECT_EQ(log.CountAt(wxLOG_Warning) + log.CountAt(wxLOG_Error), 0);
    }

    // Scale pieces that are not finite numbers are skipped like any other
    // piece that is no number; what is saved again holds only numbers.
    RetinexSettings s;
    // Worked example: "5 nan 20 inf" yields sigmas 5 and 20, and "-nan 1 1e999 2" yields weights 1
    // and 2. The two scales match numscales 2.
    ASSERT_TRUE(LoadText(s, "numscales 2\nsigma 5 nan 20 inf\nweights -nan 1 1e999 2\n"));
    ASSERT_EQ(s.scales.size(), 2u);
    EXPECT_DOUBLE_EQ(s.scales[0].sigma, 5);
    EXPECT_DOUBLE_EQ(s.scales[0].weight, 1);
    EXPECT_DOUBLE_EQ(s.scales[1].sigma, 20);
    EXPECT_DOUBLE_EQ(s.scales[1].weight, 2);
}

TEST_F(RetinexFileTest, ReaderReportsInvalidValuesAndUnknownKeysToTheDebugLogWithLineNumbers)
{
    LogCapture log;
    RetinexSettings s;
    ASSERT_TRUE(LoadText(s, "# comment\nbogus 1\nverbose yes\n\n colgain 1\ncolgain 2\n"));
    EXPECT_EQ(log.Count(wxLOG_Debug, rc + ":2: Unknown option 'bogus'"), 1);
    EXPECT_EQ(log.Count(wxLOG_Debug, "option 'verbose' has invalid value 'yes'"), 1);
    EXPECT_EQ(log.Count(wxLOG_Debug, rc + ":4: Unknown option ''"), 1);
    EXPECT_EQ(log.Count(wxLOG_Debug, rc + ":5: Unknown option ''"), 1);
    EXPECT_EQ(log.Count(wxLOG_Debug, "colgain"), 0);  // known to the engine, ignored
}

TEST_F(RetinexFileTest, ReaderTableOfScaleLines)
{
    struct Case
    {
        const char* name;
        const char* text;
        RetinexScaleParamList scales;
        int expectedCountWarnings;
        int fillWarnings;
    };
    // The sigma line decides how many scales there are. A numscales that differs only adds one
    // "Expected" warning. Each missing weight becomes 0 with its own warning, so "weights 0.5"
    // against three sigmas gives two warnings. Extra weights are dropped silently. A second blank
    // ends the list, so "5  20 240" keeps only 5, and "sigma  5 20" keeps nothing.
    const Case cases[] = {
        {"consistent", "numscales 3\nsigma 5 20 240\nweights 1 1 1\n",
         {{5, 1}, {20, 1}, {240, 1}}, 0, 0},
        {"count differs", "numscales 2\nsigma 5 20 240\nweights 1 2 3\n",
         {{5, 1}, {20, 2}, {240, 3}}, 1, 0},
        {"too few weights", "numscales 3\nsigma 5 20 240\nweights 0.5\n",
         {{5, 0.5}, {20, 0}, {240, 0}}, 0, 2},
        {"extra weights dropped", "numscales 1\nsigma 7\nweights 1 2 3\n", {{7, 1}}, 0, 0},
        {"two blanks end the list", "numscales 1\nsigma 5  20 240\nweights 1 1 1\n", {{5, 1}}, 0, 0},
        {"a leading blank ends it at once", "sigma  5 20\n", {}, 0, 0},
        {"pieces that are no numbers are skipped", "numscales 2\nsigma 5 abc 20\nweights 1 1\n",
         {{5, 1}, {20, 1}}, 0, 0},
        {"last sigma line wins", "numscales 1\nsigma 1 2 3\nsigma 9\nweights 4\n", {{9, 4}}, 0, 0},
        {"trailing blank", "numscales 2\nsigma 5 20 \nweights 1 1 \n", {{5, 1}, {20, 1}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        RetinexSettings s;
        ASSERT_TRUE(LoadText(s, c.text));
        ASSERT_EQ(s.scales.size(), c.scales.size());
        for (size_t i = 0; i < c.scales.size(); ++i) {
            EXPECT_DOUBLE_EQ(s.scales[i].sigma, c.scales[i].sigma) << i;
            EXPECT_DOUBLE_EQ(s.scales[i].weight, c.scales[i].weight) << i;
        }
        EXPECT_EQ(log.Count(wxLOG_Warning, "Expected "), c.expectedCountWarnings);
        EXPECT_EQ(log.Count(wxLOG_Warning, "Filling in extra scale with weight 0"), c.fillWarnings);
    }
}

TEST_F(RetinexFileTest, ReaderTakesTheLeadingNumberOfNumscalesWithAWarning)
{
    struct Case
    {
        const char* value;
        const char* expected;  ///< the count warning, or "" for none
        bool invalid;
    };
    // Unlike other keys, a bad numscales value is a warning. "3x" stores 3, which matches the
    // three sigmas, so no count warning follows. "2x" gives both warnings, and "abc" counts as 0.
    // Counts beyond int are clamped to its limits. The 23-digit case is reported as invalid as
    // well as clamped.
    const Case cases[] = {
        {"3", "", false},
        {"3x", "", true},
        {"2x", "Expected 2 scales, found 3", true},
        {"abc", "Expected 0 scales, found 3", true},
        // A count too large for the field holds at its limit, never wraps.
        {"99999999999", "Expected 2147483647 scales, found 3", false},
        {"-99999999999", "Expected -2147483648 scales, found 3", false},
        {"99999999999999999999999", "Expected 2147483647 scales, found 3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        LogCapture log;
        RetinexSettings s;
        ASSERT_TRUE(LoadText(s, std::string("numscales ") + c.value +
                                    "\nsigma 5 20 240\nweights 1 1 1\n"));
        EXPECT_EQ(s.scales.size(), 3u);
        EXPECT_EQ(log.Count(wxLOG_Warning, std::string("option 'numscales' has invalid value '") +
                                               c.value + "'"),
                  c.invalid ? 1 : 0);
        // A non-empty expected text means exactly one count warning, with exactly that wording.
        EXPECT_EQ(log.Count(wxLOG_Warning, "Expected "), *c.expected ? 1 : 0);
        if (*c.expected) {
            EXPECT_EQ(log.Count(wxLOG_Warning, c.expected), 1);
        }
    }
}

// Outside Load, sigma and numscales are accepted (SetOption returns true), but the default three
// scales stay as they were. Keys are matched exactly, so "Gain" is refused.
TEST_F(RetinexFileTest, ScaleKeysOutsideAReadChangeNothing)
{
    RetinexSettings s;
    EXPECT_TRUE(s.SetOption("sigma", "1 2"));
    EXPECT_TRUE(s.SetOption("numscales", "2"));
    EXPECT_EQ(s.scales.size(), 3u);
    EXPECT_FALSE(s.SetOption("Gain", "1"));  // keys are case-sensitive
    EXPECT_TRUE(s.SetOption("jpegquality", "90"));
}

// A missing file makes Load return false and leaves every field, the scale list included, as it
// was before the call.
TEST_F(RetinexFileTest, MissingFileFailsAndLeavesTheRecordAlone)
{
    LogCapture log;
    RetinexSettings s;
    s.gain = 12.0;
    s.scales = {{1, 2}};
    EXPECT_FALSE(s.Load(wxString::FromUTF8(dir + "/absent.rc")));
    EXPECT_DOUBLE_EQ(s.gain, 12.0);
    ASSERT_EQ(s.scales.size(), 1u);
    EXPECT_EQ(s.loadscratch, nullptr);
    EXPECT_GE(log.CountAt(wxLOG_Error), 1);  // the toolkit's open failure is shown
}

// With no path, both Save and Load ask the defaultPath hook. gain is written with four decimals,
// so 42 becomes "42.0000".
TEST_F(RetinexFileTest, EmptyPathMeansTheApplicationsDefaultFile)
{
    lumenade::RetinexFileHooks().defaultPath = [this] { return wxString::FromUTF8(rc); };
    RetinexSettings s;
    s.gain = 42.0;
    ASSERT_TRUE(s.Save());
    EXPECT_NE(ReadFile(rc).find("gain 42.0000\n"), std::string::npos);
    RetinexSettings loaded;
    ASSERT_TRUE(loaded.Load());
    EXPECT_DOUBLE_EQ(loaded.gain, 42.0);
}

// ---------------------------------------------------------------------------
// Writer

TEST_F(RetinexFileTest, NewFileHasTheHeaderAndEveryLine)
{
    // A new file is one header line plus 21 key lines, 22 in all. The body is compared as a set,
    // so its order is not checked. Weights are written normalized: three weights of 1 each become
    // 0.333333. A new file leaves no backup and no temporary newret.rc behind.
    const RetinexSettings s;
    ASSERT_TRUE(Save(s));
    const std::vector<std::string> lines = SplitLines(ReadFile(rc));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "# NEW retinex.rc created by Lumenade");
    const std::set<std::string> body(lines.begin() + 1, lines.end());
    const std::set<std::string> expected = {
        "processmode SCENIC", "alwaysuseal 0", "gain 175.0000", "offset -0.5750",
        "usewhitebalance 1", "usewisdom 0", "autodetnegoff 1", "verbose 1",
        "alwayssharpen 0", "sharpnessfactor 0.2000", "alwaysgamma 0", "gammafactor 1.4000",
        "numscales 3", "sigma 5.000000 20.000000 240.000000", "weights 0.333333 0.333333 0.333333",
        "defaultwrite TIFF", "writelogfile 0", "usescalescaling 1", "jpegquality 75",
        "alcutoff 0.0075", "pcdresolution 4",
    };
    EXPECT_EQ(lines.size(), 22u);
    EXPECT_EQ(body, expected);
    EXPECT_FALSE(Exists(dir + "/retinexrc.bak"));
    EXPECT_FALSE(Exists(dir + "/newret.rc"));
    ASSERT_EQ(savedMessages.size(), 1u);
    EXPECT_EQ(savedMessages[0], "Settings saved to '" + rc + "'|retinex.rc saved");
}

TEST_F(RetinexFileTest, MergeKeepsForeignLinesAndAppendsTheMissingKeys)
{
    // A comment, a managed key, an engine key the program leaves alone and a
    // line that is not UTF-8: everything but the managed value survives.
    const std::string old = "# my settings\ngain 1\nkeeprawfiles 1\nlabel caf\xe9\n";
    ASSERT_TRUE(WriteFile(rc, old));
    RetinexSettings s;
    s.gain = 175.12346;
    s.scales = {{10, 1}, {50, 3}};
    ASSERT_TRUE(Save(s));

    const std::string text = ReadFile(rc);
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "# my settings");
    EXPECT_EQ(lines[1], "gain 175.1235");
    EXPECT_EQ(lines[2], "keeprawfiles 1");
    EXPECT_EQ(lines[3], "label caf\xe9");
    // 14 managed keys appended, each after its comment; no new-file keys.
    EXPECT_EQ(lines.size(), 4u + 2 * 14);
    // The appended lines come in pairs: a comment line, then the key line it names.
    for (size_t i = 4; i + 1 < lines.size(); i += 2) {
        const std::string key = lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_EQ(lines[i], "# '" + key + "' added by Lumenade");
    }
    EXPECT_NE(text.find("\nweights 0.250000 0.750000\n"), std::string::npos);
    EXPECT_NE(text.find("\nsigma 10.000000 50.000000\n"), std::string::npos);
    EXPECT_EQ(text.find("defaultwrite"), std::string::npos);
    EXPECT_EQ(text.find("NEW retinex.rc"), std::string::npos);
    EXPECT_EQ(ReadFile(dir + "/retinexrc.bak"), old);
}

// Only the first gain line is replaced, trailing words included, and the second is copied as it
// stands. "#verbose 0" is a comment, so a real verbose line is appended. CR LF endings become LF
// in the output.
TEST_F(RetinexFileTest, OnlyTheFirstLineOfAManagedKeyIsReplacedWhole)
{
    ASSERT_TRUE(WriteFile(rc, "gain 1 extra words\r\ngain 2\r\n#verbose 0\r\n"));
    RetinexSettings s;
    s.verbose = false;
    ASSERT_TRUE(Save(s));
    const std::vector<std::string> lines = SplitLines(ReadFile(rc));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "gain 175.0000");
    EXPECT_EQ(lines[1], "gain 2");
    EXPECT_EQ(lines[2], "#verbose 0");  // a comment, copied as it is
    EXPECT_NE(std::find(lines.begin(), lines.end(), "verbose 0"), lines.end());
    EXPECT_EQ(ReadFile(rc).find('\r'), std::string::npos);
}

// A mode outside the known range is neither written nor appended. An existing processmode line is
// left as it was, with no "added by" comment.
TEST_F(RetinexFileTest, ModeOutsideTheRangeIsNotManaged)
{
    RetinexSettings s;
    s.processmode = 7;
    ASSERT_TRUE(Save(s));
    EXPECT_EQ(ReadFile(rc).find("processmode"), std::string::npos);

    ASSERT_TRUE(WriteFile(rc, "processmode PORTRAIT\n"));
    ASSERT_TRUE(Save(s));
    EXPECT_EQ(SplitLines(ReadFile(rc))[0], "processmode PORTRAIT");
    EXPECT_EQ(ReadFile(rc).find("# 'processmode'"), std::string::npos);
}

// An empty scale list still writes all three scale keys. sigma and weights each keep the blank
// after the key.
TEST_F(RetinexFileTest, EmptyScaleListWritesEmptyScaleLines)
{
    RetinexSettings s;
    s.scales.clear();
    ASSERT_TRUE(Save(s));
    const std::string text = ReadFile(rc);
    EXPECT_NE(text.find("\nnumscales 0\n"), std::string::npos);
    EXPECT_NE(text.find("\nsigma \n"), std::string::npos);
    EXPECT_NE(text.find("\nweights \n"), std::string::npos);
}

// A second save of the same record leaves the file byte-for-byte the same, and the backup then
// holds the first save's text. When read back, weights {1, 1} come back as 0.5 each because they
// were written normalized.
TEST_F(RetinexFileTest, SavingAgainChangesNothingAndReadsBackTheSameRecord)
{
    ASSERT_TRUE(WriteFile(rc, "# engine settings\nkeeprawfiles 0\n\nretstartdir /photos\n"));
    RetinexSettings s;
    s.processmode = RETINEX_MODE_HIGH_CONTRAST;
    s.alwaysuseal = true;
    s.gain = 150.5;
    s.offset = -1.25;
    s.usewhitebalance = false;
    s.autodetnegoff = false;
    s.alwayssharpen = true;
    s.sharpnessfactor = 0.75;
    s.alwaysgamma = true;
    s.gammafactor = 2.2;
    s.scales = {{15, 1}, {80, 1}};
    ASSERT_TRUE(Save(s));
    const std::string first = ReadFile(rc);
    ASSERT_TRUE(Save(s));
    EXPECT_EQ(ReadFile(rc), first);
    EXPECT_EQ(ReadFile(dir + "/retinexrc.bak"), first);

    RetinexSettings back;
    ASSERT_TRUE(back.Load(wxString::FromUTF8(rc)));
    EXPECT_EQ(back.processmode, s.processmode);
    EXPECT_EQ(back.alwaysuseal, s.alwaysuseal);
    EXPECT_DOUBLE_EQ(back.gain, s.gain);
    EXPECT_DOUBLE_EQ(back.offset, s.offset);
    EXPECT_EQ(back.usewhitebalance, s.usewhitebalance);
    EXPECT_EQ(back.autodetnegoff, s.autodetnegoff);
    EXPECT_EQ(back.alwayssharpen, s.alwayssharpen);
    EXPECT_DOUBLE_EQ(back.sharpnessfactor, s.sharpnessfactor);
    EXPECT_EQ(back.alwaysgamma, s.alwaysgamma);
    EXPECT_DOUBLE_EQ(back.gammafactor, s.gammafactor);
    ASSERT_EQ(back.scales.size(), 2u);
    EXPECT_DOUBLE_EQ(back.scales[1].sigma, 80.0);
    EXPECT_DOUBLE_EQ(back.scales[1].weight, 0.5);
}

// Values outside the dialog's ranges are written back as read. rfind(text, 0) == 0 is a
// starts-with test, showing that gain kept its place as the first line. 1e300 survives the
// four-decimal format and reads back equal.
TEST_F(RetinexFileTest, NumbersTheDialogWouldRefuseAreWrittenBackAsRead)
{
    RetinexSettings s;
    ASSERT_TRUE(LoadText(s, "gain -5\noffset 3\nsharpnessfactor 1e300\ngammafactor 0\n"));
    ASSERT_TRUE(Save(s));
    const std::string text = ReadFile(rc);
    EXPECT_EQ(text.rfind("gain -5.0000\n", 0), 0u);  // kept in its place, the first line
    EXPECT_NE(text.find("\noffset 3.0000\n"), std::string::npos);
    EXPECT_NE(text.find("\ngammafactor 0.0000\n"), std::string::npos);
    RetinexSettings back;
    ASSERT_TRUE(back.Load(wxString::FromUTF8(rc)));
    EXPECT_DOUBLE_EQ(back.gain, -5.0);
    EXPECT_DOUBLE_EQ(back.offset, 3.0);
    EXPECT_DOUBLE_EQ(back.sharpnessfactor, 1e300);
    EXPECT_DOUBLE_EQ(back.gammafactor, 0.0);
}

// Writing, like reading, uses a point under a decimal-comma locale.
TEST_F(RetinexFileTest, WrittenNumbersUseAPointWhateverTheUserLocale)
{
    lumenade_test::CommaDecimalLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma";
    RetinexSettings s;
    s.gain = 1.5;
    ASSERT_TRUE(Save(s));
    EXPECT_NE(ReadFile(rc).find("\ngain 1.5000\n"), std::string::npos);
    RetinexSettings back;
    ASSERT_TRUE(back.Load(wxString::FromUTF8(rc)));
    EXPECT_DOUBLE_EQ(back.gain, 1.5);
}

// The hook fails only the rename of newret.rc onto retinex.rc, and passes every other rename
// through. The test then expects Save to return false, the old file to be unchanged, newret.rc to
// remain, one error naming both paths, and no success message.
TEST_F(RetinexFileTest, FailedMoveIntoPlaceLeavesThePreviousSettingsFile)
{
    const std::string old = "gain 1\nkeeprawfiles 1\n";
    ASSERT_TRUE(WriteFile(rc, old));
    const wxString newFile = wxString::FromUTF8(dir + "/newret.rc");
    lumenade::RetinexFileHooks().renameFile = [&](const wxString& from, const wxString& to) {
        return from == newFile ? false : wxRenameFile(from, to, true);
    };
    LogCapture log;
    RetinexSettings s;
    EXPECT_FALSE(Save(s));
    EXPECT_EQ(ReadFile(rc), old);
    EXPECT_TRUE(Exists(dir + "/newret.rc"));
    EXPECT_EQ(log.Count(wxLOG_Error, "Could not rename '" + dir + "/newret.rc' to '" + rc + "'"), 1);
    EXPECT_TRUE(savedMessages.empty());
}

// Only the rename to the backup fails. The save still goes on: it returns true, writes the new
// values, logs one error and shows the success message.
TEST_F(RetinexFileTest, FailedBackupStillReplacesTheSettingsFile)
{
    ASSERT_TRUE(WriteFile(rc, "gain 1\n"));
    const wxString backup = wxString::FromUTF8(dir + "/retinexrc.bak");
    lumenade::RetinexFileHooks().renameFile = [&](const wxString& from, const wxString& to) {
        return to == backup ? false : wxRenameFile(from, to, true);
    };
    LogCapture log;
    RetinexSettings s;
    EXPECT_TRUE(Save(s));
    EXPECT_EQ(SplitLines(ReadFile(rc))[0], "gain 175.0000");
    EXPECT_EQ(log.Count(wxLOG_Error, "Could not rename '" + rc + "' to '" + dir + "/retinexrc.bak'"), 1);
    EXPECT_EQ(savedMessages.size(), 1u);
}

TEST_F(RetinexFileTest, NewFileThatCannotBeCreatedLeavesEverythingAlone)
{
    const std::string old = "gain 1\n";
    ASSERT_TRUE(WriteFile(rc, old));
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(dir + "/newret.rc")));
    LogCapture log;
    RetinexSettings s;
    EXPECT_FALSE(Save(s));
    EXPECT_EQ(ReadFile(rc), old);
    EXPECT_FALSE(Exists(dir + "/retinexrc.bak"));
    EXPECT_GE(log.CountAt(wxLOG_Error), 1);
    EXPECT_TRUE(savedMessages.empty());
}

}  // namespace
