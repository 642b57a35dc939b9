// A real image tool run through the real spawner, the way the application
// starts one: the command line from the builder, the progress dialog, the
// exchange files. Skipped while the tool programs are not built.
#include "platform/command_quote.h"
#include "tools/command_line.h"
#include "tools/command_progress_dialog.h"
#include "tools/tool_environment.h"
#include "tools/tool_fixture.h"

#include "support/gui_test.h"
#include "support/test_env.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/filefn.h>
#include <wx/utils.h>

namespace {

bool Executable(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

class RealToolRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Bin = lumenade_test::BinDir() + "/";
        if (!Executable(m_Bin + "lmspawn.exe") || !Executable(m_Bin + "negative.exe"))
            GTEST_SKIP() << "the spawner and tool programs are not built";
        ToolEnvironment env;
        const wxString bin = wxString::FromUTF8(m_Bin);
        const wxString work = lumenade_test::MakeTempDir("maskdir") + "/";
        env.toolDirectory = [bin] { return bin; };
        env.workingDirectory = [work] { return work; };
        env.debugExternalCommands = [this] { return m_Debug; };
        SetToolEnvironment(env);
        m_Dir = lumenade_test::MakeTempDir("exchange \"files\"");
        lumenade_test::ClearLog();
    }
    void TearDown() override { SetToolEnvironment(ToolEnvironment()); }

    /// A noisy BMP of the given size in the exchange folder; returns its path.
    wxString WriteNoise(const wxString& name, int width, int height)
    {
        wxImage image(width, height);
        unsigned char* p = image.GetData();
        for (size_t i = 0; i < size_t(width) * height * 3; ++i)
            p[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
        const wxString path = wxString::FromUTF8(m_Dir) + "/" + name;
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_BMP));
        return path;
    }

    /// Starts a shown dialog running the despeckle tool from `in` to `out`.
    CommandProgressDialog* StartDespeckle(const wxString& in, const wxString& out, int* result)
    {
        const wxString progress = wxString::FromUTF8(m_Dir) + "/LMP0002";
        EXPECT_TRUE(lumenade_test::WriteFile(progress.utf8_string(), ""));
        NoParamsCommandLine line(TOOL_FORMAT_BMP, TOOL_DESPECKLE);
        auto* dlg = new CommandProgressDialog(nullptr, line.Build(in, out, false, progress),
                                              result, progress);
        dlg->Show(true);
        return dlg;
    }

    std::string m_Bin;
    std::string m_Dir;
    bool m_Debug = false;
};

}  // namespace

TEST_F(RealToolRun, NegativeOfAnImageWithAHostileName)
{
    wxImage image(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.SetRGB(x, y, x * 10, y * 20, 200);
    const wxString in = wxString::FromUTF8(m_Dir) + "/-o \"in\" \\ put.bmp";
    const wxString out = wxString::FromUTF8(m_Dir) + "/out put.bmp";
    const wxString progress = wxString::FromUTF8(m_Dir) + "/LMP0001";
    ASSERT_TRUE(image.SaveFile(in, wxBITMAP_TYPE_BMP));
    ASSERT_TRUE(lumenade_test::WriteFile(progress.utf8_string(), ""));

    NoParamsCommandLine line(TOOL_FORMAT_BMP, TOOL_NEGATIVE);
    int result = -99;
    auto* dlg = new CommandProgressDialog(nullptr, line.Build(in, out, false, progress), &result,
                                          progress);
    dlg->Show(true);
    dlg->WaitForCompletion();
    const wxString log = dlg->GetLogText();
    EXPECT_EQ(result, 0) << log;
    EXPECT_EQ(dlg->GetGaugeValue(), 100);
    EXPECT_TRUE(log.EndsWith("Return Value: 0\n\n")) << log;
    lumenade_test::DestroyAndWait(dlg);

    wxImage negative;
    ASSERT_TRUE(negative.LoadFile(out, wxBITMAP_TYPE_BMP));
    ASSERT_EQ(negative.GetWidth(), 16);
    EXPECT_EQ(negative.GetRed(3, 2), 255 - 30);
    EXPECT_EQ(negative.GetGreen(3, 2), 255 - 40);
    EXPECT_EQ(negative.GetBlue(3, 2), 255 - 200);
}

TEST_F(RealToolRun, NamesThatAreNotUtf8ReachTheToolAndComeBackByteForByte)
{
    // "caf\xe9.bmp" (Latin-1) beside "café.bmp" (UTF-8): the tool must get
    // the first one's bytes, and the output name must open its own output.
    auto name = [this](const char* bytes) { return wxString((m_Dir + bytes).c_str(), *wxConvFileName); };
    wxImage white(8, 4), black(8, 4);
    memset(white.GetData(), 255, 8 * 4 * 3);
    memset(black.GetData(), 0, 8 * 4 * 3);
    const wxString latin1 = name("/caf\xe9.bmp");
    ASSERT_TRUE(white.SaveFile(latin1, wxBITMAP_TYPE_BMP));
    ASSERT_TRUE(black.SaveFile(name("/caf\xc3\xa9.bmp"), wxBITMAP_TYPE_BMP));
    const wxString outDir = name("/out\xe9");
    ASSERT_TRUE(wxMkdir(outDir));
    const wxString progress = wxString::FromUTF8(m_Dir) + "/LMP0005";
    ASSERT_TRUE(lumenade_test::WriteFile(progress.utf8_string(), ""));

    // Directory mode: the tool writes its output name into a private working folder.
    ToolEnvironment env;
    const wxString bin = wxString::FromUTF8(m_Bin);
    const wxString work = wxString::FromUTF8(lumenade_test::MakeTempDir("work") + "/");
    env.toolDirectory = [bin] { return bin; };
    env.workingDirectory = [work] { return work; };
    SetToolEnvironment(env);

    NoParamsCommandLine line(TOOL_FORMAT_BMP, TOOL_NEGATIVE);
    int result = -99;
    auto* dlg = new CommandProgressDialog(nullptr, line.Build(latin1, outDir, true, progress), &result,
                                          progress);
    ASSERT_TRUE(lumenade_test::RunLoopUntil([&] {
        return dlg->GetState() == CommandProgressDialog::STATE_ENDED ||
               dlg->GetState() == CommandProgressDialog::STATE_STOPPED;
    }));
    EXPECT_EQ(result, 0) << dlg->GetLogText();
    lumenade_test::DestroyAndWait(dlg);

    const wxString written = line.ReadOutputFileName();
    const std::string bytes(written.fn_str());
    EXPECT_EQ(bytes.rfind(m_Dir + "/out\xe9/", 0), 0u) << bytes;
    wxImage negative;
    ASSERT_TRUE(negative.LoadFile(written, wxBITMAP_TYPE_BMP)) << bytes;
    EXPECT_EQ(negative.GetRed(1, 1), 0) << "the negative of the white picture";
}

TEST_F(RealToolRun, CancelStopsARealToolThroughTheSpawner)
{
    if (!Executable(m_Bin + "median.exe"))
        GTEST_SKIP() << "median.exe is not built";
    // Big enough that the run is normally still going when Cancel comes; on a
    // busy machine the tool may still get there first, and then its result
    // stands (see the two runs of the stand-in tool below).
    const wxString in = WriteNoise("big.bmp", 2400, 1800);
    const wxString out = wxString::FromUTF8(m_Dir) + "/big out.bmp";
    int result = -99;
    CommandProgressDialog* dlg = StartDespeckle(in, out, &result);
    ASSERT_EQ(dlg->GetState(), CommandProgressDialog::STATE_RUNNING);
    dlg->CancelProcess();
    EXPECT_TRUE(dlg->GetLogText().Contains("--- Successfully cancelled process ---"));
    ASSERT_TRUE(lumenade_test::RunLoopUntil(
        [&] { return dlg->GetState() == CommandProgressDialog::STATE_STOPPED; }));
    EXPECT_NE(result, -99);
    // The tool puts its output in place whole, in one rename: a stop that
    // comes after the rename but before the tool has ended ends the run
    // non-zero with the whole picture written. Never a part of one.
    if (result == 0 || wxFileExists(out)) {
        wxImage whole;
        EXPECT_TRUE(whole.LoadFile(out, wxBITMAP_TYPE_BMP) && whole.GetWidth() == 2400 &&
                    whole.GetHeight() == 1800)
            << "an output must be the whole picture (result " << result << "):\n" << dlg->GetLogText();
    }
    dlg->WaitForCompletion();
    lumenade_test::DestroyAndWait(dlg);
}

namespace {

std::string Quoted(const std::string& path)
{
    return lumenade::QuoteCommandArgument(wxString::FromUTF8(path)).utf8_string();
}

// The state letter of a process in /proc, or 0 once it is gone.
char ProcessState(long pid)
{
    const std::string stat = lumenade_test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : 0;
}

}  // namespace

TEST_F(RealToolRun, CancelWhileTheToolRunsIsNeverASuccess)
{
    // The stand-in tool, like the real ones, leaves SIGTERM alone; it writes
    // its "output" only after a go-ahead that never comes.
    const std::string pidFile = m_Dir + "/tool.pid", out = m_Dir + "/out put";
    const wxString command = lumenade_test::ToolFixtureDir::ToolCommand(wxString::FromUTF8(
        "--pidfile " + Quoted(pidFile) + " --wait-file " + Quoted(m_Dir + "/never") +
        " --progress " + Quoted(out) + " 100"));
    int result = -99;
    auto* dlg = new CommandProgressDialog(nullptr, command, &result, wxString());
    dlg->Show(true);
    ASSERT_TRUE(lumenade_test::WaitUntil([&] { return wxFileExists(pidFile); }))
        << dlg->GetLogText();
    dlg->CancelProcess();
    EXPECT_TRUE(dlg->GetLogText().Contains("--- Successfully cancelled process ---"));
    ASSERT_TRUE(lumenade_test::RunLoopUntil(
        [&] { return dlg->GetState() == CommandProgressDialog::STATE_STOPPED; }));
    EXPECT_NE(result, 0) << dlg->GetLogText();
    EXPECT_NE(result, -99);
    EXPECT_FALSE(wxFileExists(out));
    dlg->WaitForCompletion();
    lumenade_test::DestroyAndWait(dlg);
}

TEST_F(RealToolRun, ACancelThatComesAfterTheToolEndedLeavesItsResult)
{
    // The tool has done its work and the spawner has ended, but its end has
    // not been handled yet (no event loop ran): the stop request still finds
    // the spawner's id and is sent. Nothing was stopped, so the run's own
    // exit code is what the dialog reports.
    const std::string out = m_Dir + "/out put";
    const wxString command = lumenade_test::ToolFixtureDir::ToolCommand(
        wxString::FromUTF8("--progress " + Quoted(out) + " 100"));
    int result = -99;
    auto* dlg = new CommandProgressDialog(nullptr, command, &result, wxString());
    const long pid = dlg->GetProcessId();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(lumenade_test::WaitUntil([&] {
        const char state = ProcessState(pid);
        return state == 'Z' || state == 0;
    }));
    ASSERT_EQ(dlg->GetState(), CommandProgressDialog::STATE_RUNNING);
    dlg->CancelProcess();
    EXPECT_TRUE(dlg->GetLogText().Contains("--- Successfully cancelled process ---"));
    ASSERT_TRUE(lumenade_test::RunLoopUntil(
        [&] { return dlg->GetState() == CommandProgressDialog::STATE_STOPPED; }));
    EXPECT_EQ(result, 0) << dlg->GetLogText();
    EXPECT_TRUE(dlg->GetLogText().EndsWith("Return Value: 0\n\n")) << dlg->GetLogText();
    EXPECT_EQ(lumenade_test::ReadFile(out), "100%\n");
    dlg->WaitForCompletion();
    lumenade_test::DestroyAndWait(dlg);
}

TEST_F(RealToolRun, AMissingToolProgramIsAFailureWithTheSpawnersMessage)
{
    // The spawner is there, the tool program is not.
    ToolEnvironment env;
    const std::string dir = lumenade_test::MakeTempDir("only spawner");
    ASSERT_EQ(::symlink((m_Bin + "lmspawn.exe").c_str(), (dir + "/lmspawn.exe").c_str()), 0);
    env.toolDirectory = [dir] { return wxString::FromUTF8(dir) + "/"; };
    SetToolEnvironment(env);

    const wxString progress = wxString::FromUTF8(m_Dir) + "/LMP0004";
    ASSERT_TRUE(lumenade_test::WriteFile(progress.utf8_string(), ""));
    NoParamsCommandLine line(TOOL_FORMAT_BMP, TOOL_NEGATIVE);
    int result = -99;
    auto* dlg = new CommandProgressDialog(nullptr, line.Build("/in.bmp", "/out.bmp", false, progress),
                                          &result, progress);
    ASSERT_TRUE(lumenade_test::RunLoopUntil(
        [&] { return dlg->GetState() == CommandProgressDialog::STATE_ENDED; }));
    EXPECT_NE(result, 0);
    EXPECT_NE(result, -99);
    EXPECT_TRUE(dlg->AreDetailsShown());
    EXPECT_TRUE(dlg->GetLogText().Contains("negative.exe")) << dlg->GetLogText();
    EXPECT_TRUE(dlg->GetLogText().EndsWith(wxString::Format("Return Value: %d\n\n", result)));
    lumenade_test::DestroyAndWait(dlg);
}
