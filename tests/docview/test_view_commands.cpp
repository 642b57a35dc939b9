// The image view's commands: which are enabled when, what each submits,
// the Sharpen and Gamma prompts, and refusing commands while a tool runs.
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/cmdproc.h>
#include <wx/timer.h>

#include "controls/number_prompt_answer.h"
#include "docview/image_document.h"
#include "docview/image_view.h"
#include "docview/view_commands_fixture.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "support/gui_test.h"
#include "support/test_env.h"
#include "tools/progress_dialog_driver.h"

namespace {

using lumenade_test::AnswerNumberPrompt;
using lumenade_test::NumberPromptRecord;
using lumenade_test::ProgressDialogDriver;

using lumenade_test::FileLines;

/// A tool's arguments without the values of the exchange-file switches,
/// which differ from run to run.
std::vector<std::string> SwitchesOf(const std::vector<std::string>& args)
{
    // Copies every argument, but after -i, -o or -u the extra increment also skips the value that
    // follows, so {"-i","a.bmp","-F","10"} becomes {"-i","-F","10"}; a switch in last place simply
    // ends the loop.
    std::vector<std::string> kept;
    for (size_t i = 0; i < args.size(); ++i) {
        kept.push_back(args[i]);
        if (args[i] == "-i" || args[i] == "-o" || args[i] == "-u")
            ++i;
    }
    return kept;
}

/// The value after a switch, or "" when it is missing.
std::string ValueAfter(const std::vector<std::string>& args, const std::string& sw)
{
    // Stopping at i + 1 < size keeps args[i + 1] in range, so a switch in last place counts as
    // missing; the first occurrence wins.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == sw)
            return args[i + 1];
    return {};
}

// Returns a reference into the application's settings, so the tests assign fields that the next
// command then reads, as the Gamma and Retinex tests rely on.
RetinexSettings& AppRetinexSettings()
{
    return wxGetApp().GetSettings()->GetRetinexSettings();
}

// Adds nothing: the document, view, picture and helpers such as Command, Enabled and Select all
// come from the fixture.
class ViewCommandsTest : public lumenade_test::ViewCommandsFixture
{
};

// Commands whose rule is "always, unless a tool runs on the document".
const int kAlwaysIds[] = {
    wxID_CLOSE, wxID_SAVEAS, wxID_PREVIEW, wxID_PRINT, ID_AUTOZOOM, ID_ZOOM_25, ID_ZOOM_100,
    ID_ZOOM_800, ID_ROTATE_FLIP, ID_RESIZE, ID_VIEW_STATISTICS, ID_SELECTION_TOOL, ID_RETINEX,
    ID_RETINEX_SCENIC, ID_RETINEX_PORTRAIT, ID_SERVO, ID_AUTOLEVELS, ID_BLUR, ID_CURVES,
    ID_DESPECKLE, ID_EDGES_LATERAL_INHIBITION, ID_EDGES_SOBEL, ID_GAMMA, ID_GRAYSCALE,
    ID_HISTOGRAM_EQUALIZATION, ID_LEVELS, ID_NEGATIVE, ID_SHARPEN, ID_VARIATIONS,
    ID_REMOVE_CURRENT_IMAGE, ID_REMOVE_OTHER_IMAGES,
};
// These need a rectangle drawn with the selection tool on, in addition to the "always" rule.
const int kSelectionIds[] = {ID_CUT, ID_COPY, ID_CROP};
// These need a version to go to; the first test places the current version in the middle so that
// all four can be on at once.
const int kHistoryIds[] = {ID_PAGE_FIRST, ID_PAGE_PREVIOUS, ID_PAGE_NEXT, ID_PAGE_LAST};

TEST_F(ViewCommandsTest, EveryRuleWithAndWithoutASelectionAndWhileBusy)
{
    // Two versions with the first current: both directions of the history
    // have somewhere to go, and the document is modified.
    m_doc->AddImage(new wxImage(m_picture.Copy()));
    // Adding from version 0 drops what followed it (the Crop/Cut test shows this), so these steps
    // end with three versions and the middle one current.
    m_doc->GoToImage(0);
    m_doc->AddImage(new wxImage(m_picture.Copy()));
    m_doc->AddImage(new wxImage(m_picture.Copy()));
    m_doc->GoToImage(1);
    const wxRect rect(1, 1, 3, 2);

    // The states build on each other in this order: the selection stays through the later states,
    // and DOCUMENT_BUSY re-enables the view so that busy alone is the cause of the refusal.
    enum State { PLAIN, SELECTION, VIEW_DISABLED, DOCUMENT_BUSY };
    for (State state : {PLAIN, SELECTION, VIEW_DISABLED, DOCUMENT_BUSY}) {
        SCOPED_TRACE(state);
        if (state == SELECTION) {
            Command(ID_SELECTION_TOOL);
            Select(&rect);
        }
        if (state == VIEW_DISABLED)
            m_view->Enable(false);
        if (state == DOCUMENT_BUSY) {
            m_view->Enable(true);
            m_doc->SetBusy(true);
        }
        // Only the plain and selection states leave commands available; the disabled view and the
        // busy document must each switch off every rule.
        const bool usable = state == PLAIN || state == SELECTION;
        for (int id : kAlwaysIds)
            EXPECT_EQ(Enabled(id), usable) << "id " << id;
        for (int id : kHistoryIds)
            EXPECT_EQ(Enabled(id), usable) << "id " << id;
        // The document is modified here because the current version is not version 0.
        EXPECT_EQ(Enabled(wxID_SAVE), usable);  // modified
        // The selection made in the SELECTION state is still there in the two later states, so
        // this checks that disabling overrides it.
        for (int id : kSelectionIds)
            EXPECT_EQ(Enabled(id), usable && state == SELECTION) << "id " << id;
        // Paste is only checked in one direction: it is never asserted to be on, only that it is
        // off while commands are unavailable.
        EXPECT_FALSE(Enabled(ID_PASTE) && !usable);
    }
    // Clears the busy flag so that the document is not left busy after the test.
    m_doc->SetBusy(false);
}

TEST_F(ViewCommandsTest, HistoryAndSaveRulesFollowTheDocument)
{
    // Just opened: one version, the one on disk.
    EXPECT_FALSE(Enabled(wxID_SAVE));
    EXPECT_FALSE(Enabled(ID_PAGE_PREVIOUS));
    EXPECT_FALSE(Enabled(ID_PAGE_NEXT));
    // The new version is the last one and differs from the file on disk, so Save and First come on
    // while Last stays off.
    m_doc->AddImage(new wxImage(m_picture.Copy()));
    EXPECT_TRUE(Enabled(wxID_SAVE));
    EXPECT_TRUE(Enabled(ID_PAGE_FIRST));
    EXPECT_FALSE(Enabled(ID_PAGE_LAST));
    // Save follows whether the current version is the one on disk, not whether any edit was made.
    m_doc->GoToImage(0);
    EXPECT_FALSE(Enabled(wxID_SAVE));
    EXPECT_FALSE(Enabled(ID_PAGE_PREVIOUS));
    EXPECT_TRUE(Enabled(ID_PAGE_NEXT));
}

TEST_F(ViewCommandsTest, CutCopyAndCropNeedARectangleDrawnSinceTheToolWasTurnedOn)
{
    const wxRect rect(0, 0, 2, 2);
    Select(&rect);  // tool off: a reported rectangle is not enough
    EXPECT_FALSE(Enabled(ID_CROP));
    Command(ID_SELECTION_TOOL);
    {
        // The update event for the tool's own id reports whether the tool is on.
        wxUpdateUIEvent tool(ID_SELECTION_TOOL);
        m_view->ProcessEvent(tool);
        EXPECT_TRUE(tool.GetChecked());
    }
    EXPECT_FALSE(Enabled(ID_CROP));  // turning it on drops the old rectangle
    Select(&rect);
    EXPECT_TRUE(Enabled(ID_CROP));
    EXPECT_TRUE(Enabled(ID_CUT));
    Command(ID_SELECTION_TOOL);  // off
    EXPECT_FALSE(Enabled(ID_COPY));
    Command(ID_SELECTION_TOOL);  // on again
    EXPECT_FALSE(Enabled(ID_COPY));
    Select(&rect);
    EXPECT_TRUE(Enabled(ID_COPY));
    m_doc->AddImage(new wxImage(m_picture.Copy()));  // any change of the image
    EXPECT_FALSE(Enabled(ID_COPY));
}

TEST_F(ViewCommandsTest, CropCutAndCopyWorkOnTheSelection)
{
    const wxRect rect(1, 1, 3, 2);
    Command(ID_SELECTION_TOOL);
    Select(&rect);
    Command(ID_CROP);
    // Crop adds a version: the rectangle at (1,1) of size 3x2 gives a 3x2 image whose pixel (0,0)
    // is the picture's pixel (1,1).
    ASSERT_EQ(m_doc->GetImageCount(), 2);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetWidth(), 3);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetHeight(), 2);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(0, 0), m_picture.GetRed(1, 1));

    Command(ID_PAGE_PREVIOUS);  // undo
    EXPECT_EQ(m_doc->GetCurrentImageIndex(), 0);
    Command(ID_SELECTION_TOOL);
    Select(&rect);
    // Cut keeps the picture's size; pixel (3,2) lies inside the rectangle's columns 1..3 and rows
    // 1..2 and reads red 255 afterwards.
    Command(ID_CUT);
    ASSERT_EQ(m_doc->GetImageCount(), 2);  // the crop was the later version
    EXPECT_EQ(m_doc->GetCurrentImage()->GetWidth(), 6);
    EXPECT_EQ(m_doc->GetCurrentImage()->GetRed(3, 2), 255);

    // Turning the tool off and on again drops the old rectangle, so a new one must be drawn before
    // Copy is enabled.
    Command(ID_SELECTION_TOOL);
    Command(ID_SELECTION_TOOL);
    Select(&rect);
    // Copy leaves the history alone: the count is still 2.
    Command(ID_COPY);
    EXPECT_EQ(m_doc->GetImageCount(), 2);
    // The command processor keeps nothing: the history is the undo.
    EXPECT_TRUE(m_doc->GetCommandProcessor()->GetCommands().IsEmpty());
}

TEST_F(ViewCommandsTest, CommandsAreRefusedWhileAToolRunsOnTheDocument)
{
    InstallRecordingTool("negative.exe");
    const wxRect rect(0, 0, 2, 2);
    Command(ID_SELECTION_TOOL);
    Select(&rect);
    for (bool viewDisabled : {true, false}) {
        SCOPED_TRACE(viewDisabled ? "view disabled" : "document busy");
        if (viewDisabled)
            m_view->Enable(false);
        else
            m_doc->SetBusy(true);
        // Sent directly, as a stale menu or an accelerator would.
        Command(ID_CROP);
        Command(ID_CUT);
        Command(ID_NEGATIVE);
        Command(ID_SHARPEN);  // no prompt may open
        Command(ID_GAMMA);
        // Neither Crop nor Cut nor any tool added a version in either state.
        EXPECT_EQ(m_doc->GetImageCount(), 1);
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(ArgumentsFile("negative.exe"))));
        if (viewDisabled)
            m_view->Enable(true);
        else
            m_doc->SetBusy(false);
    }
    // Once the view is enabled and the document is idle again, the same selection still crops, so
    // the refusal came only from the state.
    Command(ID_CROP);
    EXPECT_EQ(m_doc->GetImageCount(), 2);
}

TEST_F(ViewCommandsTest, SharpenPromptTakesAFactorAboveZeroUpToTen)
{
    InstallRecordingTool("sharpen.exe");
    NumberPromptRecord record;
    {
        ProgressDialogDriver driver;
        // The answers are tried in order; each refused one leaves the prompt open for the next.
        wxTEST_DIALOG(Command(ID_SHARPEN),
                      AnswerNumberPrompt(&record, {"0", "0.0004", "10.5", "-1", "1e999", "10"}));
    }
    EXPECT_EQ(record.title, "Sharpen Image");
    // The prompt starts from the settings, shown with three decimals.
    EXPECT_EQ(record.initialText, "0.200");
    // 0.0004 would reach the tool as 0.000.
    EXPECT_EQ(record.refused,
              (std::vector<std::string>{"0", "0.0004", "10.5", "-1", "1e999"}));
    EXPECT_EQ(record.accepted, "10");
    const auto args = FileLines(ArgumentsFile("sharpen.exe"));
    // The accepted factor reaches the tool after -F with three decimals.
    EXPECT_EQ(ValueAfter(args, "-F"), "10.000");
    EXPECT_EQ(m_doc->GetImageCount(), 2);

    // The value is not remembered: the next prompt starts from the settings.
    NumberPromptRecord again;
    // An empty answer list cancels the prompt, so no tool runs and no progress driver is needed.
    wxTEST_DIALOG(Command(ID_SHARPEN), AnswerNumberPrompt(&again, {}));
    EXPECT_EQ(again.initialText, "0.200");
    EXPECT_EQ(m_doc->GetImageCount(), 2);  // cancelled: nothing ran
}

TEST_F(ViewCommandsTest, GammaPromptTakesAnyFactorAboveZero)
{
    InstallRecordingTool("gamma.exe");
    // The gamma prompt starts from this value: 1.8 is shown as "1.800".
    AppRetinexSettings().gammafactor = 1.8;
    NumberPromptRecord record;
    {
        ProgressDialogDriver driver;
        wxTEST_DIALOG(Command(ID_GAMMA),
                      AnswerNumberPrompt(&record, {"0", "0.0004", "-0.5", "1e999", "25"}));
    }
    EXPECT_EQ(record.title, "Gamma Adjust");
    EXPECT_EQ(record.initialText, "1.800");
    // Unlike Sharpen there is no upper limit, so 25 is accepted; 1e999 overflows to infinity and
    // is refused.
    EXPECT_EQ(record.refused, (std::vector<std::string>{"0", "0.0004", "-0.5", "1e999"}));
    EXPECT_EQ(record.accepted, "25");
    EXPECT_EQ(ValueAfter(FileLines(ArgumentsFile("gamma.exe")), "-g"), "25.000");
    // The accepted 25 is not written back into the settings.
    EXPECT_DOUBLE_EQ(AppRetinexSettings().gammafactor, 1.8);
}

TEST_F(ViewCommandsTest, RetinexToolbarModesChangeOnlyTheirOwnRun)
{
    InstallRecordingTool("retinexp.exe");
    ProgressDialogDriver driver;
    // ID_RETINEX follows the mode in the settings, while the toolbar's Scenic and Portrait
    // commands set their own mode for that run only.
    AppRetinexSettings().processmode = RETINEX_MODE_SCENIC;
    Command(ID_RETINEX);
    // SwitchesOf removes the exchange-file names, which change from run to run, so that two runs
    // can be compared.
    const auto scenic = SwitchesOf(FileLines(ArgumentsFile("retinexp.exe")));
    Command(ID_RETINEX_PORTRAIT);
    const auto portrait = SwitchesOf(FileLines(ArgumentsFile("retinexp.exe")));
    EXPECT_NE(scenic, portrait);

    AppRetinexSettings().processmode = RETINEX_MODE_PORTRAIT;
    EXPECT_EQ(ItemText(ID_RETINEX), "Retinex (Portrait Mode)");
    Command(ID_RETINEX_SCENIC);
    EXPECT_EQ(SwitchesOf(FileLines(ArgumentsFile("retinexp.exe"))), scenic);
    EXPECT_EQ(AppRetinexSettings().processmode, RETINEX_MODE_PORTRAIT);
    EXPECT_EQ(ItemText(ID_RETINEX), "Retinex (Portrait Mode)");
    Command(ID_RETINEX);
    EXPECT_EQ(SwitchesOf(FileLines(ArgumentsFile("retinexp.exe"))), portrait);
    // Four runs, each adding a version to the original: 1 + 4 = 5.
    EXPECT_EQ(m_doc->GetImageCount(), 5);

    AppRetinexSettings().processmode = RETINEX_MODE_HIGH_CONTRAST;
    EXPECT_EQ(ItemText(ID_RETINEX), "Retinex (High-Contrast Mode)");
    // A mode value with no name of its own gives a label with empty parentheses.
    AppRetinexSettings().processmode = 7;
    EXPECT_EQ(ItemText(ID_RETINEX), "Retinex ()");
}

TEST_F(ViewCommandsTest, AToolRunDisablesOnlyItsOwnDocument)
{
    // A slow tool, so the run can be looked at from inside.
    const std::string path = m_tools->Dir() + "/negative.exe";
    // The script reads -i and -o, sleeps for half a second and then copies its input to its
    // output, so the run lasts long enough for the 20 ms probe to fire during it.
    ASSERT_TRUE(lumenade_test::WriteFile(
        path, "#!/bin/sh\nwhile [ $# -gt 0 ]; do case \"$1\" in -i) in=\"$2\"; shift;; "
              "-o) out=\"$2\"; shift;; esac; shift; done\nsleep 0.5\ncp \"$in\" \"$out\"\n"));
    // Without the execute bits the tool could not be started at all.
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    ImageView* other = OpenPicture(m_picture, "other.bmp");
    ASSERT_NE(other, nullptr);

    // A timer whose Notify calls a lambda; it fires while Command(ID_NEGATIVE) is still waiting
    // for the tool, and so looks at the run from inside.
    struct Probe : wxTimer
    {
        std::function<void()> tick;
        void Notify() override { tick(); }
    } probe;
    bool sampled = false;
    bool ownNegative = true, ownClose = true, ownSave = true, otherNegative = false, closed = true;
    probe.tick = [&] {
        // Waits until the document reports a running tool, then samples exactly once.
        if (sampled || m_doc->GetBusyCount() == 0)
            return;
        sampled = true;
        ownNegative = Enabled(ID_NEGATIVE);
        ownClose = Enabled(wxID_CLOSE);
        ownSave = Enabled(wxID_SAVE);
        wxUpdateUIEvent e(ID_NEGATIVE);
        other->ProcessEvent(e);
        otherNegative = e.GetEnabled();
        // Closing must be refused while the tool runs.
        closed = m_doc->Close();
    };
    probe.Start(20);
    ProgressDialogDriver driver;
    Command(ID_NEGATIVE);
    probe.Stop();
    ASSERT_TRUE(sampled);
    EXPECT_FALSE(ownNegative);
    EXPECT_FALSE(ownClose);
    EXPECT_FALSE(ownSave);
    EXPECT_TRUE(otherNegative);
    EXPECT_FALSE(closed);
    // The run still adds its version after the refused close.
    EXPECT_EQ(m_doc->GetImageCount(), 2);
    EXPECT_TRUE(Enabled(ID_NEGATIVE));
    // After the run, the view's disable count is back to zero.
    EXPECT_EQ(m_view->GetDisableCount(), 0);
}

}  // namespace
