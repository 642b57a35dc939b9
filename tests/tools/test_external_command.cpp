// A tool run on a document through the real progress dialog and process,
// with stand-in tools written as small shell scripts.
#include "tools/external_command.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "docview/image_document.h"
#include "support/gui_test.h"
#include "support/test_env.h"
#include "tools/command_progress_dialog.h"
#include "tools/external_command_process.h"
#include "tools/progress_dialog_driver.h"
#include "tools/tool_commands.h"
#include "tools/tool_fixture.h"

namespace {

using lumenade_test::ExchangeFilesIn;
using lumenade_test::ProgressDialogDriver;

/// Reads the tool's -i, -o and -u switches into $in, $out and $progress.
const char* const kScriptHead =
    "#!/bin/sh\n"
    "while [ $# -gt 0 ]; do\n"
    "  case \"$1\" in\n"
    "    -i) in=\"$2\"; shift;;\n"
    "    -o) out=\"$2\"; shift;;\n"
    "    -u) progress=\"$2\"; shift;;\n"
    "  esac\n"
    "  shift\n"
    "done\n";

// Every pixel differs: red is x * 30 + 5 and green is y * 40 + 3, so 6 x 4 stays below 256 (at
// most 155 and 123).
wxImage Numbered(int w, int h)
{
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 30 + 5),
                         static_cast<unsigned char>(y * 40 + 3), 200);
    return image;
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    // Compares only the three RGB bytes of each pixel; alpha is not looked at.
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3,
                      b.GetData());
}

class ExternalCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TMPDIR is where the exchange files are looked for; ExpectNoExchangeFiles checks this
        // folder.
        m_tmp = getenv("TMPDIR");
        m_marker = m_tools.Dir() + "/ran";
        m_doc = std::make_unique<ImageDocument>();
        m_doc->AddImage(new wxImage(Numbered(6, 4)));
    }

    /// Installs a stand-in for the negative tool: the script head, then body.
    void WriteTool(const std::string& body, const std::string& program = "negative.exe")
    {
        // The tool is written into the fixture's tool folder as head, marker line and body, then
        // made executable.
        const std::string path = m_tools.Dir() + "/" + program;
        ASSERT_TRUE(lumenade_test::WriteFile(
            path, std::string(kScriptHead) + "touch '" + m_marker + "'\n" + body));
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }

    bool ToolRan() const { return wxFileExists(wxString::FromUTF8(m_marker)); }

    void ExpectNoExchangeFiles()
    {
        EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty()) << ExchangeFilesIn(m_tmp).front();
    }

    lumenade_test::ToolFixtureDir m_tools;
    std::string m_tmp;
    std::string m_marker;
    std::unique_ptr<ImageDocument> m_doc;
};

TEST_F(ExternalCommandTest, ASuccessfulRunAddsTheToolsImageAndRemovesItsFiles)
{
    // The tool inverts nothing: it copies its input, so the new version must
    // hold exactly the pixels that were handed over.
    WriteTool("cp \"$in\" \"$out\"\necho 100% >> \"$progress\"\n");
    const wxImage first = *m_doc->GetCurrentImage();
    m_doc->AddImage(new wxImage(Numbered(3, 3)));
    m_doc->AddImage(new wxImage(Numbered(2, 2)));
    // The run starts from version 0. It is expected to leave two versions with the new one current
    // at index 1.
    m_doc->GoToImage(0);  // the two later versions are dropped by the run

    NegativeCommand command(m_doc.get());
    EXPECT_EQ(command.GetResult(), ExternalCommand::kNotRun);
    // The driver has to exist before Do, because Do waits on the progress dialog that the driver's
    // timer closes with OK.
    ProgressDialogDriver driver;
    ASSERT_TRUE(command.Do());
    EXPECT_EQ(command.GetResult(), 0);
    EXPECT_EQ(m_doc->GetImageCount(), 2);
    EXPECT_EQ(m_doc->GetCurrentImageIndex(), 1);
    EXPECT_TRUE(SameImage(*m_doc->GetCurrentImage(), first));
    // A busy count of zero shows the run released the document on success.
    EXPECT_EQ(m_doc->GetBusyCount(), 0);
    ExpectNoExchangeFiles();
}

// A run first removes the exchange files that a run of the program killed
// during a tool run left behind; a file of a run going on now stays.
TEST_F(ExternalCommandTest, ARunRemovesTheExchangeFilesOfKilledRuns)
{
    // The prefixes LMS, LMD and LMP match exchange files. MakeOld ages these three so they count
    // as left over, while the fresh file below must survive.
    const std::vector<std::string> killed = {m_tmp + "/LMSk1lled", m_tmp + "/LMDk1lled", m_tmp + "/LMPk1lled"};
    for (const std::string& path : killed) {
        ASSERT_TRUE(lumenade_test::WriteFile(path, "left"));
        ASSERT_TRUE(lumenade_test::MakeOld(path));
    }
    const std::string current = m_tmp + "/LMSrunn1n";
    ASSERT_TRUE(lumenade_test::WriteFile(current, "in use"));
    WriteTool("cp \"$in\" \"$out\"\n");
    NegativeCommand command(m_doc.get());
    ProgressDialogDriver driver;
    ASSERT_TRUE(command.Do());
    for (const std::string& path : killed)
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(path))) << path;
    EXPECT_TRUE(wxFileExists(wxString::FromUTF8(current)));
    // The fresh file is removed by hand, since the run leaves it in place.
    wxRemoveFile(wxString::FromUTF8(current));
}

TEST_F(ExternalCommandTest, AFailedRunLeavesTheHistoryAndNoFiles)
{
    // A non-zero exit gives that code as the result. An exit of 0 without a readable output still
    // fails, with result 0.
    const struct { const char* name; std::string body; int result; } cases[] = {
        {"non-zero exit", "echo broken >&2\nexit 3\n", 3},
        {"exit 0 without output", "exit 0\n", 0},
        {"exit 0 with an unreadable output", "echo 'not a picture' > \"$out\"\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTool(c.body);
        // Clears the log so LogContains sees only this case's messages.
        lumenade_test::ClearLog();
        NegativeCommand command(m_doc.get());
        ProgressDialogDriver driver;
        EXPECT_FALSE(command.Do());
        EXPECT_EQ(command.GetResult(), c.result);
        EXPECT_EQ(m_doc->GetImageCount(), 1);
        EXPECT_EQ(m_doc->GetBusyCount(), 0);
        ExpectNoExchangeFiles();
        if (c.result == 0)  // the progress dialog shows a failing tool's log itself
            EXPECT_TRUE(lumenade_test::LogContains("readable image", wxLOG_Error));
        else
            EXPECT_NE(driver.LastLog().find("broken"), std::string::npos) << driver.LastLog();
    }
}

TEST_F(ExternalCommandTest, AToolThatCannotStartEndsTheRunWithMinusOne)
{
    // No spawner in the tool directory.
    WriteTool("cp \"$in\" \"$out\"\n");
    // Without the spawner the start fails. The result is -1 and the script never runs.
    ASSERT_EQ(unlink((m_tools.Dir() + "/lmspawn.exe").c_str()), 0);
    NegativeCommand command(m_doc.get());
    ProgressDialogDriver driver;
    EXPECT_FALSE(command.Do());
    EXPECT_EQ(command.GetResult(), -1);
    EXPECT_FALSE(ToolRan());
    EXPECT_EQ(m_doc->GetImageCount(), 1);
    ExpectNoExchangeFiles();
}

TEST_F(ExternalCommandTest, NothingRunsWhenAnExchangeFileCannotBeMade)
{
    WriteTool("cp \"$in\" \"$out\"\n");
    // A folder that exists but where no file can be made, even by root.
    setenv("TMPDIR", "/proc", 1);
    lumenade_test::ClearLog();
    NegativeCommand command(m_doc.get());
    const bool done = command.Do();
    // TMPDIR is restored right after Do, before any check, so later code sees the real folder
    // again.
    setenv("TMPDIR", m_tmp.c_str(), 1);
    EXPECT_FALSE(done);
    EXPECT_FALSE(ToolRan());
    EXPECT_EQ(command.GetResult(), ExternalCommand::kNotRun);
    EXPECT_TRUE(lumenade_test::LogContains("temporary file", wxLOG_Error));
    EXPECT_EQ(m_doc->GetImageCount(), 1);
    ExpectNoExchangeFiles();
}

TEST_F(ExternalCommandTest, ABusyDocumentOrAMissingCommandLineRunsNothing)
{
    WriteTool("cp \"$in\" \"$out\"\n");
    m_doc->SetBusy(true);
    EXPECT_FALSE(NegativeCommand(m_doc.get()).Do());
    m_doc->SetBusy(false);

    ImageDocument empty;
    // An empty document gives resize no command line, so Do refuses.
    ResizeCommand resize(&empty, wxSize(10, 10), 0);
    EXPECT_EQ(resize.GetCommandLine(), nullptr);
    EXPECT_FALSE(resize.Do());
    EXPECT_FALSE(NegativeCommand(&empty).Do());
    EXPECT_FALSE(ToolRan());
    ExpectNoExchangeFiles();
}

TEST_F(ExternalCommandTest, TheToolReceivesAPlain24BitBitmap)
{
    const std::string seen = m_tools.Dir() + "/seen.bmp";
    // The script keeps a copy of its input, so the test can read the exact file the tool received.
    WriteTool("cp \"$in\" '" + seen + "'\ncp \"$in\" \"$out\"\n");
    // One picture with an alpha channel, one without that carries an 8-bit
    // format from the bitmap file it came from.
    wxImage withAlpha = Numbered(5, 3);
    withAlpha.InitAlpha();
    wxImage paletted = Numbered(5, 3);
    // This picture carries an 8-bit bitmap option; the tool must still receive 24 bits per pixel.
    paletted.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_8BPP);
    for (const wxImage& picture : {withAlpha, paletted}) {
        SCOPED_TRACE(picture.HasAlpha() ? "alpha" : "8-bit format");
        m_doc->AddImage(new wxImage(picture));
        NegativeCommand command(m_doc.get());
        ProgressDialogDriver driver;
        ASSERT_TRUE(command.Do());
        const std::string bmp = lumenade_test::ReadFile(seen);
        // At least 30 bytes, so the header byte at offset 28 exists; "BM" is the bitmap signature.
        ASSERT_GT(bmp.size(), 30u);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24);  // bits per pixel
        // The result version has no alpha, even when the source had it.
        EXPECT_FALSE(m_doc->GetCurrentImage()->HasAlpha());
    }
}

bool ProcessGone(long pid)
{
    // Signal 0 only checks that the process exists; a failure means it is gone.
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return true;
    // A killed process may linger as a zombie until it is reaped.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    // Reads the pid, name and state fields of the stat line. A zombie, state Z, counts as gone.
    stat >> pidText >> name >> state;
    return state == "Z";
}

TEST_F(ExternalCommandTest, AForcedCancelStopsTheToolAndRemovesItsFiles)
{
    const std::string pidFile = m_tools.Dir() + "/tool.pid";
    // The script ignores TERM, so only a forced stop ends it. It writes the pid to a temporary
    // file and renames it, so the driver never sees a half-written ready file.
    WriteTool("trap '' TERM\necho $$ > '" + pidFile + ".tmp'\nmv '" + pidFile + ".tmp' '" +
              pidFile + "'\nwhile :; do sleep 0.05; done\n");
    NegativeCommand command(m_doc.get());
    ProgressDialogDriver driver(ProgressDialogDriver::FORCE_CANCEL, pidFile);
    bool done = true;
    // Answers the question about forcing the cancel with Yes.
    wxTEST_DIALOG(done = command.Do(), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_FALSE(done);
    EXPECT_EQ(m_doc->GetImageCount(), 1);
    EXPECT_EQ(m_doc->GetBusyCount(), 0);
    const long pid = std::atol(lumenade_test::ReadFile(pidFile).c_str());
    ASSERT_GT(pid, 0);
    // Keeps pumping events until the tool process has ended or is a zombie.
    EXPECT_TRUE(lumenade_test::PumpUntil([pid] { return ProcessGone(pid); }));
    ExpectNoExchangeFiles();
}

TEST_F(ExternalCommandTest, ACommandDeletedRightAfterAForcedCancelIsNotWrittenTo)
{
    // As a document does with a command it does not keep: deleted as soon
    // as Do returns, before the spawner's late end has arrived.
    const std::string pidFile = m_tools.Dir() + "/tool.pid";
    WriteTool("trap '' TERM\necho $$ > '" + pidFile + ".tmp'\nmv '" + pidFile + ".tmp' '" +
              pidFile + "'\nwhile :; do sleep 0.05; done\n");
    // Kept on the heap so it can be deleted as soon as Do returns.
    auto command = std::make_unique<NegativeCommand>(m_doc.get());
    long spawner = 0;
    {
        ProgressDialogDriver driver(ProgressDialogDriver::FORCE_CANCEL, pidFile);
        // Stores the progress dialog's process id every 5 ms, so the id of the spawner is known
        // once the dialog is gone.
        struct Watch : wxTimer
        {
            long* spawner;
            void Notify() override
            {
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* dialog = dynamic_cast<CommandProgressDialog*>(window))
                        *spawner = dialog->GetProcessId();
            }
        } watch;
        watch.spawner = &spawner;
        watch.Start(5);
        bool done = true;
        wxTEST_DIALOG(done = command->Do(), wxExpectModal<wxMessageDialog>(wxID_YES));
        EXPECT_FALSE(done);
    }
    command.reset();
    ASSERT_GT(spawner, 0);
    // Waits for the spawner to end; its late end then arrives after the command is already gone.
    EXPECT_TRUE(lumenade_test::RunLoopUntil([&] { return !ExternalCommandProcess::IsRunning(spawner); }));
    EXPECT_TRUE(lumenade_test::RunLoopUntil([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CommandProgressDialog*>(window))
                return false;
        return true;
    })) << "the dialog goes at the next idle time";
    EXPECT_EQ(m_doc->GetImageCount(), 1);
}

TEST_F(ExternalCommandTest, ADocumentClosedDuringTheRunIsLeftAlone)
{
    // The tool goes on only once the document is gone.
    const std::string pidFile = m_tools.Dir() + "/tool.pid";
    const std::string go = m_tools.Dir() + "/go";
    // Writes its pid, then waits for the go file before copying, so the copy happens only after
    // the document is gone.
    WriteTool("echo $$ > '" + pidFile + "'\nwhile [ ! -e '" + go + "' ]; do sleep 0.01; done\n"
              "cp \"$in\" \"$out\"\n");
    NegativeCommand command(m_doc.get());
    // Close the document by force while the tool runs.
    struct Closer : wxTimer
    {
        std::unique_ptr<ImageDocument>* doc;
        std::string file, go;
        void Notify() override
        {
            // Acts once, after the tool has started: it deletes the document and then lets the
            // tool go on. After that, *doc is null.
            if (*doc && wxFileExists(wxString::FromUTF8(file))) {
                doc->reset();
                lumenade_test::WriteFile(go, "");
            }
        }
    } closer;
    closer.doc = &m_doc;
    closer.file = pidFile;
    closer.go = go;
    closer.Start(10);
    ProgressDialogDriver driver;
    // The tool exits with 0, yet Do returns false, because the document no longer exists.
    EXPECT_FALSE(command.Do());
    EXPECT_FALSE(m_doc);
    EXPECT_EQ(command.GetResult(), 0);
    ExpectNoExchangeFiles();
}

}  // namespace
