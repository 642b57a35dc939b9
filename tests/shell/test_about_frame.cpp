// The About box: one box at a time, the open-box pointer, the page and its
// web links.
#include "shell/about_frame.h"
#include "shell/lm_html_window.h"

#include "support/gui_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/weakref.h>

using lumenade_test::PumpEvents;
using lumenade_test::PumpUntil;

namespace {

// Each test runs with its own activated event loop, a shown main frame as the parent of the boxes,
// and a browser launcher that records each address instead of starting anything.
class AboutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With this loop active, PumpUntil can run the pending events and the deferred deletions
        // that the tests wait for.
        m_activator.reset(new wxEventLoopActivator(&m_loop));
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        frame->Show();
        // The launcher answers with browserWorks, so a test can make starting the browser fail.
        lumenade::BrowserLauncher() = [this](const wxString& url) {
            opened.push_back(url);
            return browserWorks;
        };
    }
    void TearDown() override
    {
        // The launcher lambda captures this fixture, so it is cleared before the fixture goes
        // away.
        lumenade::BrowserLauncher() = nullptr;
        // frame is a weak reference: it is already null when a test destroyed the main frame, and
        // it turns null once the toolkit really deletes it, which the next wait watches for.
        if (frame)
            frame->Destroy();
        PumpUntil([this] { return !frame; });
        // The loop is deactivated only after the frame's deletion has run under it.
        m_activator.reset();
    }

    AboutFrame* Open()
    {
        auto* box = new AboutFrame;
        box->Create(frame, wxID_ANY, "About Corvane Lumenade");
        box->CentreOnParent();
        box->Show();
        return box;
    }

    wxWeakRef<wxFrame> frame;
    std::vector<wxString> opened;
    bool browserWorks = true;

private:
    wxGUIEventLoop m_loop;
    std::unique_ptr<wxEventLoopActivator> m_activator;
};

TEST_F(AboutTest, LayoutHasThePageAreaAndACloseButton)
{
    AboutFrame* box = Open();
    ASSERT_NE(box->GetHtmlWindow(), nullptr);
    EXPECT_EQ(box->GetHtmlWindow()->GetName(), "htmlWindow");
    EXPECT_GE(box->GetHtmlWindow()->GetClientSize().GetWidth(), 500);
    EXPECT_GE(box->GetHtmlWindow()->GetClientSize().GetHeight(), 400);
    auto* close = dynamic_cast<wxButton*>(box->FindWindow(wxID_OK));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetLabel(), "Close");
    // The button row sits below the page, the button at its right end.
    EXPECT_GE(close->GetPosition().y, box->GetHtmlWindow()->GetRect().GetBottom());
    // A position past half the client width counts as the right end of the button row.
    EXPECT_GT(close->GetPosition().x, box->GetClientSize().GetWidth() / 2);
    EXPECT_FALSE(box->IsModal());
}

TEST_F(AboutTest, PageSaysLinuxAndNamesTheProgram)
{
    const wxString page = AboutFrame::PageText();
    EXPECT_NE(page.Find("<title>About Corvane Lumenade</title>"), wxNOT_FOUND);
    EXPECT_NE(page.Find("<h2>Corvane Lumenade</h2>"), wxNOT_FOUND);
    EXPECT_NE(page.Find("Version 2.2.2.0 for Linux"), wxNOT_FOUND);
    EXPECT_EQ(page.Find("Windows"), wxNOT_FOUND);
    EXPECT_NE(page.Find("Powered by Retinex Image Enhancement:"), wxNOT_FOUND);
    EXPECT_NE(page.Find("href=\"http://"), wxNOT_FOUND);

    AboutFrame* box = Open();
    EXPECT_EQ(box->GetHtmlWindow()->GetOpenedPageTitle(), "About Corvane Lumenade");
    EXPECT_NE(box->GetHtmlWindow()->ToText().Find("Version 2.2.2.0 for Linux"), wxNOT_FOUND);
}

TEST_F(AboutTest, OpeningAgainLeavesExactlyTheNewBox)
{
    // A weak reference lets the test see the first box being deleted once a second one opens.
    wxWeakRef<AboutFrame> first = Open();
    EXPECT_EQ(AboutFrame::GetCurrent(), first.get());
    first->Hide();  // closed with its button: hidden, still the open box
    EXPECT_EQ(AboutFrame::GetCurrent(), first.get());

    AboutFrame* second = Open();
    EXPECT_EQ(AboutFrame::GetCurrent(), second);
    EXPECT_TRUE(PumpUntil([&] { return !first; }));
    // The old box going away did not make the program forget the new one.
    EXPECT_EQ(AboutFrame::GetCurrent(), second);
    // Children already queued for deletion are skipped, so only boxes that stay are counted;
    // exactly one must remain.
    int boxes = 0;
    for (wxWindow* child : frame->GetChildren())
        if (dynamic_cast<AboutFrame*>(child) && !child->IsBeingDeleted())
            ++boxes;
    EXPECT_EQ(boxes, 1);
}

TEST_F(AboutTest, BoxGoesWithItsParentAndTheNextMainFrameCanOpenOne)
{
    wxWeakRef<AboutFrame> box = Open();
    frame->Destroy();
    ASSERT_TRUE(PumpUntil([&] { return !frame && !box; }));
    // The open-box pointer must be cleared when the box goes with its parent, or the next Open
    // would meet a stale box.
    EXPECT_EQ(AboutFrame::GetCurrent(), nullptr);

    frame = new wxFrame(nullptr, wxID_ANY, "main again");
    frame->Show();
    AboutFrame* again = Open();
    EXPECT_EQ(AboutFrame::GetCurrent(), again);
}

TEST_F(AboutTest, WebLinksGoToTheBrowserAndOtherLinksStayInTheWindow)
{
    AboutFrame* box = Open();
    lmHtmlWindow* html = box->GetHtmlWindow();
    // Links are fed straight to the handler; the upper-case "HTTPS" case shows that the scheme is
    // matched regardless of letter case.
    html->OnLinkClicked(wxHtmlLinkInfo("http://www.corvane.example/lumenade/"));
    html->OnLinkClicked(wxHtmlLinkInfo("HTTPS://secure.corvane.example/"));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "http://www.corvane.example/lumenade/");
    EXPECT_EQ(opened[1], "HTTPS://secure.corvane.example/");

    // Not a web address: the window follows it itself, the browser is not asked.
    html->SetPage("<html><body><a name=\"bottom\">end</a></body></html>");
    html->OnLinkClicked(wxHtmlLinkInfo("#bottom"));
    EXPECT_EQ(opened.size(), 2u);
    // Addresses that are not web ones are refused before the launcher is reached, so the recorded
    // count stays at two.
    EXPECT_FALSE(OpenUrlInBrowser("file:///etc/passwd"));
    EXPECT_FALSE(OpenUrlInBrowser("javascript:alert(1)"));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(AboutTest, BrowserThatCannotStartIsReported)
{
    AboutFrame* box = Open();
    browserWorks = false;
    // wxTEST_DIALOG expects exactly one modal message box and answers it with OK; the launcher was
    // still asked once before its failure was reported.
    wxTEST_DIALOG(box->GetHtmlWindow()->OnLinkClicked(wxHtmlLinkInfo("http://www.corvane.example/")),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("browser failure box"));
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
