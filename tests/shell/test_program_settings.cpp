// The program settings: the geometry text, the eight stored keys, and the
// machine-wide RETINEXHOME value.
#include "shell/program_settings.h"

#include "support/test_env.h"

#include <climits>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>

namespace {

// Splits text at newlines and drops empty lines, so blank lines in the stored file play no part in
// comparisons.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Gives each test its own, freshly created settings store.
class SettingsStoreTest : public ::testing::Test
{
protected:
    // Set(nullptr) hands back the global store, which is then deleted, so nothing cached from
    // another test survives. The folder is created and any old file removed, so each test starts
    // with no settings file.
    void SetUp() override
    {
        delete wxConfigBase::Set(nullptr);
        m_path = lumenade::SettingsFilePath().utf8_string();
        std::filesystem::create_directories(std::filesystem::path(m_path).parent_path());
        ::unlink(m_path.c_str());
    }
    void TearDown() override
    {
        // Drops the store again and restores the default machine source, so a test that changed
        // either does not affect the next one.
        delete wxConfigBase::Set(nullptr);
        ProgramSettings::SetMachineRetinexHomeSource(MachineRetinexHomeSource());
    }
    // Flushes first, so buffered writes are on disk before the file is read.
    std::string FileText()
    {
        wxConfigBase::Get()->Flush();
        return lumenade_test::ReadFile(m_path);
    }
    std::string m_path;
};

}  // namespace

// ---------------------------------------------------------------------------
// Geometry text
// ---------------------------------------------------------------------------

TEST(MainWindowGeometry, ParsesWellFormedTextsAndRejectsTheRest)
{
    // Holds the text, whether parsing must succeed, the maximized flag expected even on failure,
    // and the rectangle expected only on success.
    struct Case
    {
        const char* text;
        bool parses;
        bool maximized;
        WindowRect rect;
    };
    // The form is an optional M, then width x height, then a signed x and y. For example,
    // "M800x600+0-5" gives maximized, x 0, y -5, 800x600. "MAX", "M" and "Mx600+1+2" fail yet
    // report maximized, so the M is taken before the rest is rejected.
    const Case cases[] = {
        {"800x600+10+20", true, false, {10, 20, 800, 600}},
        {"800x600-10-20", true, false, {-10, -20, 800, 600}},
        {"M800x600+0-5", true, true, {0, -5, 800, 600}},
        {"1x1+2147483647-2147483648", true, false, {INT_MAX, INT_MIN, 1, 1}},
        {"MAX", false, true, {}},
        {"M", false, true, {}},
        {"", false, false, {}},
        {"800x600", false, false, {}},
        {"800x600+10", false, false, {}},
        {"800xabc+1+2", false, false, {}},
        // Digits only: no sign, blank or wrap-around in the sizes.
        {"-5x600+1+2", false, false, {}},
        {"+5x600+1+2", false, false, {}},
        {"800x-5+1+2", false, false, {}},
        {" 800x600+1+2", false, false, {}},
        {"800x600+1+2 ", false, false, {}},
        {"800x600++1+2", false, false, {}},
        {"800x600+1+", false, false, {}},
        {"Mx600+1+2", false, true, {}},
        // Values that do not fit a 32-bit number.
        {"2147483648x600+1+2", false, false, {}},
        {"99999999999999999999x600+1+2", false, false, {}},
        {"800x600+2147483648+0", false, false, {}},
        {"800x600+0-2147483649", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProgramSettings settings;
        settings.m_MainWindowGeometry = c.text;
        // The sentinels -1 to -4 show that a failed parse leaves the rectangle untouched.
        WindowRect rect{-1, -2, -3, -4};
        // Starts false. The failing cases that expect true show the flag is set even when the
        // parse then fails.
        bool maximized = false;
        EXPECT_EQ(settings.ParseMainWindowGeometry(rect, maximized), c.parses);
        EXPECT_EQ(maximized, c.maximized);
        const WindowRect expected = c.parses ? c.rect : WindowRect{-1, -2, -3, -4};
        EXPECT_EQ(rect.x, expected.x);
        EXPECT_EQ(rect.y, expected.y);
        EXPECT_EQ(rect.width, expected.width);
        EXPECT_EQ(rect.height, expected.height);
    }
}

TEST(MainWindowGeometry, FormattedTextParsesBackToTheSameRectangle)
{
    struct Case
    {
        WindowRect rect;
        bool maximized;
        const char* text;
    };
    // The third case puts every extreme through formatting and parsing: x = INT_MIN, y = INT_MAX,
    // width INT_MAX and a zero height.
    const Case cases[] = {
        {{-4, 20, 800, 600}, true, "M800x600-4+20"},
        {{0, 0, 600, 450}, false, "600x450+0+0"},
        {{INT_MIN, INT_MAX, INT_MAX, 0}, false, "2147483647x0-2147483648+2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProgramSettings settings;
        // Each rectangle here must be accepted. The formatted text is then parsed back field by
        // field.
        EXPECT_TRUE(settings.SetMainWindowGeometry(c.rect, c.maximized));
        EXPECT_EQ(settings.m_MainWindowGeometry, c.text);
        WindowRect back;
        bool maximized = false;
        ASSERT_TRUE(settings.ParseMainWindowGeometry(back, maximized));
        EXPECT_EQ(maximized, c.maximized);
        EXPECT_EQ(back.x, c.rect.x);
        EXPECT_EQ(back.y, c.rect.y);
        EXPECT_EQ(back.width, c.rect.width);
        EXPECT_EQ(back.height, c.rect.height);
    }
}

// ---------------------------------------------------------------------------
// Fixed directories
// ---------------------------------------------------------------------------

TEST(ProgramSettings, FixedFlagsKeepTheirDirectories)
{
    // While both flags are clear, the setters store their value and return true. Once
    // m_FixedOpenDirectory or m_BatchOutputDirSpecified is set, they return false and keep the
    // earlier value.
    ProgramSettings settings;
    EXPECT_TRUE(settings.SetOpenDirectory("/photos"));
    EXPECT_TRUE(settings.SetBatchOutputDir("/out"));
    settings.m_FixedOpenDirectory = true;
    settings.m_BatchOutputDirSpecified = true;
    EXPECT_FALSE(settings.SetOpenDirectory("/elsewhere"));
    EXPECT_FALSE(settings.SetBatchOutputDir("/elsewhere"));
    EXPECT_EQ(settings.m_OpenDirectory, "/photos");
    EXPECT_EQ(settings.m_BatchOutputDir, "/out");
}

// ---------------------------------------------------------------------------
// The store
// ---------------------------------------------------------------------------

TEST_F(SettingsStoreTest, WritesExactlyTheEightKeysInOrder)
{
    // The file history is written first at exit; the settings still come
    // first in the file, and only the eight keys are written.
    wxConfigBase* config = lumenade::EnsureSettingsStore();
    // A history entry goes into its group before the settings are written. SetPath back to the
    // root makes the settings land at top level.
    config->SetPath("/Recent File List");
    config->Write("file1", "/a.png");
    config->SetPath("/");

    ProgramSettings settings;
    settings.m_RetinexHome = "/opt/lumenade";
    settings.m_DebugExternalCommands = true;
    settings.m_BatchOutputDir = "/out dir";
    settings.m_BatchOutputDirSpecified = true;
    settings.m_ScratchDir = "/scratch";
    settings.m_AutoZoomMax = 250;
    settings.m_MainWindowGeometry = "M800x600-4+20";
    settings.m_ShowTIFFErrors = false;
    settings.m_OpenDirectory = "/not/stored";
    settings.m_ShowBatchProgress = true;
    ASSERT_TRUE(settings.Write());

    // Only the eight keys appear, in this order; m_OpenDirectory and m_ShowBatchProgress are left
    // out. The spaces in the group name are escaped with backslashes.
    const std::vector<std::string> expected = {
        "RETINEXHOME=/opt/lumenade",    "DebugExternalCommands=1",
        "BatchOutputDir=/out dir",      "BatchOutputDirSpecified=1",
        "SCRATCHDIR=/scratch",          "AutoZoomMax=250",
        "MainWindowGeometry=M800x600-4+20", "ShowTIFFErrors=0",
        "[Recent\\ File\\ List]",     "file1=/a.png",
    };
    EXPECT_EQ(Lines(FileText()), expected);
}

TEST_F(SettingsStoreTest, ReadTakesStoredKeysAndLeavesMissingOnesAlone)
{
    ASSERT_TRUE(lumenade_test::WriteFile(
        m_path, "DebugExternalCommands=1\nSCRATCHDIR=/scratch\nAutoZoomMax=300\nShowTIFFErrors=1\n"));
    // With no override file, the machine-wide RETINEXHOME is the program directory. Read uses it
    // because the file lacks the key.
    MachineRetinexHomeSource machine;
    machine.overrideFile.clear();
    machine.programDirectory = "/usr/lib/lumenade";
    ProgramSettings::SetMachineRetinexHomeSource(machine);

    ProgramSettings settings;
    // The file lacks BatchOutputDir, so this preset value must survive Read.
    settings.m_BatchOutputDir = "/kept";
    ASSERT_TRUE(settings.Read());
    EXPECT_EQ(settings.m_RetinexHome, "/usr/lib/lumenade");  // machine-wide value
    EXPECT_TRUE(settings.m_DebugExternalCommands);
    EXPECT_EQ(settings.m_BatchOutputDir, "/kept");
    EXPECT_FALSE(settings.m_BatchOutputDirSpecified);
    EXPECT_EQ(settings.m_ScratchDir, "/scratch");
    EXPECT_EQ(settings.m_AutoZoomMax, 300);
    EXPECT_EQ(settings.m_MainWindowGeometry, "");
    EXPECT_TRUE(settings.m_ShowTIFFErrors);

    // The user's own value wins over the machine-wide one.
    delete wxConfigBase::Set(nullptr);
    // The cached store was dropped above, so this Read loads the rewritten file.
    ASSERT_TRUE(lumenade_test::WriteFile(m_path, "RETINEXHOME=/home/me/retinex\n"));
    ProgramSettings again;
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.m_RetinexHome, "/home/me/retinex");
}

// Written keys read back unchanged, including an AutoZoomMax of 0. Without that, a default such as
// the 100 a fresh object writes could take its place. The fields set only for the run come back at
// their defaults.
TEST_F(SettingsStoreTest, WrittenSettingsReadBackAndRunOnlyFieldsDoNot)
{
    ProgramSettings written;
    written.m_RetinexHome = "/r";
    written.m_AutoZoomMax = 0;
    written.m_ShowTIFFErrors = true;
    written.m_FixedOpenDirectory = true;
    written.m_OpenDirectory = "/photos";
    written.m_ShowBatchProgress = true;
    ASSERT_TRUE(written.Write());
    delete wxConfigBase::Set(nullptr);  // flushes the file

    ProgramSettings read;
    ASSERT_TRUE(read.Read());
    EXPECT_EQ(read.m_RetinexHome, "/r");
    EXPECT_EQ(read.m_AutoZoomMax, 0);
    EXPECT_TRUE(read.m_ShowTIFFErrors);
    EXPECT_FALSE(read.m_FixedOpenDirectory);
    EXPECT_EQ(read.m_OpenDirectory, "");
    EXPECT_FALSE(read.m_ShowBatchProgress);
}

TEST_F(SettingsStoreTest, StoreLivesInTheXdgConfigFolder)
{
    // The path is built from the test environment's private root plus the XDG config folder.
    const std::string expected = lumenade_test::PrivateRoot() + "/home/.config/Lumenade/Lumenade.conf";
    EXPECT_EQ(m_path, expected);
    ProgramSettings settings;
    ASSERT_TRUE(settings.Write());
    delete wxConfigBase::Set(nullptr);
    // A default object writes AutoZoomMax=100.
    EXPECT_NE(lumenade_test::ReadFile(expected).find("AutoZoomMax=100"), std::string::npos);
}

TEST_F(SettingsStoreTest, StoredTextsComeBackAsWrittenWithoutVariableExpansion)
{
    // File names and folders are stored as they are: a '$' or '%' in a name
    // is part of the name, never a variable to expand on reading.
    const wxString names[] = {"/photos/v$HOME.jpg", "/photos/a$(x)b.png", "/photos/100%.tif",
                              "/photos/${NO_AT_BRIDGE}.jpg"};
    // The history group is written directly, then the settings. Both must read back byte for byte.
    wxConfigBase* config = lumenade::EnsureSettingsStore();
    config->SetPath("/Recent File List");
    for (size_t i = 0; i < WXSIZEOF(names); ++i)
        config->Write(wxString::Format("file%zu", i + 1), names[i]);
    config->SetPath("/");
    ProgramSettings written;
    written.m_ScratchDir = "/tmp/$HOME/scratch";
    written.m_BatchOutputDir = "/out/$(x)";
    ASSERT_TRUE(written.Write());
    delete wxConfigBase::Set(nullptr);  // flushes the file

    ProgramSettings read;
    ASSERT_TRUE(read.Read());
    EXPECT_EQ(read.m_ScratchDir, "/tmp/$HOME/scratch");
    EXPECT_EQ(read.m_BatchOutputDir, "/out/$(x)");
    // After the global store was deleted, this reopens it from the file to read the history back.
    config = lumenade::EnsureSettingsStore();
    config->SetPath("/Recent File List");
    for (size_t i = 0; i < WXSIZEOF(names); ++i)
        EXPECT_EQ(config->Read(wxString::Format("file%zu", i + 1)), names[i]);
    config->SetPath("/");
}

// ---------------------------------------------------------------------------
// Machine-wide RETINEXHOME
// ---------------------------------------------------------------------------

TEST(MachineRetinexHome, OverrideFileCountsOnlyWhenNobodyElseCanWriteIt)
{
    // The override file's first line is the value only when the file belongs to the given owner
    // and neither group nor others can write it. Otherwise the program directory is used. For
    // example, 0644 owned by the current user gives "/opt/trusted tools", first line only with its
    // space kept, while 0664 falls back.
    const std::string dir = lumenade_test::MakeTempDir("machine");
    const std::string file = dir + "/RETINEXHOME";
    const unsigned me = ::getuid();
    struct Case
    {
        const char* what;
        mode_t mode;
        // The owner id the file must have. Using me + 1 fails the ownership check without changing
        // the file's real owner.
        unsigned trustedOwner;
        bool trusted;
    };
    const Case cases[] = {
        {"owner-only writable", 0644, me, true},
        {"read-only", 0444, me, true},
        {"group writable", 0664, me, false},
        {"world writable", 0646, me, false},
        {"owned by someone else", 0644, me + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lumenade_test::WriteFile(file, "/opt/trusted tools\nsecond line\n"));
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        MachineRetinexHomeSource source;
        source.overrideFile = file;
        source.programDirectory = "/usr/lib/lumenade";
        source.trustedOwner = c.trustedOwner;
        ProgramSettings::SetMachineRetinexHomeSource(source);
        EXPECT_EQ(ProgramSettings::MachineRetinexHome(),
                  c.trusted ? "/opt/trusted tools" : "/usr/lib/lumenade");
    }

    // A folder or a missing file: the program's folder.
    MachineRetinexHomeSource source;
    // A folder given as the override file falls back to the program directory, and so does a
    // missing file.
    source.overrideFile = dir;
    source.programDirectory = "/usr/lib/lumenade";
    source.trustedOwner = me;
    ProgramSettings::SetMachineRetinexHomeSource(source);
    EXPECT_EQ(ProgramSettings::MachineRetinexHome(), "/usr/lib/lumenade");
    source.overrideFile = dir + "/missing";
    ProgramSettings::SetMachineRetinexHomeSource(source);
    EXPECT_EQ(ProgramSettings::MachineRetinexHome(), "/usr/lib/lumenade");
    // Restores the default source so later tests are unaffected.
    ProgramSettings::SetMachineRetinexHomeSource(MachineRetinexHomeSource());
}
