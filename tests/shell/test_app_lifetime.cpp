// What the application's windows, documents and managers may still touch
// while the program ends or a window closes: exit paths, the print preview of
// a closed picture, a picture that fails to open beside one on screen.
#include "docview/image_document.h"
#include "docview/image_files.h"
#include "docview/image_handlers.h"
#include "docview/image_view.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/lumenade_preview_frame.h"
#include "shell/main_window_frame.h"
#include "shell/splash_screen_ex.h"

#include "support/app_fixture.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <wx/docmdi.h>
#include <wx/msgdlg.h>
#include <wx/prntbase.h>
#include <wx/testing.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace {

using lumenade_test::PumpEvents;
using lumenade_test::PumpUntil;

LumenadePreviewFrame* FindPreview()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<LumenadePreviewFrame*>(w))
            if (!p->IsBeingDeleted())
                return p;
    return nullptr;
}

// lumenade a.png b.png
class TwoPictures : public lumenade_test::AppFixture
{
protected:
    std::vector<std::string> StartArguments() const override
    {
        if (m_files.empty()) {
            InitImageHandlers();
            const std::string dir = lumenade_test::MakeTempDir("pictures");
            for (const char* name : {"a.png", "b.png"}) {
                m_files.push_back(dir + "/" + name);
                EXPECT_TRUE(lumenade_test::WriteImage(lumenade_test::MakeTestImage(24, 16),
                                                      m_files.back(), "image/png"));
            }
        }
        return m_files;
    }

    ImageDocument* Doc(size_t i) const
    {
        const auto docs = DocManager()->GetDocumentsVector();
        return i < docs.size() ? dynamic_cast<ImageDocument*>(docs[i]) : nullptr;
    }

    /// The titles of the picture windows in the main frame, queued ones included.
    std::vector<wxString> Tabs() const
    {
        std::vector<wxString> titles;
        for (wxWindow* w : Frame()->GetClientWindow()->GetChildren())
            if (auto* child = dynamic_cast<wxMDIChildFrame*>(w))
                titles.push_back(child->GetTitle());
        return titles;
    }

    mutable std::vector<std::string> m_files;
};

TEST_F(TwoPictures, PreviewClosesWithItsPicture)
{
    ImageDocument* doc = Doc(1);
    ASSERT_NE(doc, nullptr);
    doc->GetFirstView()->Activate(true);
    ASSERT_TRUE(SendCommand(wxID_PREVIEW));
    ASSERT_TRUE(PumpUntil([] { return FindPreview() && FindPreview()->IsShown(); }));

    ASSERT_TRUE(DocManager()->CloseDocument(doc));
    PumpUntil([] { return !FindPreview(); });
    // A preview left open would draw the deleted view at its next zoom.
    if (LumenadePreviewFrame* preview = FindPreview()) {
        ADD_FAILURE() << "the preview outlived its picture";
        preview->GetPreview()->SetZoom(preview->GetPreview()->GetZoom() + 10);
        // Only to show what that drawing does; nothing is awaited.
        PumpEvents(std::chrono::milliseconds(200));
    }
    EXPECT_NE(Doc(0), nullptr) << "the other picture stays";
}

// The splash screen is the toolkit's first top-level window while it shows.
// A preview opened then belongs to the main window all the same: it stays
// when the splash screen goes, as it does after its display time.
TEST_F(TwoPictures, APreviewOpenedWhileTheSplashShowsStaysWhenTheSplashGoes)
{
    wxSplashScreenEx* splash = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* s = dynamic_cast<wxSplashScreenEx*>(w); s && !wxPendingDelete.Member(s))
            splash = s;
    // Held until the preview is open. On a machine slow enough for the
    // display time to have run out during the start, only the owner is
    // checked.
    if (splash)
        splash->SetAllowDestroy(false);

    ImageDocument* doc = Doc(1);
    ASSERT_NE(doc, nullptr);
    doc->GetFirstView()->Activate(true);
    ASSERT_TRUE(SendCommand(wxID_PREVIEW));
    ASSERT_TRUE(PumpUntil([] { return FindPreview() && FindPreview()->IsShown(); }));
    wxWeakRef<wxWindow> preview(FindPreview());
    EXPECT_EQ(preview->GetParent(), Frame());

    if (splash) {
        wxWeakRef<wxWindow> splashAlive(splash);
        splash->Close(true);
        ASSERT_TRUE(PumpUntil([&] { return !splashAlive; })) << "the splash screen never went";
        EXPECT_TRUE(preview) << "the preview went with the splash screen";
    }
    if (preview) {
        preview->Close(true);
        EXPECT_TRUE(PumpUntil([&] { return !preview; })) << "the preview never went";
    }
    EXPECT_EQ(DocManager()->GetDocumentsVector().size(), 2u);
}

TEST_F(TwoPictures, AFileThatFailsToOpenLeavesThePictureOnScreenAsItWas)
{
    ImageDocument* shown = Doc(1);
    ASSERT_NE(shown, nullptr);
    auto* view = dynamic_cast<ImageView*>(shown->GetFirstView());
    view->Activate(true);
    ASSERT_TRUE(PumpUntil([&] { return DocManager()->GetCurrentView() == view; }));
    ASSERT_EQ(Tabs().size(), 2u);

    InitImageHandlers();
    const std::string dir = lumenade_test::MakeTempDir("bad");
    const std::string bitmap = dir + "/whole.bmp";
    ASSERT_TRUE(lumenade_test::WriteImage(lumenade_test::MakeTestImage(24, 16), bitmap, "image/x-bmp"));
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.png", ""},
        {"text.png", "not a picture at all\n"},
        {"cut.bmp", lumenade_test::ReadFile(bitmap).substr(0, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(lumenade_test::WriteFile(path, c.bytes));
        lumenade_test::ClearLog();
        wxArrayString paths;
        paths.Add(wxString::FromUTF8(path));
        DocManager()->OpenFiles(paths, -1, Frame());
        PumpUntil([&] { return lumenade_test::LogContains("Unable to open file\n" + path, wxLOG_Error); });
        lumenade_test::PumpPending();

        EXPECT_TRUE(lumenade_test::LogContains("Unable to open file\n" + path, wxLOG_Error));
        EXPECT_EQ(DocManager()->GetDocumentsVector().size(), 2u);
        EXPECT_EQ(Tabs().size(), 2u) << "no window is left of the file";
        EXPECT_EQ(Frame()->GetActiveChild(), view->GetFrame());
        EXPECT_EQ(DocManager()->GetCurrentView(), view);
        wxUpdateUIEvent update(ID_NEGATIVE);
        update.SetEventObject(Frame());
        Frame()->ProcessWindowEvent(update);
        EXPECT_TRUE(update.GetEnabled()) << "the picture's commands stay enabled";
    }
    // A readable file still opens in a window of its own, named after it.
    wxArrayString paths;
    paths.Add(wxString::FromUTF8(bitmap));
    DocManager()->OpenFiles(paths, -1, Frame());
    PumpUntil([&] { return Tabs().size() == 3; });
    const std::vector<wxString> tabs = Tabs();
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[2], "whole.bmp");
}

TEST_F(TwoPictures, ExitByTheMenuEndsAsTheProgramDoes)
{
    // The main loop ends before the idle time that would delete the closed
    // windows: the exit runs with them still queued.
    ASSERT_TRUE(SendCommand(wxID_EXIT));
    EXPECT_EQ(App().FindMainFrame(), nullptr);
    ExitAsTheProgramDoes();
}

TEST_F(TwoPictures, AToolkitAssertionGoesToStandardErrorAndShowsNothing)
{
    // The test programs fail on an assertion through a handler of their
    // own; here the application's own answer is called as the toolkit would.
    const std::string path = lumenade_test::MakeTempDir("stderr") + "/err.txt";
    fflush(stderr);
    const int saved = dup(2);
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    dup2(fileno(file), 2);
    App().OnAssertFailure(wxT("menucmn.cpp"), 1015, wxT("Attach"), wxT("!IsAttached()"),
                          wxT("menubar already attached!"));
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    fclose(file);
    // The assertion must show nothing: no dialog comes meanwhile.
    PumpEvents();
    EXPECT_EQ(lumenade_test::ReadFile(path),
              "menucmn.cpp(1015): assertion \"!IsAttached()\" failed in Attach(): menubar already "
              "attached!\n");
    EXPECT_TRUE(lumenade_test::UnexpectedDialogs().empty());
    EXPECT_TRUE(Frame()->IsShown()) << "the program goes on";
}

}  // namespace
