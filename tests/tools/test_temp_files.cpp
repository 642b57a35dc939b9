// Exchange files: where they are made, that each is new, empty and private,
// and that those of killed runs are cleaned up.
#include "tools/temp_files.h"

#include "platform/stale_temp_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "support/test_env.h"

using namespace lumenade;

namespace {

wxString FolderOf(const wxString& path)
{
    return wxFileName(path).GetPath();
}

// Makes a folder path absolute and resolves dots, so that the same folder compares equal whether
// or not it was given with a trailing slash.
wxString Normal(const wxString& folder)
{
    wxFileName f = wxFileName::DirName(folder);
    f.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS);
    return f.GetPath();
}

TEST(TempFiles, ScratchFolderIsUsedOnlyWhenSetAndExisting)
{
    const wxString tmp = Normal(getenv("TMPDIR"));
    const std::string scratch = lumenade_test::MakeTempDir("scratch");
    const std::string notADir = scratch + "/plain-file";
    ASSERT_TRUE(lumenade_test::WriteFile(notADir, "x"));
    // An empty setting, a missing folder or a plain file all fall back to TMPDIR. An existing
    // folder is used, with or without a trailing slash.
    const struct { std::string setting; wxString expected; } cases[] = {
        {"", tmp},
        {scratch + "/missing", tmp},
        {notADir, tmp},
        {scratch, Normal(scratch)},
        {scratch + "/", Normal(scratch)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        for (const char* prefix : {"LMS", "LMD"}) {
            wxString name;
            ASSERT_TRUE(MakeTempFileName(prefix, wxString::FromUTF8(c.setting), name));
            EXPECT_EQ(Normal(FolderOf(name)), c.expected);
            EXPECT_TRUE(wxFileName(name).GetFullName().StartsWith(prefix));
            wxRemoveFile(name);
        }
    }
}

// The progress file ignores any scratch folder and always starts with "LMP".
TEST(TempFiles, ProgressFileIsAlwaysInTheSystemTemporaryFolder)
{
    wxString name;
    ASSERT_TRUE(MakeProgressFileName(name));
    EXPECT_EQ(Normal(FolderOf(name)), Normal(getenv("TMPDIR")));
    EXPECT_TRUE(wxFileName(name).GetFullName().StartsWith("LMP"));
    wxRemoveFile(name);
}

// Two calls in the same folder give different names, each an existing regular file of size 0 with
// mode 0600.
TEST(TempFiles, EachFileIsNewEmptyAndPrivate)
{
    const std::string folder = lumenade_test::MakeTempDir("x");
    wxString a, b;
    ASSERT_TRUE(MakeTempFileIn(folder, "LMS", a));
    ASSERT_TRUE(MakeTempFileIn(folder, "LMS", b));
    EXPECT_NE(a, b);
    struct stat st {};
    ASSERT_EQ(stat(a.utf8_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// wxLogNull silences the failure messages. On failure, the output name keeps its earlier value.
TEST(TempFiles, AFolderThatCannotHoldFilesFailsAndLeavesTheNameAlone)
{
    wxLogNull quiet;
    wxString name = "unchanged";
    EXPECT_FALSE(MakeTempFileIn("/nonexistent-folder/deeper", "LMS", name));
    EXPECT_FALSE(MakeTempFileIn("", "LMS", name));
    EXPECT_EQ(name, "unchanged");
}

// The names exchange files get are those the clean-up knows: what a run
// killed before this one started left in the scratch folder and in the
// temporary folder goes, and the files of a run going on now stay.
TEST(TempFiles, ExchangeFilesOfKilledRunsGoFromBothFolders)
{
    const std::string scratch = lumenade_test::MakeTempDir("scratch");
    const wxString scratchDir = wxString::FromUTF8(scratch);
    wxString image, result, progress, current;
    ASSERT_TRUE(MakeTempFileName("LMS", scratchDir, image));
    ASSERT_TRUE(MakeTempFileName("LMD", scratchDir, result));
    ASSERT_TRUE(MakeProgressFileName(progress));
    // Each of the three files must carry a name the clean-up recognizes before MakeOld is applied
    // to it.
    for (const wxString& killed : {image, result, progress}) {
        EXPECT_TRUE(IsExchangeTempName(wxFileName(killed).GetFullName().utf8_string())) << killed;
        ASSERT_TRUE(lumenade_test::MakeOld(killed.utf8_string()));
    }
    // Made after the others and not passed to MakeOld, so the clean-up must keep it.
    ASSERT_TRUE(MakeTempFileName("LMS", scratchDir, current));

    RemoveLeftoverExchangeFiles(scratchDir);
    EXPECT_FALSE(wxFileExists(image));
    EXPECT_FALSE(wxFileExists(result));
    EXPECT_FALSE(wxFileExists(progress));
    EXPECT_TRUE(wxFileExists(current));
    wxRemoveFile(current);
}

}  // namespace
