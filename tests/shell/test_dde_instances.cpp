// Two starts of the real program: the test process is the running instance
// (the application's real start-up), and the lumenade program of the build
// tree is started again beside it.
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/main_window_frame.h"
#include "platform/private_run_dir.h"

#include "support/app_fixture.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/process.h>
#include <wx/utils.h>

using lumenade_test::PumpUntil;

namespace {

// A started program and how it ended.
class StartedProgram : public wxProcess
{
public:
    // The toolkit calls this when the child ends; status is its exit code, and ended is what
    // WaitForEnd and TearDown poll.
    void OnTerminate(int pid, int status) override
    {
        (void)pid;
        exitCode = status;
        ended = true;
    }
    bool ended = false;
    int exitCode = -1;
};

class SecondStartTest : public lumenade_test::AppFixture
{
protected:
    // A child still running is killed, and its end is awaited through the event loop before the
    // application fixture is torn down.
    void TearDown() override
    {
        if (m_program && !m_program->ended && m_pid > 0) {
            wxProcess::Kill(m_pid, wxSIGKILL);
            PumpUntil([this] { return m_program->ended; });
        }
        lumenade_test::AppFixture::TearDown();
        if (m_program && m_program->ended)
            delete m_program;  // else the toolkit deletes it when it ends
        m_program = nullptr;
    }

    // Starts "lumenade args..." in the folder cwd with extra environment.
    void StartSecond(const std::vector<std::string>& args, const std::string& cwd)
    {
        StartSecond(args, cwd, wxEnvVariableHashMap());
    }
    // The child's argv is the program path, then args in order, then the null entry that the array
    // form of wxExecute needs.
    void StartSecond(const std::vector<std::string>& args, const std::string& cwd,
                     const wxEnvVariableHashMap& extra)
    {
        std::vector<wxString> words{wxString::FromUTF8(ProgramPath())};
        for (const std::string& a : args)
            words.push_back(wxString::FromUTF8(a));
        std::vector<const wchar_t*> argv;
        for (const wxString& w : words)
            argv.push_back(w.wc_str());
        argv.push_back(nullptr);
        wxExecuteEnv env;
        env.cwd = wxString::FromUTF8(cwd);
        // The child gets the whole current environment; entries in extra replace those of the same
        // name.
        wxGetEnvMap(&env.env);
        for (const auto& kv : extra)
            env.env[kv.first] = kv.second;
        m_program = new StartedProgram;
        // Asynchronous: the pid is returned at once, and m_program gets OnTerminate when the child
        // ends.
        m_pid = wxExecute(argv.data(), wxEXEC_ASYNC, m_program, &env);
        ASSERT_GT(m_pid, 0);
    }

    bool WaitForEnd() { return PumpUntil([this] { return m_program->ended; }, lumenade_test::kProgramDeadline); }

    // Filenames of the open documents in the document manager's order, which is how the tests
    // check hand-off order.
    std::vector<wxString> OpenFiles() const
    {
        std::vector<wxString> names;
        for (wxDocument* doc : DocManager()->GetDocumentsVector())
            names.push_back(doc->GetFilename());
        return names;
    }

    // Fills the whole width-by-8 image with one colour and writes it as a PNG; returns the full
    // path that a hand-off is expected to open.
    static std::string WritePng(const std::string& dir, const std::string& name, int width)
    {
        wxImage image(width, 8);
        image.SetRGB(wxRect(0, 0, width, 8), 40, 90, 200);
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
        return path;
    }

    StartedProgram* m_program = nullptr;
    long m_pid = 0;
};

// lstat checks the service path itself, so a link to a socket elsewhere would not pass as the
// socket.
TEST_F(SecondStartTest, RunningInstanceServesOnAPrivateSocketOnly)
{
    const wxString runDir = lumenade::PrivateRunDirectory();
    ASSERT_FALSE(runDir.empty());
    EXPECT_TRUE(lumenade::IsPrivateDirectory(runDir));
    struct stat st;
    ASSERT_EQ(::lstat((runDir + "/Lumenade").fn_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

// The second start runs in dir, so its relative names must arrive as full paths under dir, spaces
// kept and order unchanged.
TEST_F(SecondStartTest, FilesOfASecondStartOpenInTheRunningInstanceInOrder)
{
    const std::string dir = lumenade_test::MakeTempDir("photos");
    const std::string a = WritePng(dir, "a.png", 11);
    const std::string b = WritePng(dir, "b b.png", 12);
    const std::string c = WritePng(dir, "c.png", 13);
    ASSERT_TRUE(OpenFiles().empty());

    // Relative names: the running instance has another current folder.
    StartSecond({"a.png", "b b.png", "c.png"}, dir);
    ASSERT_TRUE(WaitForEnd());
    // The second start ends with 0 after handing off, before the running instance has necessarily
    // opened anything.
    EXPECT_EQ(m_program->exitCode, 0);
    ASSERT_TRUE(PumpUntil([this] { return OpenFiles().size() == 3; }));
    const std::vector<wxString> expected = {wxString::FromUTF8(a), wxString::FromUTF8(b),
                                            wxString::FromUTF8(c)};
    EXPECT_EQ(OpenFiles(), expected);
}

TEST_F(SecondStartTest, SecondStartWithoutFilesBringsBackAClosedMainWindow)
{
    // Another window keeps the program running without its main window.
    auto* other = new wxFrame(nullptr, wxID_ANY, "other window");
    other->Show();
    // The extra frame keeps the program alive, and Frame() becomes null once the main window is
    // gone.
    Frame()->Close(true);
    ASSERT_TRUE(PumpUntil([this] { return Frame() == nullptr; }));

    // No file arguments, so the hand-off can only be the request to show the main window.
    StartSecond({}, lumenade_test::PrivateRoot());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(m_program->exitCode, 0);
    ASSERT_TRUE(PumpUntil([this] { return Frame() && Frame()->IsShown(); }));
    EXPECT_TRUE(OpenFiles().empty());
    other->Destroy();
}

TEST_F(SecondStartTest, RunFolderWithWrongPermissionsMakesTheSecondStartAFullInstance)
{
    const wxString runDir = lumenade::PrivateRunDirectory();
    ASSERT_FALSE(runDir.empty());
    // With group and others allowed in, the run folder is no longer private, so the second start
    // must not hand off.
    ASSERT_EQ(::chmod(runDir.fn_str(), 0755), 0);

    // A full start writes the memory-information file into the Retinex
    // working folder; a hand-off never gets that far.
    const std::string home = lumenade_test::MakeTempDir("retinexhome");
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(home + "/maskdir")));
    const std::string photos = lumenade_test::MakeTempDir("photos");
    WritePng(photos, "x.png", 9);
    wxEnvVariableHashMap extra;
    extra["RETINEXHOME"] = wxString::FromUTF8(home);
    StartSecond({"x.png"}, photos, extra);
    // This file appears only when the second start runs in full, using the RETINEXHOME folder
    // given to it.
    EXPECT_TRUE(PumpUntil([&] { return wxFileName::FileExists(wxString::FromUTF8(home + "/maskdir/MeMiNfO")); },
                          lumenade_test::kProgramDeadline));
    // Still running: it became a full instance instead of ending after a hand-off, and the running
    // instance opened nothing.
    EXPECT_FALSE(m_program->ended);
    EXPECT_TRUE(OpenFiles().empty());
    ::chmod(runDir.fn_str(), 0700);
}

}  // namespace
