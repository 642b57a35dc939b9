// Replacing a file: the old contents survive every failure byte for byte,
// no temporary file is left behind, and a replaced file keeps its permissions.
#include "docview/atomic_file_save.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A save of 8 MB in a process of its own, which says on "report" when it
// comes to byte "pauseAt" of its contents and then waits for a byte on
// "resume" (a negative pauseAt: it never pauses). Exits 0 when the save
// succeeded.
constexpr size_t kSaveBytes = size_t(8) << 20;
constexpr size_t kChunk = 64 << 10;

pid_t StartSave(const std::string& path, long pauseAt, int report, int resume)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const std::string chunk(kChunk, 's');
    const bool ok = AtomicFileSave::Write(path, [&](wxOutputStream& s) {
        for (size_t done = 0; done <= kSaveBytes; done += kChunk) {
            if (pauseAt >= 0 && done == size_t(pauseAt)) {
                char c = 'p';
                if (write(report, &c, 1) != 1 || read(resume, &c, 1) != 1)
                    _exit(3);
            }
            if (done < kSaveBytes)
                s.Write(chunk.data(), chunk.size());
        }
        return s.IsOk();
    });
    _exit(ok ? 0 : 1);
}

// The save temporaries in the folder.
std::vector<std::string> SaveTemporaries(const std::string& dir)
{
    std::vector<std::string> temps;
    for (const std::string& name : Entries(dir))
        if (name.find(".lmsave-") != std::string::npos || name.rfind(".lmtool-", 0) == 0)
            temps.push_back(name);
    return temps;
}

TEST(AtomicFileSave, SavesKilledAtAnyPointLeaveNothingOnceTheNextSaveRan)
{
    // Killed while paused at a point of the save, or from outside once the
    // temporary file holds so many bytes, wherever the save then is (its
    // rename included). The next save, made as soon as the kill is through,
    // finds the leftovers fresh, of this very second.
    struct Case
    {
        const char* what;
        long pauseAt;       // byte of the contents the save pauses at; -1: never
        size_t killAtSize;  // without a pause: killed once the file holds this much
    };
    const Case cases[] = {
        {"before any byte", 0, 0},
        {"after the first bytes reached the file", long(4 * kChunk), 0},
        {"halfway", long(kSaveBytes / 2), 0},
        {"with every byte written, before the rename", long(kSaveBytes), 0},
        {"from outside, at 1 MB", -1, size_t(1) << 20},
        {"from outside, near the end", -1, kSaveBytes - kChunk},
    };
    const std::string dir = MakeTempDir("killed");
    const std::string path = dir + "/photo.png";
    const std::string original = "the original picture";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFile(path, original));
        int report[2], resume[2];
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(resume), 0);
        const pid_t save = StartSave(path, c.pauseAt, report[1], resume[0]);
        ASSERT_GT(save, 0);
        if (c.pauseAt >= 0) {
            char p;
            ASSERT_EQ(read(report[0], &p, 1), 1);
        } else {
            ASSERT_TRUE(lumenade_test::WaitUntil([&] {
                struct stat st;
                for (const std::string& name : SaveTemporaries(dir))
                    if (stat((dir + "/" + name).c_str(), &st) == 0 && size_t(st.st_size) >= c.killAtSize)
                        return true;
                return ReadFile(path) != original;  // it got as far as the rename
            }));
        }
        ASSERT_EQ(kill(save, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(save, &status, 0), save);
        for (int fd : {report[0], report[1], resume[0], resume[1]})
            close(fd);
        if (c.pauseAt >= 0) {
            EXPECT_EQ(ReadFile(path), original);
            EXPECT_EQ(SaveTemporaries(dir).size(), 1u);  // what the kill left
        } else {
            const std::string now = ReadFile(path);
            EXPECT_TRUE(now == original || now == std::string(kSaveBytes, 's'));
        }

        wxString error;
        ASSERT_TRUE(AtomicFileSave::Write(dir + "/other.png", WriteText("next"), &error)) << error;
        EXPECT_EQ(Entries(dir), (std::vector<std::string>{"other.png", "photo.png"}));
    }
}

TEST(AtomicFileSave, SaveGoingOnInAnotherProcessKeepsItsFile)
{
    const std::string dir = MakeTempDir("busy");
    int report[2], resume[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(resume), 0);
    const pid_t save = StartSave(dir + "/photo.png", long(kSaveBytes / 2), report[1], resume[0]);
    ASSERT_GT(save, 0);
    char p;
    ASSERT_EQ(read(report[0], &p, 1), 1);
    ASSERT_EQ(SaveTemporaries(dir).size(), 1u);

    // Saves here, into the same folder, while that one waits halfway.
    for (const char* name : {"a.png", "b.png"}) {
        ASSERT_TRUE(AtomicFileSave::Write(dir + "/" + name, WriteText(name)));
        EXPECT_EQ(SaveTemporaries(dir).size(), 1u);
    }
    ASSERT_EQ(write(resume[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(save, &status, 0), save);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(dir + "/photo.png").size(), kSaveBytes);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.png", "b.png", "photo.png"}));
    for (int fd : {report[0], report[1], resume[0], resume[1]})
        close(fd);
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
