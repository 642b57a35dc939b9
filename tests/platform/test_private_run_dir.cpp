// The private run folder: only a real 0700 folder of this user is used.
#include "platform/private_run_dir.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using lumenade::IsPrivateDirectory;
using lumenade::PrivateRunDirectory;

namespace {

// Makes a fresh temporary folder and sets its exact mode. A failed chmod is recorded as a test
// failure, but the folder is still returned.
std::string Folder(const std::string& stem, mode_t mode)
{
    const std::string dir = lumenade_test::MakeTempDir(stem);
    EXPECT_EQ(::chmod(dir.c_str(), mode), 0);
    return dir;
}

// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    // Records whether the variable was set, and its value if so. The destructor then sets it back
    // or unsets it. m_name is kept as a pointer, so the name must outlive the guard.
    explicit EnvGuard(const char* name) : m_name(name)
    {
        const char* v = std::getenv(name);
        m_had = v != nullptr;
        if (v)
            m_value = v;
    }
    ~EnvGuard()
    {
        if (m_had)
            ::setenv(m_name, m_value.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_value;
};

// Only the 0700 folder passes. Extra group or other bits, a sticky bit (01700), a link to the good
// folder and a plain file with mode 0700 are all refused.
TEST(PrivateRunDir, OnlyARealFolderOfThisUserWithMode0700IsPrivate)
{
    const std::string good = Folder("good", 0700);
    const std::string open = Folder("open", 0755);
    const std::string group = Folder("group", 0770);
    const std::string sticky = Folder("sticky", 01700);
    const std::string link = lumenade_test::PrivateRoot() + "/link-to-good";
    ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
    const std::string file = good + "/plain";
    ASSERT_TRUE(lumenade_test::WriteFile(file, "x"));
    ::chmod(file.c_str(), 0700);

    struct Case { const std::string& path; bool isPrivate; };
    const Case cases[] = {
        {good, true}, {open, false}, {group, false}, {sticky, false},
        {link, false}, {file, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsPrivateDirectory(wxString::FromUTF8(c.path)), c.isPrivate);
    }
    // A missing path and an empty name are both refused.
    EXPECT_FALSE(IsPrivateDirectory(wxString::FromUTF8(good + "/missing")));
    EXPECT_FALSE(IsPrivateDirectory(wxString()));
}

TEST(PrivateRunDir, FolderOfAnotherUserIsNotPrivate)
{
    // Giving a folder to uid 65534 needs root, so other users skip this test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder away";
    const std::string theirs = Folder("theirs", 0700);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(IsPrivateDirectory(wxString::FromUTF8(theirs)));
}

// XDG_RUNTIME_DIR plus "/lumenade" is created with mode 0700. A second call finds the same folder.
// Without that variable, HOME plus "/.lumenade-run" is used.
TEST(PrivateRunDir, MadeUnderTheRuntimeFolderElseUnderHome)
{
    EnvGuard runtime("XDG_RUNTIME_DIR");
    EnvGuard home("HOME");
    const std::string base = Folder("runtime", 0700);
    ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    EXPECT_EQ(PrivateRunDirectory(), wxString::FromUTF8(base + "/lumenade"));
    struct stat st;
    ASSERT_EQ(::lstat((base + "/lumenade").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // Found again, not made again.
    EXPECT_EQ(PrivateRunDirectory(), wxString::FromUTF8(base + "/lumenade"));

    const std::string homeDir = Folder("home", 0755);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("HOME", homeDir.c_str(), 1);
    EXPECT_EQ(PrivateRunDirectory(), wxString::FromUTF8(homeDir + "/.lumenade-run"));

    ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    // A relative XDG_RUNTIME_DIR is ignored, and the home fallback is used as if the variable were
    // unset.
    EXPECT_EQ(PrivateRunDirectory(), wxString::FromUTF8(homeDir + "/.lumenade-run"));
}

TEST(PrivateRunDir, FolderWithWrongPermissionsIsNotUsed)
{
    EnvGuard runtime("XDG_RUNTIME_DIR");
    const std::string base = Folder("loose", 0700);
    ASSERT_EQ(::mkdir((base + "/lumenade").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((base + "/lumenade").c_str(), 0777), 0);
    ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    // An existing "lumenade" folder with mode 0777 gives an empty result, and no other folder is
    // used instead.
    EXPECT_TRUE(PrivateRunDirectory().empty());

    // A link planted where the folder should be is not followed.
    const std::string other = Folder("planted", 0700);
    const std::string base2 = Folder("linked", 0700);
    // A link sits where the folder would be. The result is empty even though the link's target is
    // a private 0700 folder.
    ASSERT_EQ(::symlink(other.c_str(), (base2 + "/lumenade").c_str()), 0);
    ::setenv("XDG_RUNTIME_DIR", base2.c_str(), 1);
    EXPECT_TRUE(PrivateRunDirectory().empty());
}

}  // namespace
