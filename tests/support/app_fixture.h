// A test fixture that runs the application's real start-up and exit, so a
// GUI test can use the real main frame, menus, toolbar, settings and
// document managers.
//
// Use:
//
//     #include "support/app_fixture.h"
//
//     class MainFrameTest : public lumenade_test::AppFixture {};
//
//     TEST_F(MainFrameTest, Something)
//     {
//         MainWindowFrame* frame = Frame();          // started in SetUp
//         App().GetDocManager()->CreateDocument(path, wxDOC_SILENT);
//         lumenade_test::PumpEvents();
//     }                                             // exit runs in TearDown
//
// - SetUp runs LumenadeApp::OnInit with argv[0] = <bin dir>/lumenade (so the
//   help book, the tools and images/ of the build tree are found) followed by
//   StartArguments(); override that to start with files on the command line
//   (and ProgramArgument() to start from another folder).
// - TearDown (or StopApp) closes every document answering "No" to any save
//   question, closes every top-level window, then runs LumenadeApp::OnExit,
//   which writes the settings to the test's private config folder.
//   StartApp/StopApp may be called again within one test: a second start
//   reads what the first one wrote.
// - While the application is started an event loop is active, so
//   PumpEvents/PumpUntil dispatch window-system events too.
// - RunMainLoop runs the application's real main loop (what happens after
//   OnInit in the program) and calls a first step inside it; it returns when
//   the loop ends (ExitMainLoop, or the last window closed). Use it to test
//   what ends the program.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class LumenadeApp;
class LumenadeDocManager;
class MainWindowFrame;
class wxDocument;
class wxGUIEventLoop;

namespace lumenade_test {

class AppFixture : public ::testing::Test
{
protected:
    AppFixture();
    ~AppFixture() override;

    void SetUp() override;
    void TearDown() override;

    /// Command-line arguments after the program name for the start in SetUp.
    virtual std::vector<std::string> StartArguments() const { return {}; }
    /// The program name given as argv[0] (its folder is where the help book,
    /// tools and images are looked for); ProgramPath() unless overridden.
    virtual std::string ProgramArgument() const { return ProgramPath(); }

    /// Runs the start-up with these arguments after the program name; false
    /// (and a test failure) when OnInit fails.
    bool StartApp(const std::vector<std::string>& arguments = {});
    /// Closes everything without questions and runs the exit.
    void StopApp();
    /// Ends as the program does once its main loop is over: the exit runs
    /// first, then the toolkit deletes the windows still queued for deletion
    /// and any other left.
    void ExitAsTheProgramDoes();
    bool IsStarted() const { return m_started; }

    LumenadeApp& App() const;
    MainWindowFrame* Frame() const;
    LumenadeDocManager* DocManager() const;

    /// Runs the real main loop, calling firstStep inside it. Returns true
    /// when the loop ended by itself; false (and a test failure) when it was
    /// still running after timeout and had to be stopped.
    bool RunMainLoop(const std::function<void()>& firstStep,
                     std::chrono::seconds timeout = std::chrono::seconds(60));

    /// Runs the event loop until the document's first view is the active one
    /// and its picture has been drawn, as after a file is opened; false (and a
    /// test failure) when that never happens.
    bool WaitUntilShown(wxDocument* doc);

    /// Sends a menu or toolbar command to the main frame as a click would.
    bool SendCommand(int id);

    /// Path given as argv[0]: the lumenade program of the build tree.
    static std::string ProgramPath();

private:
    bool m_started = false;
    std::unique_ptr<wxGUIEventLoop> m_loop;
};

/// The started application with its tools' exchange folders watched: the
/// system's temporary folder (the test's private TMPDIR) and a fresh scratch
/// folder set as the program's SCRATCHDIR.
class ToolRunFixture : public AppFixture
{
protected:
    void SetUp() override;

    std::string m_tmp;
    std::string m_scratch;
};

}  // namespace lumenade_test
