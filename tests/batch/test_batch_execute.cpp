// The Execute button with the real tool programs: the checks of the output
// directory, what the run stores in the program settings, a run over files
// with awkward names, one of them broken, a cancel, two windows running at
// once, and tools reached through symbolic links.
#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "batch/batch_document.h"
#include "batch/batch_fixture.h"
#include "batch/batch_window_frame.h"
#include "batch/filter_settings_window.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "support/gui_test.h"
#include "support/test_env.h"

namespace {

using lumenade_test::BatchFixture;
using lumenade_test::ExchangeFilesIn;
using lumenade_test::HaveTool;

constexpr int kNegativePage = 9;
constexpr int kBmpFormat = 1;  // index of "Windows Bitmap .bmp"

class BatchExecuteTest : public BatchFixture
{
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        if (!HaveTool("negative.exe") || !HaveTool("lmspawn.exe"))
            GTEST_SKIP() << "the tool programs are not built";
        m_Frame = OpenBatch();
        ASSERT_NE(m_Frame, nullptr);
        SelectTool(m_Frame, kNegativePage);
        SetFormat(kBmpFormat);
        m_In = lumenade_test::MakeTempDir("in");
    }

    ProgramSettings& Program() { return App().GetSettings()->GetProgramSettings(); }

    void SetFormat(int index)
    {
        for (wxWindow* child : m_Frame->GetPanel()->GetChildren())
            if (auto* choice = dynamic_cast<wxChoice*>(child))
                if (choice->GetId() != ID_BATCH_TOOL_CHOICE)
                    choice->SetSelection(index);
    }

    void SetDirectoryText(const wxString& text) { m_Frame->GetOutputDirText()->ChangeValue(text); }

    void AddFiles(const std::vector<wxString>& paths)
    {
        wxArrayString array;
        for (const wxString& path : paths)
            array.Add(path);
        m_Frame->AddInputFiles(array);
    }

    void Execute() { Click(m_Frame, ID_BATCH_EXECUTE); }

    /// Checks that the file is the negative of the generated image.
    static void ExpectNegative(const wxString& path)
    {
        SCOPED_TRACE(path.utf8_string());
        wxImage image;
        ASSERT_TRUE(wxFileExists(path));
        ASSERT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_BMP));
        ASSERT_EQ(image.GetWidth(), 12);
        EXPECT_EQ(image.GetRed(3, 2), 255 - 60);
        EXPECT_EQ(image.GetGreen(3, 2), 255 - 60);
        EXPECT_EQ(image.GetBlue(3, 2), 255 - 90);
    }

    /// Runs this window and a second one over files of their own with the
    /// same tool at once: the second window's whole run happens while this
    /// window's first tool runs, before this window reads what its tool
    /// wrote. Each must list only its own results.
    void RunTwoWindowsAtOnce(const std::string& workingDirectory)
    {
        const std::vector<std::string> before = FolderEntries(workingDirectory);
        const std::string otherIn = lumenade_test::MakeTempDir("other in");
        AddFiles({WriteImage(m_In, "a1.bmp"), WriteImage(m_In, "a2.bmp")});
        BatchWindowFrame* other = OpenBatch();
        ASSERT_NE(other, nullptr);
        SelectTool(other, kNegativePage);
        for (wxWindow* child : other->GetPanel()->GetChildren())
            if (auto* choice = dynamic_cast<wxChoice*>(child))
                if (choice->GetId() != ID_BATCH_TOOL_CHOICE)
                    choice->SetSelection(kBmpFormat);
        wxArrayString otherFiles;
        for (const char* name : {"b1.bmp", "b2.bmp", "b3.bmp"})
            otherFiles.Add(WriteImage(otherIn, name));
        other->AddInputFiles(otherFiles);
        SelectOther(m_Frame, false);
        SelectOther(other, false);

        // The second window's whole run happens while the first window's first
        // tool is running, before that window reads what its tool wrote.
        bool started = false;
        wxTheApp->CallAfter([&] {
            started = m_Frame->GetBatchDocument()->IsProcessing();
            Click(other, ID_BATCH_EXECUTE);
        });
        Execute();
        ASSERT_TRUE(started) << "the second run did not overlap the first";

        EXPECT_EQ(OutputLines(m_Frame),
                  (std::vector<std::string>{m_In + "/a1_neg.bmp", m_In + "/a2_neg.bmp"}));
        EXPECT_EQ(OutputLines(other), (std::vector<std::string>{otherIn + "/b1_neg.bmp",
                                                                otherIn + "/b2_neg.bmp",
                                                                otherIn + "/b3_neg.bmp"}));
        for (const std::string& line : OutputLines(m_Frame))
            ExpectNegative(wxString::FromUTF8(line));
        // The runs' own folders go with them, and nothing else is written into
        // the working folder.
        EXPECT_EQ(FolderEntries(workingDirectory), before);
        EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());
    }

    static std::vector<std::string> FolderEntries(const std::string& folder)
    {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                names.push_back(entry->d_name);
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    BatchWindowFrame* m_Frame = nullptr;
    std::string m_In;
};

}  // namespace

TEST_F(BatchExecuteTest, AwkwardNamesBesideTheirSourcesWithABrokenFileInTheMiddle)
{
    const wxString dash = WriteImage(m_In, "-o dash.bmp");
    const wxString broken = wxString::FromUTF8(m_In + "/broken \"image\".bmp");
    ASSERT_TRUE(lumenade_test::WriteFile(broken.utf8_string(), "not an image at all"));
    const wxString quotes = WriteImage(m_In, "say \"cheese\" \\ 'now'.bmp");
    const wxString accents = WriteImage(m_In, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x94 \xe5\x86\x99.bmp");
    AddFiles({dash, broken, quotes, accents});
    Program().m_BatchOutputDir = "/somewhere";
    Execute();

    const std::vector<std::string> lines = OutputLines(m_Frame);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], m_In + "/-o dash_neg.bmp");
    // Exactly the failure line: the progress dialog's log tells why.
    EXPECT_EQ(lines[1], "-- FAILED to convert: " + broken.utf8_string());
    EXPECT_EQ(lines[2], m_In + "/say \"cheese\" \\ 'now'_neg.bmp");
    EXPECT_EQ(lines[3], m_In + "/Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x94 \xe5\x86\x99_neg.bmp");
    for (size_t i : {0u, 2u, 3u})
        ExpectNegative(wxString::FromUTF8(lines[i]));
    // A run into the source folders leaves the next window on "Source".
    EXPECT_EQ(Program().m_BatchOutputDir, "");
    EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());
    EXPECT_TRUE(ExchangeFilesIn(m_In).empty());

    // Running again replaces the list.
    Execute();
    EXPECT_EQ(OutputLines(m_Frame).size(), 4u);
}

TEST_F(BatchExecuteTest, IntoAnOtherFolderWhichBecomesTheSetting)
{
    const std::string out = lumenade_test::MakeTempDir("out \"put\"");
    AddFiles({WriteImage(m_In, "a.bmp")});
    SelectOther(m_Frame, true);
    SetDirectoryText(wxString::FromUTF8(out + "/"));
    Execute();
    const std::vector<std::string> lines = OutputLines(m_Frame);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], out + "/a_neg.bmp");
    ExpectNegative(wxString::FromUTF8(lines[0]));
    EXPECT_EQ(Program().m_BatchOutputDir.utf8_string(), out);

    // A fixed setting stays, whatever the run.
    Program().m_BatchOutputDirSpecified = true;
    Program().m_BatchOutputDir = "/fixed";
    SelectOther(m_Frame, false);
    Execute();
    EXPECT_EQ(Program().m_BatchOutputDir, "/fixed");
    EXPECT_EQ(OutputLines(m_Frame), std::vector<std::string>{m_In + "/a_neg.bmp"});
}

TEST_F(BatchExecuteTest, OutputDirectoryChecks)
{
    const wxString a = WriteImage(m_In, "a.bmp");
    AddFiles({a});
    m_Frame->AppendOutput("earlier");
    Program().m_BatchOutputDir = "/kept";

    // "Other" with no folder asks; No runs nothing and changes nothing.
    SelectOther(m_Frame, true);
    SetDirectoryText("");
    wxTEST_DIALOG(Execute(), wxExpectModal<wxMessageDialog>(wxID_NO).Describe("no folder"));
    EXPECT_EQ(OutputLines(m_Frame), std::vector<std::string>{"earlier"});
    EXPECT_EQ(Program().m_BatchOutputDir, "/kept");
    EXPECT_TRUE(m_Frame->GetOutputDirText()->IsEnabled()) << "still on Other";

    // A folder that does not exist is refused.
    SetDirectoryText(wxString::FromUTF8(m_In + "/missing"));
    wxTEST_DIALOG(Execute(), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("no such folder"));
    EXPECT_EQ(OutputLines(m_Frame), std::vector<std::string>{"earlier"});
    EXPECT_EQ(Program().m_BatchOutputDir, "/kept");

    // Yes to the question runs into the source folders.
    SetDirectoryText("");
    wxTEST_DIALOG(Execute(), wxExpectModal<wxMessageDialog>(wxID_YES).Describe("no folder"));
    EXPECT_EQ(OutputLines(m_Frame), std::vector<std::string>{m_In + "/a_neg.bmp"});
    EXPECT_EQ(Program().m_BatchOutputDir, "");

    // "Source" ignores the text, which stays as typed.
    const std::string elsewhere = lumenade_test::MakeTempDir("elsewhere");
    wxRemoveFile(wxString::FromUTF8(m_In + "/a_neg.bmp"));
    SetDirectoryText(wxString::FromUTF8(elsewhere));
    SelectOther(m_Frame, false);
    Program().m_BatchOutputDir = "/kept";
    Execute();
    EXPECT_EQ(OutputLines(m_Frame), std::vector<std::string>{m_In + "/a_neg.bmp"});
    EXPECT_EQ(Program().m_BatchOutputDir, "");
    EXPECT_EQ(m_Frame->GetOutputDirText()->GetValue().utf8_string(), elsewhere);
}

TEST_F(BatchExecuteTest, ARefusedPageValueStartsNoRun)
{
    AddFiles({WriteImage(m_In, "a.bmp")});
    SelectTool(m_Frame, 6);  // Gamma
    for (wxWindow* child : m_Frame->GetPage(6)->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            text->ChangeValue("0.0004");  // would reach the tool as 0.000
    Execute();  // refused without a word: a message box would fail the test
    EXPECT_TRUE(OutputLines(m_Frame).empty());
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(m_In + "/a_gm.bmp")));
}

TEST_F(BatchExecuteTest, CancelWithARealTool)
{
    std::vector<wxString> files;
    for (const char* name : {"one.bmp", "two.bmp", "three.bmp"})
        files.push_back(WriteImage(m_In, name));
    AddFiles(files);
    // Cancels at the first event of any kind handled while the second file
    // runs. Its tool may end before any idle time comes, but never before
    // its own end event is handled, so the cancel always lands in that run.
    struct CancelDuringSecondFile : wxEventFilter
    {
        BatchWindowFrame* frame = nullptr;
        bool cancelled = false;
        int FilterEvent(wxEvent&) override
        {
            if (!cancelled && frame->GetBatchDocument()->IsProcessing() &&
                frame->GetOutputList()->GetCount() == 1) {
                cancelled = true;
                Click(frame, ID_BATCH_CLOSE);
            }
            return Event_Skip;
        }
    } filter;
    filter.frame = m_Frame;
    wxEvtHandler::AddFilter(&filter);
    wxTEST_DIALOG(Execute(),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("Successfully Cancelled"));
    wxEvtHandler::RemoveFilter(&filter);
    const bool cancelled = filter.cancelled;
    ASSERT_TRUE(cancelled);

    const std::vector<std::string> lines = OutputLines(m_Frame);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), m_In + "/one_neg.bmp");
    EXPECT_EQ(lines.back(), "--- Cancelled ---");
    // The second file either was stopped (no line) or had just finished.
    EXPECT_LE(lines.size(), 3u);
    if (lines.size() == 3u) {
        EXPECT_EQ(lines[1], m_In + "/two_neg.bmp");
    }
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(m_In + "/three_neg.bmp")));
    EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());
}

TEST_F(BatchExecuteTest, AnOutputPathOfAnyLengthIsListedWhole)
{
    std::string out = lumenade_test::MakeTempDir("deep");
    while (out.size() < 1500) {
        out += "/" + std::string(120, 'd');
        ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
    }
    AddFiles({WriteImage(m_In, "a.bmp")});
    SelectOther(m_Frame, true);
    SetDirectoryText(wxString::FromUTF8(out));
    Execute();
    const std::vector<std::string> lines = OutputLines(m_Frame);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], out + "/a_neg.bmp");
    ExpectNegative(wxString::FromUTF8(lines[0]));
}

TEST_F(BatchExecuteTest, TwoWindowsRunningTheSameToolAtOnceEachListTheirOwnResults)
{
    RunTwoWindowsAtOnce(m_work);
}

namespace {

// A tool folder of symbolic links into the build tree's tools (as a user
// might make one), with the program's Retinex home pointing at it and no
// RETINEXHOME in the environment.
class LinkedToolsTest : public BatchExecuteTest
{
protected:
    void SetUp() override
    {
        BatchExecuteTest::SetUp();
        if (IsSkipped())
            return;
        ::unsetenv("RETINEXHOME");
        m_Tools = lumenade_test::MakeTempDir("linked tools") + "/";
        ASSERT_EQ(::mkdir((m_Tools + "maskdir").c_str(), 0700), 0);
        Link("lmspawn.exe", lumenade_test::BinDir() + "/lmspawn.exe");
        Program().m_RetinexHome = wxString::FromUTF8(m_Tools);
    }

    void Link(const std::string& name, const std::string& target)
    {
        ASSERT_EQ(::symlink(target.c_str(), (m_Tools + name).c_str()), 0) << name;
    }

    std::string m_Tools;
};

}  // namespace

TEST_F(LinkedToolsTest, ToolsReachedThroughLinksWriteWhereTheProgramReads)
{
    Link("negative.exe", lumenade_test::BinDir() + "/negative.exe");
    ASSERT_EQ(App().GetSettings()->GetRetinexHome().utf8_string(), m_Tools + "maskdir/");
    RunTwoWindowsAtOnce(m_Tools + "maskdir");
}

TEST_F(LinkedToolsTest, AnEarlierRunsOutputNameIsNeverThisRunsResult)
{
    // A stand-in that ends with success and writes no output-name file.
    Link("negative.exe", LUMENADE_TEST_TOOL);
    ASSERT_TRUE(lumenade_test::WriteFile(m_Tools + "maskdir/neg-name", "/stale/earlier_neg.bmp"));
    AddFiles({WriteImage(m_In, "a.bmp")});
    SelectOther(m_Frame, false);
    Execute();
    EXPECT_EQ(OutputLines(m_Frame), std::vector<std::string>{""});
}

TEST_F(LinkedToolsTest, NoWorkingFolderIsSaidAndRunsNothing)
{
    // No folder beside the tools, and the user's own cannot be made: its
    // place holds a plain file.
    Link("negative.exe", lumenade_test::BinDir() + "/negative.exe");
    ASSERT_EQ(::rmdir((m_Tools + "maskdir").c_str()), 0);
    const std::string blocked = m_In + "/not a folder";
    ASSERT_TRUE(lumenade_test::WriteFile(blocked, "x"));
    ::setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    AddFiles({WriteImage(m_In, "a.bmp")});
    SelectOther(m_Frame, false);
    wxTEST_DIALOG(Execute(), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("no working folder"));
    EXPECT_TRUE(OutputLines(m_Frame).empty());
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(m_In + "/a_neg.bmp")));
    EXPECT_TRUE(Control(m_Frame, ID_BATCH_EXECUTE)->IsEnabled());
}
