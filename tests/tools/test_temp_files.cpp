// Exchange files: where they are made, and that each is new, empty and private.
#include "tools/temp_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "support/test_env.h"

using namespace lumenade;

namespace {

wxString FolderOf(const wxString& path)
{
    return wxFileName(path).GetPath();
}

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

TEST(TempFiles, ProgressFileIsAlwaysInTheSystemTemporaryFolder)
{
    wxString name;
    ASSERT_TRUE(MakeProgressFileName(name));
    EXPECT_EQ(Normal(FolderOf(name)), Normal(getenv("TMPDIR")));
    EXPECT_TRUE(wxFileName(name).GetFullName().StartsWith("LMP"));
    wxRemoveFile(name);
}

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

TEST(TempFiles, AFolderThatCannotHoldFilesFailsAndLeavesTheNameAlone)
{
    wxLogNull quiet;
    wxString name = "unchanged";
    EXPECT_FALSE(MakeTempFileIn("/nonexistent-folder/deeper", "LMS", name));
    EXPECT_FALSE(MakeTempFileIn("", "LMS", name));
    EXPECT_EQ(name, "unchanged");
}

}  // namespace
