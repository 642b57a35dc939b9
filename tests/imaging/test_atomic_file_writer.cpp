// The one atomic writer of the application and the tools: what it replaces
// when the path is a symbolic link, the permissions of the file it leaves
// and of the temporary file while it writes, and what it refuses to replace.
#include "imaging/atomic_file_writer.h"

#include "imaging/tool_error.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using lumenade_test::MakeTempDir;
using lumenade_test::ReadFile;
using lumenade_test::WriteFile;

// Names are sorted so that comparisons do not depend on readdir order. A directory that cannot be
// opened gives an empty list.
std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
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
    // Only permission bits, including setuid, setgid and sticky, are kept. A path that cannot be
    // stat'ed reports 0.
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void Write(lmtool::AtomicFileWriter& writer, const std::string& text)
{
    // An ASSERT inside a void helper ends only the helper, not the calling test.
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), writer.Stream()), text.size());
}

// Sets the umask for one test.
class UmaskFor
{
public:
    // umask returns the previous mask, and the destructor restores it.
    explicit UmaskFor(mode_t mask) : m_old(umask(mask)) {}
    ~UmaskFor() { umask(m_old); }

private:
    mode_t m_old;
};

}  // namespace

TEST(AtomicFileWriter, TheTemporaryFileIsPrivateAndTheTargetGetsItsOwnMode)
{
    // With mask 022, a newly created file expected at 0644 means mode 0666 with the group and
    // other write bits removed.
    const UmaskFor mask(022);
    struct Case { const char* what; mode_t existing; mode_t expected; };
    const Case cases[] = {
        {"a replaced file keeps its mode", 0640, 0640},
        {"a readable file keeps its mode", 0664, 0664},
        {"a new file gets the umask's", 0, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = MakeTempDir("modes");
        const std::string path = dir + "/photo.bmp";
        if (c.existing) {
            ASSERT_TRUE(WriteFile(path, "old"));
            ASSERT_EQ(chmod(path.c_str(), c.existing), 0);
        }
        lmtool::AtomicFileWriter writer(path);
        Write(writer, "new contents");
        // The flush pushes the buffered text into the temporary file before its mode is checked.
        std::fflush(writer.Stream());
        // While it is written nobody else may read the new contents, whatever
        // mode the finished file gets.
        const std::vector<std::string> names = Entries(dir);
        // A replaced file shows up alongside the temporary one. A new target exists only as the
        // temporary file.
        ASSERT_EQ(names.size(), c.existing ? 2u : 1u);
        for (const std::string& name : names) {
            if (name != "photo.bmp") {
                EXPECT_EQ(ModeOf(dir + "/" + name), 0600u) << name;
            }
        }
        writer.Commit();
        EXPECT_EQ(ReadFile(path), "new contents");
        EXPECT_EQ(ModeOf(path), c.expected);
        // After Commit the temporary file is gone, renamed onto the target.
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"photo.bmp"});
    }
}

TEST(AtomicFileWriter, ASymbolicLinkIsFollowedAndStays)
{
    const std::string dir = MakeTempDir("links");
    const std::string other = MakeTempDir("elsewhere");
    ASSERT_TRUE(WriteFile(dir + "/real.jpg", "old"));
    ASSERT_TRUE(WriteFile(other + "/far.jpg", "old"));
    // near.jpg is a relative link and must be resolved against the link's own directory. far.jpg
    // points into another directory.
    ASSERT_EQ(symlink("real.jpg", (dir + "/near.jpg").c_str()), 0);
    ASSERT_EQ(symlink((other + "/far.jpg").c_str(), (dir + "/far.jpg").c_str()), 0);
    struct Case { const char* link; std::string target; };
    const Case cases[] = {{"near.jpg", dir + "/real.jpg"}, {"far.jpg", other + "/far.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string link = dir + "/" + c.link;
        lmtool::AtomicFileWriter writer(link);
        // Target reports the resolved file, not the link path.
        EXPECT_EQ(writer.Target(), c.target);
        Write(writer, c.link);
        writer.Commit();
        struct stat st;
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        // lstat shows the link itself remains a link. Only the file it names received the new
        // contents.
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(ReadFile(c.target), c.link);
    }
    // The temporary files were made beside the targets and are gone.
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"far.jpg", "near.jpg", "real.jpg"}));
    EXPECT_EQ(Entries(other), std::vector<std::string>{"far.jpg"});

    // A link that names nothing gives way to the file.
    ASSERT_EQ(symlink("nothing.jpg", (dir + "/dangling.jpg").c_str()), 0);
    // A dangling link has no file to follow, so it is replaced by a regular file at the link's
    // path.
    lmtool::AtomicFileWriter writer(dir + "/dangling.jpg");
    Write(writer, "new");
    writer.Commit();
    struct stat st;
    ASSERT_EQ(lstat((dir + "/dangling.jpg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(dir + "/dangling.jpg"), "new");
}

TEST(AtomicFileWriter, WhatIsNotARegularFileIsRefusedBeforeAnythingIsWritten)
{
    const std::string dir = MakeTempDir("refused");
    ASSERT_EQ(mkdir((dir + "/folder.png").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe.png").c_str(), 0600), 0);
    // A link to a directory is refused with the same reason as the directory itself.
    ASSERT_EQ(symlink("folder.png", (dir + "/link.png").c_str()), 0);
    struct Case { const char* name; const char* reason; };
    const Case cases[] = {
        {"folder.png", "Is a directory"},
        {"pipe.png", "not a regular file"},
        {"link.png", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            lmtool::AtomicFileWriter writer(dir + "/" + c.name);
            // Reaching this line means the constructor accepted the path.
            ADD_FAILURE() << "not refused";
        } catch (const lmtool::ToolError& e) {
            EXPECT_EQ(e.ExitCode(), lmtool::kExitFailure);
            EXPECT_EQ(std::string(e.what()),
                      "cannot write '" + dir + "/" + c.name + "': " + c.reason);
        }
    }
    // Listing the directory confirms that no temporary file was left behind by any refusal.
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"folder.png", "link.png", "pipe.png"}));
}

TEST(AtomicFileWriter, AWriterNeverCommittedLeavesTheOldFileAndNothingElse)
{
    const std::string dir = MakeTempDir("uncommitted");
    const std::string path = dir + "/photo.tif";
    ASSERT_TRUE(WriteFile(path, "old"));
    {
        lmtool::AtomicFileWriter writer(path);
        Write(writer, "half of it");
    }
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"photo.tif"});
}
