// The program settings dialog and the main frame's command that opens it.
#include "settings/lumenade_settings_dialog.h"

#include <climits>
#include <functional>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "controls/dir_browse_button.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/main_window_frame.h"
#include "shell/program_settings.h"
#include "support/app_fixture.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"

namespace {

/// The dialog's unnamed controls, in creation order.
struct SettingsControls
{
    // Sorts the dialog's direct children into three lists by type and skips every other child,
    // such as labels. The indices the tests use (boxes[1] for the batch row, texts[3] for
    // AutoZoom) rely on GetChildren keeping creation order.
    explicit SettingsControls(LumenadeSettingsDialog* dialog)
    {
        for (wxWindow* child : dialog->GetChildren()) {
            if (auto* box = dynamic_cast<wxCheckBox*>(child))
                boxes.push_back(box);
            else if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                texts.push_back(text);
            else if (auto* button = dynamic_cast<DirBrowseButton*>(child))
                browse.push_back(button);
        }
    }
    // boxes: fixed open dir, batch dir specified, commands' output, batch
    // progress, TIFF messages. texts: open, batch, scratch, AutoZoom.
    std::vector<wxCheckBox*> boxes;
    std::vector<wxTextCtrl*> texts;
    std::vector<DirBrowseButton*> browse;
};

using lumenade_test::ClickCheckBox;

// Each test builds one parentless dialog over the fixture's own ProgramSettings and drives it
// without a modal loop.
class SettingsDialogTest : public ::testing::Test
{
protected:
    // Destroy on a top-level wx window defers the deletion, so pending events are pumped here to
    // remove the dialog before m_settings, which it was given a pointer to, goes away.
    void TearDown() override
    {
        if (m_dialog)
            m_dialog->Destroy();
        lumenade_test::PumpEvents();
    }
    // Mirrors the start of ShowModal: the controls are filled from m_settings, so a test sets
    // m_settings before calling this.
    SettingsControls Open()
    {
        m_dialog = new LumenadeSettingsDialog(nullptr, wxID_ANY, &m_settings);
        m_dialog->TransferDataToWindow();
        return SettingsControls(m_dialog);
    }
    // Does what the OK button does; the && means a failed Validate transfers nothing into
    // m_settings.
    bool PressOk() { return m_dialog->Validate() && m_dialog->TransferDataFromWindow(); }

    ProgramSettings m_settings;
    LumenadeSettingsDialog* m_dialog = nullptr;
};

// Fresh ProgramSettings show three empty directory texts, an AutoZoom of "100" and every box off;
// with boxes 0 and 1 off their rows are disabled, while the scratch row has no box and stays
// enabled.
TEST_F(SettingsDialogTest, FreshSettingsShowEmptyDirectoriesAndDisabledFixedRows)
{
    SettingsControls c = Open();
    ASSERT_EQ(c.boxes.size(), 5u);
    ASSERT_EQ(c.texts.size(), 4u);
    ASSERT_EQ(c.browse.size(), 3u);
    EXPECT_EQ(m_dialog->GetTitle(), "Lumenade Settings");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(c.texts[i]->GetValue().empty());
    EXPECT_EQ(c.texts[3]->GetValue(), "100");
    for (wxCheckBox* box : c.boxes)
        EXPECT_FALSE(box->GetValue()) << box->GetLabel();
    EXPECT_FALSE(c.texts[0]->IsEnabled());
    EXPECT_FALSE(c.browse[0]->IsEnabled());
    EXPECT_FALSE(c.texts[1]->IsEnabled());
    EXPECT_FALSE(c.browse[1]->IsEnabled());
    EXPECT_TRUE(c.texts[2]->IsEnabled());
    EXPECT_TRUE(c.browse[2]->IsEnabled());
    // Each directory text sits at the left of its button.
    for (int i = 0; i < 3; ++i) {
        // Button i and text i belong together because both lists keep creation order; GetTextCtrl
        // is the text the button fills.
        EXPECT_EQ(c.browse[i]->GetTextCtrl(), c.texts[i]);
        EXPECT_LT(c.texts[i]->GetPosition().x, c.browse[i]->GetPosition().x);
        EXPECT_EQ(c.texts[i]->GetPosition().y, c.browse[i]->GetPosition().y);
    }
    EXPECT_EQ(c.browse[0]->GetMessage(), "Select Default Open Directory");
    EXPECT_EQ(c.browse[1]->GetMessage(), "Select Batch Output Directory");
    EXPECT_EQ(c.browse[2]->GetMessage(), "Select Scratch Directory");
}

TEST_F(SettingsDialogTest, TheFixedBoxesEnableTheirRowsAndOkStoresEveryControl)
{
    SettingsControls c = Open();
    // ClickCheckBox sends the click event so the dialog's enabling handler runs; the later
    // SetValue calls on boxes 2 to 4 raise no event, which is enough because those boxes enable
    // nothing.
    ClickCheckBox(c.boxes[1], true);
    EXPECT_TRUE(c.texts[1]->IsEnabled());
    EXPECT_TRUE(c.browse[1]->IsEnabled());
    EXPECT_FALSE(c.texts[0]->IsEnabled());
    ClickCheckBox(c.boxes[1], false);
    EXPECT_FALSE(c.texts[1]->IsEnabled());
    EXPECT_FALSE(c.browse[1]->IsEnabled());
    EXPECT_TRUE(c.texts[2]->IsEnabled());
    ClickCheckBox(c.boxes[1], true);

    c.texts[0]->ChangeValue("/home/me/photos//");  // disabled, stored all the same
    c.texts[1]->ChangeValue("/home/me/out/");
    c.texts[2]->ChangeValue("/");
    c.texts[3]->ChangeValue("150% or so");
    for (int i = 2; i < 5; ++i)
        c.boxes[i]->SetValue(true);
    ASSERT_TRUE(PressOk());
    // Box 0 was never clicked, so the fixed open directory stays off, yet its disabled text is
    // still stored, with its trailing slashes dropped; "/" alone stays "/".
    EXPECT_FALSE(m_settings.m_FixedOpenDirectory);
    EXPECT_EQ(m_settings.m_OpenDirectory, "/home/me/photos");
    EXPECT_TRUE(m_settings.m_BatchOutputDirSpecified);
    EXPECT_EQ(m_settings.m_BatchOutputDir, "/home/me/out");
    EXPECT_EQ(m_settings.m_ScratchDir, "/");
    EXPECT_EQ(m_settings.m_AutoZoomMax, 150);
    EXPECT_TRUE(m_settings.m_DebugExternalCommands);
    EXPECT_TRUE(m_settings.m_ShowBatchProgress);
    EXPECT_TRUE(m_settings.m_ShowTIFFErrors);

    // "none" has no leading number, so it is stored as 0.
    c.texts[3]->ChangeValue("none");
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(m_settings.m_AutoZoomMax, 0);
}

TEST_F(SettingsDialogTest, NothingTypedIsRefusedAndTheAutoZoomTextIsItsLeadingNumber)
{
    SettingsControls c = Open();
    const struct
    {
        const char* text;
        int stored;
    } cases[] = {
        {"3200", 3200},
        {"0", 0},
        {"150% or so", 150},
        {"12px", 12},
        {"none", 0},
        {"", 0},
        {"-5", -5},
        {"5000", 5000},
        // Too large for the setting: the largest it holds, which limits no
        // zoom either, never a wrapped number (1215752191).
        {"99999999999", INT_MAX},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // Reset before each case, so a case that stored nothing shows 77 instead of the previous
        // case's value.
        m_settings.m_AutoZoomMax = 77;
        c.texts[3]->ChangeValue(k.text);
        // OK always closes the dialog, and without a word: a message box
        // would fail the test.
        EXPECT_TRUE(PressOk());
        EXPECT_EQ(m_settings.m_AutoZoomMax, k.stored);
    }
}

// A batch-directory flag that is already set enables that row's button as soon as the dialog
// opens, and a stored AutoZoom of 0 is shown as "0".
TEST_F(SettingsDialogTest, StoredSettingsOpenWithTheirRowsEnabled)
{
    m_settings.m_FixedOpenDirectory = true;
    m_settings.m_OpenDirectory = "/data/in";
    m_settings.m_BatchOutputDirSpecified = true;
    m_settings.m_AutoZoomMax = 0;
    SettingsControls c = Open();
    EXPECT_TRUE(c.boxes[0]->GetValue());
    EXPECT_TRUE(c.texts[0]->IsEnabled());
    EXPECT_TRUE(c.browse[1]->IsEnabled());
    EXPECT_EQ(c.texts[0]->GetValue(), "/data/in");
    EXPECT_EQ(c.texts[3]->GetValue(), "0");
}

// ---------------------------------------------------------------------------
// The main frame's command
// ---------------------------------------------------------------------------

class AnswerSettings : public wxExpectModalBase<LumenadeSettingsDialog>
{
public:
    // Stands in for ShowModal under wxTEST_DIALOG; meanwhile, when given, runs first to act as
    // other code changing the settings while the dialog is open.
    explicit AnswerSettings(int result, std::function<void()> meanwhile = {})
        : m_result(result), m_meanwhile(std::move(meanwhile))
    {
    }

protected:
    // Fills the dialog, types a scratch directory and a zoom, then on OK validates and transfers
    // as the OK button would; a refused transfer answers wxID_CANCEL, so the caller sees it as not
    // accepted.
    int OnInvoked(LumenadeSettingsDialog* dialog) const override
    {
        if (m_meanwhile)
            m_meanwhile();
        dialog->TransferDataToWindow();
        SettingsControls c(dialog);
        // The trailing slash is expected to be dropped on OK, giving "/scratch".
        c.texts[2]->ChangeValue("/scratch/");
        c.texts[3]->ChangeValue("250");
        if (m_result == wxID_OK && !(dialog->Validate() && dialog->TransferDataFromWindow()))
            return wxID_CANCEL;
        return m_result;
    }

private:
    int m_result;
    std::function<void()> m_meanwhile;
};

class ProgramSettingsCommandTest : public lumenade_test::AppFixture
{
protected:
    // Sends the menu command straight to the frame's handler, which opens the dialog that
    // wxTEST_DIALOG then answers.
    void Command()
    {
        wxCommandEvent menu(wxEVT_MENU, ID_PROGRAM_SETTINGS);
        Frame()->GetEventHandler()->ProcessEvent(menu);
    }
    // A reference into the application's own settings, so reads after Command see whatever the
    // handler stored.
    ProgramSettings& Settings() { return App().GetSettings()->GetProgramSettings(); }
};

TEST_F(ProgramSettingsCommandTest, OnlyOkChangesTheApplicationsSettings)
{
    // Snapshot taken before Cancel, to show that Cancel changes neither value.
    const wxString scratch = Settings().m_ScratchDir;
    const int zoom = Settings().m_AutoZoomMax;
    wxTEST_DIALOG(Command(), AnswerSettings(wxID_CANCEL));
    EXPECT_EQ(Settings().m_ScratchDir, scratch);
    EXPECT_EQ(Settings().m_AutoZoomMax, zoom);

    wxTEST_DIALOG(Command(), AnswerSettings(wxID_OK));
    EXPECT_EQ(Settings().m_ScratchDir, "/scratch");
    EXPECT_EQ(Settings().m_AutoZoomMax, 250);
}

// The expected value shows that after Cancel the application's settings still hold the change made
// while the dialog was open.
TEST_F(ProgramSettingsCommandTest, CancelKeepsWhatOtherWindowsStoredMeanwhile)
{
    // A batch run keeps the event loop turning and may store its output
    // directory while the dialog is open.
    wxTEST_DIALOG(Command(), AnswerSettings(wxID_CANCEL, [this] {
                      // Runs inside OnInvoked, that is while the dialog is open; SetBatchOutputDir
                      // reports success here.
                      EXPECT_TRUE(Settings().SetBatchOutputDir("/batch/run"));
                  }));
    EXPECT_EQ(Settings().m_BatchOutputDir, "/batch/run");
}

}  // namespace
