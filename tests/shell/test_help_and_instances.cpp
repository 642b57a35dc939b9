// The help book beside the program, asking for it when it is missing, and a
// second start that hands its files to the running instance.
#include "shell/command_ids.h"
#include "shell/help_book_fs_handler.h"
#include "shell/help_page.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "support/app_fixture.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/filesys.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/process.h>
#include <wx/testing.h>
#include <wx/utils.h>

namespace {

using lumenade_test::AppFixture;
using lumenade_test::PumpUntil;

class HelpTest : public AppFixture
{
};

/// Started from a folder that holds no help book.
class MissingHelpBookTest : public AppFixture
{
protected:
    std::string ProgramArgument() const override
    {
        // Static, so every call returns the same empty folder. The help book looked for beside the
        // program is therefore never found there.
        static const std::string folder = lumenade_test::MakeTempDir("nohelp");
        return folder + "/lumenade";
    }
};

class HandOverTest : public AppFixture
{
};

}  // namespace

TEST_F(HelpTest, BookBesideTheProgramHoldsEveryTopicTheProgramShows)
{
    // Every listed topic must resolve to a page in the loaded book. The contents must have at
    // least as many entries as there are topics listed here, and the index must not be empty.
    ASSERT_TRUE(App().IsHelpBookLoaded());
    wxHtmlHelpData* data = App().GetHelpController()->GetHelpData();
    const char* const topics[] = {"default.htm",         "settings.htm",       "batch/default.htm",
                                  "retinex/retinex.htm", "retinex/scales.htm", "tools/curves.htm",
                                  "tools/imgstats.htm",  "tools/levels.htm",   "tools/resize.htm",
                                  "tools/rotflip.htm",   "tools/variations.htm"};
    for (const char* topic : topics)
        EXPECT_FALSE(data->FindPageByName(topic).empty()) << topic;
    EXPECT_GE(data->GetContentsArray().size(), WXSIZEOF(topics));
    EXPECT_FALSE(data->GetIndexArray().empty());
}

TEST_F(HelpTest, StartUpAddsTheInternetAndTheArchiveFileSystemHandlers)
{
    // Only asks which handler would take each location: nothing is fetched.
    for (const char* location : {"http://example.invalid/page.htm", "ftp://example.invalid/a.zip",
                                 "lumenade.htb#zip:default.htm"}) {
        // Each location, http, ftp and the "#zip:" archive form, must find a handler that has been
        // registered.
        EXPECT_TRUE(wxFileSystem::HasHandlerForPath(location)) << location;
    }
}

TEST_F(HelpTest, HelpTopicsOpensTheFirstPage)
{
    // Help Topics must show the help frame and open a page whose path ends in default.htm.
    ASSERT_TRUE(SendCommand(wxID_HELP_CONTENTS));
    wxHtmlHelpFrame* frame = App().GetHelpController()->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return frame->IsShown(); }));
    const wxString page = frame->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
    EXPECT_TRUE(page.EndsWith("default.htm")) << page;
}

TEST_F(HelpTest, PagesShowRenderedWhateverTheSystemSaysHtmIs)
{
    // Through the call every Help button makes: the page is laid out as
    // HTML (title taken, no tags in the text), not shown as its source.
    const struct
    {
        const char* page;
        const char* title;
    } pages[] = {{"settings.htm", "Lumenade Settings"}, {"tools/curves.htm", nullptr},
                 {"batch/default.htm", nullptr}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        // The page loads only as events are pumped, hence the wait below for the frame to show and
        // for the opened page to end with the requested name.
        ShowHelpPage(p.page);
        wxHtmlHelpFrame* frame = App().GetHelpController()->GetFrame();
        ASSERT_NE(frame, nullptr);
        wxHtmlWindow* html = frame->GetHelpWindow()->GetHtmlWindow();
        ASSERT_TRUE(PumpUntil([&] { return frame->IsShown() && html->GetOpenedPage().EndsWith(p.page); }))
            << html->GetOpenedPage();
        const wxString text = html->ToText();
        EXPECT_FALSE(text.empty());
        // No "<html" and no closing tag in the plain text means the page was parsed, not shown as
        // source.
        EXPECT_EQ(text.Find("<html"), wxNOT_FOUND) << text.Left(200);
        EXPECT_EQ(text.Find("</"), wxNOT_FOUND) << text.Left(200);
        EXPECT_FALSE(html->GetOpenedPageTitle().empty());
        // Only settings.htm has a known title; the other pages just need a non-empty one.
        if (p.title) {
            EXPECT_EQ(html->GetOpenedPageTitle(), p.title);
        }
    }
}

TEST(HelpBookFSHandler, TypesPagesByTheirNameInsideTheBook)
{
    const struct
    {
        const char* location;
        bool page;
    } cases[] = {
        {"file:/usr/lib/lumenade/lumenade.htb#zip:settings.htm", true},
        {"file:/b/lumenade.htb#zip:tools/curves.HTM", true},
        {"file:/b/lumenade.htb#zip:x.html#anchor", true},
        {"file:/b/lumenade.htb#zip:lumenade.hhc", false},
        {"file:/b/lumenade.htb#zip:images/pic.png", false},
        {"file:/b/pages.htm#zip:readme.txt", false},
    };
    // Only the name after "#zip:" decides, regardless of the case of ".htm" and ignoring a
    // trailing "#anchor". A ".hhc" contents file and an image are not pages, and neither is a text
    // file inside an archive that is itself named ".htm".
    for (const auto& c : cases)
        EXPECT_EQ(HelpBookFSHandler::IsHtmlPage(c.location), c.page) << c.location;
}

TEST_F(MissingHelpBookTest, HelpAsksForTheBookUntilOneIsGiven)
{
    // Without a book, start-up must log nothing, and each help request opens a file dialog
    // instead.
    EXPECT_FALSE(App().IsHelpBookLoaded());
    EXPECT_TRUE(lumenade_test::CapturedLog().empty());  // nothing said at start-up

    // Cancelled twice: asked each time, still no book, no complaint.
    wxTEST_DIALOG(SendCommand(wxID_HELP_CONTENTS),
                  wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    // Asking again directly gets the same dialog, cancelled again.
    wxTEST_DIALOG(App().LocateHelpBook(), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_FALSE(App().IsHelpBookLoaded());
    EXPECT_FALSE(lumenade_test::LogContains("Failed to load", wxLOG_Warning));

    // A file that is no help book is reported; the real one is taken, after
    // which nobody is asked any more.
    const std::string junk = lumenade_test::MakeTempDir("junk") + "/lumenade.htb";
    ASSERT_TRUE(lumenade_test::WriteFile(junk, "not a zip"));
    // A file that is not a zip is refused, with a warning that help will not be available.
    EXPECT_FALSE(App().AddHelpBook(wxString::FromUTF8(junk)));
    EXPECT_TRUE(lumenade_test::LogContains(
        "Failed to load lumenade.htb!  Online help will not be available.", wxLOG_Warning));
    // The real book from the build folder loads.
    EXPECT_TRUE(App().AddHelpBook(wxString::FromUTF8(lumenade_test::BinDir() + "/lumenade.htb")));
    EXPECT_TRUE(App().IsHelpBookLoaded());
    // With a book loaded no dialog may appear here, since none is expected.
    App().LocateHelpBook();
    // Clears the warning from the junk file so it is not left in the captured log.
    lumenade_test::ClearLog();
}

TEST_F(HandOverTest, HandsItsFilesToTheRunningInstanceAndEnds)
{
    const std::string dir = lumenade_test::MakeTempDir("photos");
    wxImage image(8, 6);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(dir + "/a.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(dir + "/b.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(DocManager()->GetDocuments().empty());

    struct Ended : wxProcess
    {
        bool done = false;
        int status = -100;
        // Records the exit code when the child ends; -100 means it has not ended yet.
        void OnTerminate(int, int code) override
        {
            done = true;
            status = code;
        }
    } process;
    // Single quotes keep each path a single argument even if it contains spaces.
    const wxString command = "'" + wxString::FromUTF8(ProgramPath()) + "' '" +
                             wxString::FromUTF8(dir) + "/a.png' '" + wxString::FromUTF8(dir) + "/b.png'";
    ASSERT_GT(wxExecute(command, wxEXEC_ASYNC, &process), 0);
    // Allows up to 60 seconds both for the second copy to end and for its two files to open as
    // documents in this instance.
    ASSERT_TRUE(PumpUntil([&] { return process.done && DocManager()->GetDocuments().size() == 2; },
                          std::chrono::seconds(60)));
    EXPECT_EQ(process.status, 0);
    EXPECT_EQ(DocManager()->GetDocuments().size(), 2u);
}
