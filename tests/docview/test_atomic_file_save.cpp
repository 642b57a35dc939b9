// Replacing a file: the old contents survive every failure byte for byte,
// no temporary file is left behind, and a replaced file keeps its permissions.
#include "docview/atomic_file_save.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/stream.h>

namespace {

using lumenade_test::MakeTempDir;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;

AtomicFileSave::Writer WriteText(const std::string& text)
{
    return [text](wxOutputStream& s) {
        s.Write(text.data(), text.size());
        return s.IsOk();
    };
}

std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(AtomicFileSave, ReplacesContentsAndKeepsPermissions)
{
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/photo.png";
    ASSERT_TRUE(WriteFile(path, "old contents that are longer"));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    wxString error;
    ASSERT_TRUE(AtomicFileSave::Write(path, WriteText("new"), &error)) << error;
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"photo.png"});
}

TEST(AtomicFileSave, ASaveClearsWhatKilledSavesLeftInTheFolder)
{
    // A save that was killed midway left its half-written file; the next save
    // into that folder removes it (only leftovers older than this run go).
    const std::string dir = MakeTempDir();
    const std::string leftover = dir + "/.photo.jpg.lmsave-Zx81Ab";
    ASSERT_TRUE(WriteFile(leftover, std::string(4096, 'x')));
    const struct timespec old[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, leftover.c_str(), old, 0), 0);

    wxString error;
    ASSERT_TRUE(AtomicFileSave::Write(dir + "/other.png", WriteText("new"), &error)) << error;
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"other.png"});
}

TEST(AtomicFileSave, NewFileGetsUmaskPermissions)
{
    const std::string path = MakeTempDir() + "/new file %s.tif";
    const mode_t old = umask(022);
    const bool ok = AtomicFileSave::Write(path, WriteText("x"));
    umask(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ModeOf(path), 0644u);  // not the 0600 of a private temporary file
}

TEST(AtomicFileSave, SymbolicLinkKeepsPointingAtTheReplacedFile)
{
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(WriteFile(dir + "/real.jpg", "old"));
    ASSERT_EQ(symlink("real.jpg", (dir + "/link.jpg").c_str()), 0);
    ASSERT_TRUE(AtomicFileSave::Write(dir + "/link.jpg", WriteText("new")));
    struct stat st;
    ASSERT_EQ(lstat((dir + "/link.jpg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir + "/real.jpg"), "new");
}

// Failures injected into the writer, and real ones of the file system.
TEST(AtomicFileSave, FailedWriteLeavesOriginalIntact)
{
    struct Case
    {
        const char* what;
        AtomicFileSave::Writer writer;
    };
    const Case cases[] = {
        {"writer reports failure after partial output",
         [](wxOutputStream& s) {
             s.Write("partial", 7);
             return false;
         }},
        {"writer reports failure before any output", [](wxOutputStream&) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = MakeTempDir();
        const std::string path = dir + "/photo.bmp";
        const std::string original("BM\0\x01\x02 original bytes", 20);
        ASSERT_TRUE(WriteFile(path, original));
        wxString error;
        EXPECT_FALSE(AtomicFileSave::Write(path, c.writer, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadFile(path), original);
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"photo.bmp"});
    }
}

TEST(AtomicFileSave, DirectoryInTheWayIsRefused)
{
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/photo.png";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(path + "/inside", "keep"));
    wxString error;
    EXPECT_FALSE(AtomicFileSave::Write(path, WriteText("new"), &error));
    EXPECT_TRUE(error.Contains("photo.png")) << error;
    EXPECT_EQ(ReadFile(path + "/inside"), "keep");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"photo.png"});
}

TEST(AtomicFileSave, MissingFolderIsReported)
{
    wxString error;
    EXPECT_FALSE(AtomicFileSave::Write(MakeTempDir() + "/no/such/photo.png", WriteText("x"), &error));
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFileSave, ReadOnlyFolderLeavesOriginalIntact)
{
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/photo.png";
    ASSERT_TRUE(WriteFile(path, "original"));
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    if (access(dir.c_str(), W_OK) == 0) {
        chmod(dir.c_str(), 0755);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    wxString error;
    const bool ok = AtomicFileSave::Write(path, WriteText("new"), &error);
    chmod(dir.c_str(), 0755);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(path), "original");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"photo.png"});
}

}  // namespace
