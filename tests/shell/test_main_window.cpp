// Start-up and exit of the whole application: the main frame with its
// menus, toolbar and status bar, the fallbacks that disable image commands,
// the stored geometry and an exit that the user cancels.
#include "batch/batch_doc_manager.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/lumenade_menu_bar.h"
#include "shell/main_window_frame.h"
#include "shell/program_settings.h"
#include "shell/wx_combo_box_ex.h"
#include "support/app_fixture.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

namespace {

using lumenade_test::AppFixture;
using lumenade_test::PumpEvents;
using lumenade_test::PumpUntil;

// An empty fixture: its tests use AppFixture's Frame(), App(), DocManager(), StartApp(),
// StopApp(), SendCommand() and RunMainLoop(), and it gives the suite its own name.
class StartUpTest : public AppFixture
{
};

/// A document that refuses to close until it is allowed to.
class StubbornDocument : public wxDocument
{
public:
    // Needs at least one registered template, because the first one found becomes the document's
    // template. Registering with the manager puts the document among those that an exit must
    // close.
    explicit StubbornDocument(wxDocManager* manager)
    {
        SetDocumentTemplate(static_cast<wxDocTemplate*>(manager->GetTemplates().GetFirst()->GetData()));
        manager->AddDocument(this);
    }
    // The document's close path calls this, and returning false vetoes the close. While
    // m_allowClose is false, every attempt to close all documents is refused, so the exit is
    // refused too.
    bool OnSaveModified() override { return m_allowClose; }

    // Starts false. The timer handler in the cancelled-exit test sets it just before it sends the
    // second Exit.
    bool m_allowClose = false;
};

using lumenade_test::FileLines;

}  // namespace

// Checks the state right after start-up: the frame is shown and has its title, name and icon, and
// no document is open. Then it checks the menu titles in order, the toolbar position by position,
// the zoom box, and the status bar field widths.
TEST_F(StartUpTest, ShowsTheMainFrameWithMenusToolbarAndStatusBar)
{
    MainWindowFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Corvane Lumenade");
    EXPECT_EQ(frame->GetName(), "mainFrame");
    EXPECT_TRUE(frame->GetIcon().IsOk());
    EXPECT_EQ(DocManager()->GetDocuments().size(), 0u);

    // The dynamic_cast yields null when the bar is a plain wxMenuBar and not the program's own
    // class, and the ASSERT then stops the test.
    auto* menuBar = dynamic_cast<LumenadeMenuBar*>(frame->GetMenuBar());
    ASSERT_NE(menuBar, nullptr);
    const char* const titles[] = {"&File", "&Edit", "&View", "&Image", "&Tools", "&Page", "&Settings", "&Help"};
    // Asserted before the loop, so titles[i] is never read past its eight entries when the count
    // differs.
    ASSERT_EQ(menuBar->GetMenuCount(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(menuBar->GetMenuLabel(i), titles[i]);

    wxToolBar* toolBar = frame->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    // One entry per toolbar position, with wxID_SEPARATOR marking a separator slot. The 25 entries
    // must equal GetToolsCount(). ID_ZOOM_COMBO is the zoom box, a control and not a button.
    const int toolIds[] = {wxID_NEW, wxID_OPEN, ID_BATCH_PROCESSING, wxID_SAVE, wxID_SEPARATOR,
                           wxID_PRINT, wxID_SEPARATOR, ID_CUT, ID_COPY, ID_PASTE, wxID_SEPARATOR,
                           ID_PAGE_FIRST, ID_PAGE_PREVIOUS, ID_PAGE_NEXT, ID_PAGE_LAST, wxID_SEPARATOR,
                           ID_RETINEX_SCENIC, ID_RETINEX_PORTRAIT, ID_SHARPEN, ID_AUTOLEVELS, ID_CROP,
                           ID_SELECTION_TOOL, ID_ZOOM_COMBO, wxID_SEPARATOR, ID_ABOUT};
    ASSERT_EQ(toolBar->GetToolsCount(), WXSIZEOF(toolIds));
    for (size_t i = 0; i < WXSIZEOF(toolIds); ++i) {
        // Tags each failure with the tool's position, for example 22 for the zoom box.
        SCOPED_TRACE(i);
        const wxToolBarToolBase* tool = toolBar->GetToolByPos(static_cast<int>(i));
        if (toolIds[i] == wxID_SEPARATOR) {
            EXPECT_TRUE(tool->IsSeparator());
        } else {
            EXPECT_EQ(tool->GetId(), toolIds[i]);
            // Only buttons are checked for bitmap and help, so the zoom box at ID_ZOOM_COMBO skips
            // these checks.
            if (tool->IsButton()) {
                EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
                // Toolbar icons are expected to be 16 pixels wide.
                EXPECT_EQ(tool->GetNormalBitmap().GetWidth(), 16);
                EXPECT_FALSE(tool->GetShortHelp().empty());
                EXPECT_FALSE(tool->GetLongHelp().empty());
                // What names the tool in the overflow menu of a narrow frame.
                EXPECT_EQ(tool->GetLabel(), tool->GetShortHelp());
            }
        }
    }
    // The selection tool is a toggle. It is the only tool checked for this.
    EXPECT_TRUE(toolBar->FindById(ID_SELECTION_TOOL)->CanBeToggled());
    // The About button's tooltip reads "Help", not the menu's "&About".
    EXPECT_EQ(toolBar->FindById(ID_ABOUT)->GetShortHelp(), "Help");
    // The labels stay off the buttons.
    EXPECT_FALSE(toolBar->HasFlag(wxTB_TEXT));
    // With neither text labels nor no-icons set, the buttons show icons only.
    EXPECT_FALSE(toolBar->HasFlag(wxTB_NOICONS));

    ASSERT_NE(frame->m_zoomCombo, nullptr);
    // Disabled at start because no image is open.
    EXPECT_FALSE(frame->m_zoomCombo->IsEnabled());
    // Ten entries, from "25%" at index 0 to "AutoZoom" at index 9. The eight in between are not
    // checked here.
    ASSERT_EQ(frame->m_zoomCombo->GetCount(), 10u);
    EXPECT_EQ(frame->m_zoomCombo->GetString(0), "25%");
    EXPECT_EQ(frame->m_zoomCombo->GetString(9), "AutoZoom");

    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    // Five fields. Field 0 has width -1, so it stretches over whatever is left. Fields 1 to 4 are
    // fixed and pair with samples[0] to samples[3].
    ASSERT_EQ(status->GetFieldsCount(), 5);
    const char* const samples[] = {"0000,0000", "R:000,G:000,B:000", "0000x0000", "Page 00 of 00"};
    EXPECT_EQ(status->GetStatusWidth(0), -1);
    // Each field shows its widest text whole, and the zoom box an auto-zoom
    // text: nothing is cut short with an ellipsis.
    for (int i = 1; i < 5; ++i) {
        // Field i must fit samples[i-1] plus 10 pixels. For example, field 2 must be at least the
        // width of "R:000,G:000,B:000" plus 10.
        EXPECT_GE(status->GetStatusWidth(i), status->GetTextExtent(samples[i - 1]).x + 10) << i;
        // Puts the sample text into its field, so the ellipsis check after the repaint has real
        // text to measure.
        status->SetStatusText(samples[i - 1], i);
    }
    // IsEllipsized reflects the last drawing. So the bar is repainted, and events are pumped for
    // 100 ms before the flags are read.
    status->Refresh();
    status->Update();
    lumenade_test::PumpEvents(std::chrono::milliseconds(100));
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(status->GetField(i).IsEllipsized()) << samples[i - 1];
    // (the box holds the text, the drop-down button and the entry's padding)
    EXPECT_GE(frame->m_zoomCombo->GetSize().x,
              frame->m_zoomCombo->GetTextExtent("800% (Auto)").x + frame->m_zoomCombo->GetSize().y + 16);
}

// With no image view, the update-UI handlers must disable the file and image commands and the page
// commands. The commands that need no image must stay enabled. The Retinex label follows the mode
// setting.
TEST_F(StartUpTest, ImageCommandsAreDisabledWithNoImageView)
{
    MainWindowFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    // Enabled states come from update-UI events. Forcing a recursive pass makes them current
    // without waiting for idle time.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuBar* menuBar = frame->GetMenuBar();
    wxToolBar* toolBar = frame->GetToolBar();

    std::vector<int> disabled = {wxID_CLOSE, wxID_SAVE, wxID_SAVEAS, wxID_PRINT, wxID_PREVIEW};
    // Walks every integer from ID_AUTOZOOM to ID_PAGE_LAST except four ids. ID_SELECTION_TOOL is
    // checked on its own below.
    for (int id = ID_AUTOZOOM; id <= ID_PAGE_LAST; ++id)
        if (id != ID_SELECTION_TOOL && id != ID_PASTE_AS_NEW_DOCUMENT && id != ID_SERVO &&
            id != ID_DETECT_EDGES)
            disabled.push_back(id);
    for (int id : disabled) {
        SCOPED_TRACE(id);
        // An id that neither the menus nor the toolbar carries is skipped, so gaps in the id range
        // do no harm.
        if (menuBar->FindItem(id)) {
            EXPECT_FALSE(menuBar->IsEnabled(id));
        }
        if (toolBar->FindById(id)) {
            EXPECT_FALSE(toolBar->GetToolEnabled(id));
        }
    }
    // The selection tool must be both disabled and not pressed.
    EXPECT_FALSE(toolBar->GetToolEnabled(ID_SELECTION_TOOL));
    EXPECT_FALSE(toolBar->GetToolState(ID_SELECTION_TOOL));

    // These four buttons need no open image and stay enabled.
    for (int id : std::vector<int>{wxID_NEW, wxID_OPEN, ID_BATCH_PROCESSING, ID_ABOUT}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(toolBar->GetToolEnabled(id));
    }
    for (int id : std::vector<int>{wxID_EXIT, ID_PROGRAM_SETTINGS, ID_RETINEX_SETTINGS, wxID_HELP_CONTENTS, ID_ABOUT})
        EXPECT_TRUE(menuBar->IsEnabled(id)) << id;

    // The Retinex item names the current mode, or none for an unknown mode.
    EXPECT_EQ(menuBar->GetLabel(ID_RETINEX), "Retinex (Scenic Mode)");
    // This changes the setting directly. The label only follows on the next update-UI pass, which
    // is why the window is updated again.
    App().GetSettings()->GetRetinexSettings().processmode = RETINEX_MODE_HIGH_CONTRAST;
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(menuBar->GetLabel(ID_RETINEX), "Retinex (High-Contrast Mode)");
    App().GetSettings()->GetRetinexSettings().processmode = 7;
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(menuBar->GetLabel(ID_RETINEX), "Retinex ()");
}

// Moves and resizes the frame, then exits. The settings keys must be written in kStoredKeys order
// ahead of the history group, with the geometry as WxH+X+Y. A second start must put the frame
// back.
TEST_F(StartUpTest, ExitWritesTheEightKeysAndASecondStartRestoresTheGeometry)
{
    MainWindowFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    // Sets position (40, 30) and size 700x500.
    frame->SetSize(40, 30, 700, 500);
    // The window manager applies moves and resizes later. Waiting for both makes the geometry
    // saved at exit the one requested here.
    ASSERT_TRUE(PumpUntil([&] {
        return frame->GetSize() == wxSize(700, 500) && frame->GetPosition() == wxPoint(40, 30);
    }));
    // Exiting is what writes the settings file.
    StopApp();

    const std::vector<std::string> lines = FileLines(lumenade::SettingsFilePath().utf8_string());
    std::vector<std::string> keys;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        // Only the top-level keys count, and they stop at the first group header.
        if (line[0] == '[')
            break;  // the file history's group follows the settings
        // The text before '=' is the key. A line without '=' is taken whole, since find returns
        // npos.
        keys.push_back(line.substr(0, line.find('=')));
    }
    // Comparing whole vectors checks the key set, their order, and that nothing extra is written.
    const std::vector<std::string> expected(std::begin(ProgramSettings::kStoredKeys),
                                            std::end(ProgramSettings::kStoredKeys));
    EXPECT_EQ(keys, expected);
    // 700x500+40+30 is width x height + x + y. There is no leading M because the frame is not
    // maximized.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MainWindowGeometry=700x500+40+30"), lines.end());

    // The second start reads the file written above.
    ASSERT_TRUE(StartApp());
    frame = Frame();
    ASSERT_NE(frame, nullptr);
    // Waits for the position, since the window manager may place the frame after it is shown. The
    // size is then checked directly.
    EXPECT_TRUE(PumpUntil([&] { return frame->GetPosition() == wxPoint(40, 30); }));
    EXPECT_EQ(frame->GetSize(), wxSize(700, 500));
    EXPECT_EQ(frame->GetPosition(), wxPoint(40, 30));
}

// The first Exit is vetoed by the stubborn document, yet it still closes the batch documents. 300
// ms later a timer lifts the veto and exits again. That must end the loop and leave no frame and
// no document.
TEST_F(StartUpTest, CancelledExitKeepsTheProgramRunning)
{
    // Opens one batch document, so the test can show it is closed even though the exit is
    // cancelled.
    ASSERT_TRUE(SendCommand(ID_BATCH_PROCESSING));
    ASSERT_EQ(App().GetBatchDocManager()->GetDocuments().size(), 1u);

    // Registered with the document manager in its constructor. The raw pointer is kept so the flag
    // can be flipped from the timer.
    auto* stubborn = new StubbornDocument(DocManager());

    // Declared outside the lambda so it lives until RunMainLoop returns. A timer local to the
    // lambda would be gone before it fired.
    wxTimer timer;
    bool stillRunningAfterCancel = false;
    bool batchClosed = false;
    // Expected true: the loop must end through the second Exit.
    const bool endedByItself = RunMainLoop([&] {
        SendCommand(wxID_EXIT);  // the document refuses: nothing may end
        // A loop told to end would be gone long before this runs.
        wxTheApp->CallAfter([] {});
        // If the first Exit had ended the loop, this handler would never run, and both flags would
        // stay false.
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            stillRunningAfterCancel = Frame() != nullptr && Frame()->IsShown();
            // The batch documents are closed without asking even so.
            batchClosed = App().GetBatchDocManager()->GetDocuments().empty();
            // Lifts the veto before the second Exit, so the document closes and the program ends.
            stubborn->m_allowClose = true;
            SendCommand(wxID_EXIT);
        });
        timer.StartOnce(300);
    });
    EXPECT_TRUE(endedByItself);
    EXPECT_TRUE(stillRunningAfterCancel);
    EXPECT_TRUE(batchClosed);
    // After the real exit, no main frame is left.
    EXPECT_EQ(App().FindMainFrame(), nullptr);
    EXPECT_TRUE(DocManager()->GetDocuments().empty());
}

// RETINEXHOME points at a fresh folder that already holds maskdir. The Retinex home must become
// that maskdir with a trailing slash, and a four-byte MeMiNfO file must appear in it.
TEST_F(StartUpTest, MemoryInformationGoesIntoAnExistingWorkingDirectory)
{
    // Stopped first, so the next start reads the variable set below.
    StopApp();
    const std::string home = lumenade_test::MakeTempDir("retinexhome");
    ASSERT_TRUE(wxMkdir(home + "/maskdir"));
    ::setenv("RETINEXHOME", home.c_str(), 1);
    ASSERT_TRUE(StartApp());
    EXPECT_EQ(App().GetSettings()->GetRetinexHome(), home + "/maskdir/");
    EXPECT_EQ(lumenade_test::ReadFile(home + "/maskdir/MeMiNfO").size(), 4u);
    ::unsetenv("RETINEXHOME");
}

// The main frame's bar and one from CreateMenuBar must both have the eight menus with the same
// items, ids, labels and kinds. Detect Edges must be a two-entry submenu, ID_SERVO must be absent,
// and three help strings must match.
TEST_F(StartUpTest, EveryMenuBarHasTheSameItemsInOrder)
{
    // A null label skips the label check. ID_RETINEX uses one because its label names the current
    // Retinex mode.
    struct Item
    {
        int id;  // wxID_SEPARATOR for a separator
        const char* label;
    };
    const std::vector<std::vector<Item>> menus = {
        {{wxID_NEW, "&New...\tCtrl+N"}, {wxID_OPEN, "&Open...\tCtrl+O"}, {wxID_CLOSE, "&Close..."},
         {ID_CLOSE_ALL, "Close All"}, {wxID_SEPARATOR, ""}, {wxID_SAVE, "&Save\tCtrl+S"},
         {wxID_SAVEAS, "Save &as..."}, {wxID_SEPARATOR, ""}, {wxID_PREVIEW, "Print Pre&view"},
         {wxID_PRINT, "&Print\tCtrl+P"}, {wxID_PRINT_SETUP, "Print Setup"}, {wxID_SEPARATOR, ""},
         {ID_BATCH_PROCESSING, "&Batch Processing"}, {wxID_SEPARATOR, ""}, {wxID_EXIT, "E&xit"}},
        {{ID_UNDO, "&Undo\tCtrl+Z"}, {ID_REDO, "&Redo\tCtrl+Y"}, {wxID_SEPARATOR, ""},
         {ID_CUT, "Cu&t\tCtrl+X"}, {ID_COPY, "&Copy\tCtrl+C"}, {ID_PASTE, "&Paste\tCtrl+V"},
         {ID_PASTE_AS_NEW_DOCUMENT, "Paste as new document"}},
        {{ID_AUTOZOOM, "AutoZoom"}, {wxID_SEPARATOR, ""}, {ID_ZOOM_25, "Zoom 25%"},
         {ID_ZOOM_33, "Zoom 33%"}, {ID_ZOOM_50, "Zoom 50%"}, {ID_ZOOM_67, "Zoom 67%"},
         {ID_ZOOM_75, "Zoom 75%"}, {ID_ZOOM_100, "Zoom 100%"}, {ID_ZOOM_200, "Zoom 200%"},
         {ID_ZOOM_400, "Zoom 400%"}, {ID_ZOOM_800, "Zoom 800%"}},
        {{ID_ROTATE_FLIP, "&Rotate / Flip..."}, {ID_CROP, "Cro&p"}, {ID_RESIZE, "Res&ize..."},
         {ID_VIEW_STATISTICS, "View Statistics..."}},
        {{ID_RETINEX, nullptr}, {wxID_SEPARATOR, ""}, {ID_AUTOLEVELS, "Autolevels"}, {ID_BLUR, "Blur"},
         {ID_CURVES, "Curves..."}, {ID_DESPECKLE, "Despeckle"}, {ID_DETECT_EDGES, "Detect Edges"},
         {ID_GAMMA, "Gamma..."}, {ID_GRAYSCALE, "Grayscale"},
         {ID_HISTOGRAM_EQUALIZATION, "Histogram Equalization"}, {ID_LEVELS, "Levels..."},
         {ID_NEGATIVE, "Negative"}, {ID_SHARPEN, "Sharpen..."}, {ID_VARIATIONS, "Variations..."}},
        {{ID_REMOVE_CURRENT_IMAGE, "Remove current image"},
         {ID_REMOVE_OTHER_IMAGES, "Remove all other images"}, {wxID_SEPARATOR, ""},
         {ID_PAGE_FIRST, "&First"}, {ID_PAGE_PREVIOUS, "&Previous"}, {ID_PAGE_NEXT, "&Next"},
         {ID_PAGE_LAST, "&Last"}},
        {{ID_PROGRAM_SETTINGS, "Lumenade"}, {wxID_SEPARATOR, ""}, {ID_RETINEX_SETTINGS, "Retinex"}},
        {{wxID_HELP_CONTENTS, "&Help Topics"}, {ID_ABOUT, "&About"}},
    };

    // The main frame's bar and a fresh one, as every image frame gets.
    std::unique_ptr<LumenadeMenuBar> fresh(App().CreateMenuBar());
    // The static_cast gives both list elements the type wxMenuBar*, so the braced list can deduce
    // one type.
    for (wxMenuBar* bar : {Frame()->GetMenuBar(), static_cast<wxMenuBar*>(fresh.get())}) {
        ASSERT_EQ(bar->GetMenuCount(), menus.size());
        for (size_t m = 0; m < menus.size(); ++m) {
            SCOPED_TRACE(bar->GetMenuLabel(m).utf8_string());
            const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
            // The main frame's File menu may end with file history entries.
            ASSERT_GE(items.size(), menus[m].size());
            // Only the File menu (m == 0) may have more items than listed. Every other menu must
            // match exactly.
            if (m != 0) {
                EXPECT_EQ(items.size(), menus[m].size());
            }
            size_t i = 0;
            // Stops at the listed count, so history entries after File's listed items are never
            // compared.
            for (auto node = items.GetFirst(); node && i < menus[m].size(); node = node->GetNext(), ++i) {
                const wxMenuItem* item = node->GetData();
                const Item& want = menus[m][i];
                // Only the separator kind is checked; its id is not compared.
                if (want.id == wxID_SEPARATOR) {
                    EXPECT_TRUE(item->IsSeparator()) << i;
                    continue;
                }
                EXPECT_EQ(item->GetId(), want.id) << i;
                if (want.label) {
                    EXPECT_EQ(item->GetItemLabel().utf8_string(), want.label) << i;
                }
                // No listed item is a check or radio item.
                EXPECT_EQ(item->GetKind(), wxITEM_NORMAL) << i;
            }
        }
        // FindItem searches submenus too, so this finds Detect Edges inside the Tools menu.
        const wxMenuItem* edges = bar->FindItem(ID_DETECT_EDGES);
        ASSERT_NE(edges, nullptr);
        ASSERT_TRUE(edges->IsSubMenu());
        const wxMenuItemList& sub = edges->GetSubMenu()->GetMenuItems();
        ASSERT_EQ(sub.size(), 2u);
        EXPECT_EQ(sub[0]->GetId(), ID_EDGES_LATERAL_INHIBITION);
        EXPECT_EQ(sub[0]->GetItemLabel(), "Lat. Inhib.");
        EXPECT_EQ(sub[1]->GetId(), ID_EDGES_SOBEL);
        EXPECT_EQ(sub[1]->GetItemLabel(), "Sobel");
        // The id exists among the command ids, but neither bar carries an item for it.
        EXPECT_EQ(bar->FindItem(ID_SERVO), nullptr);
        EXPECT_EQ(bar->GetHelpString(wxID_EXIT), "Quit program (close all windows)");
        EXPECT_EQ(bar->GetHelpString(wxID_CLOSE), "Close this file");
        EXPECT_EQ(bar->GetHelpString(ID_BATCH_PROCESSING), "Display a new batch dialog");
    }
}
