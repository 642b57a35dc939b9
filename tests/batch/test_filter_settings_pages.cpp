// The batch window's tool settings pages: the command line each page makes
// from its values, the values' checks, and where the pages' first values
// come from.
#include <memory>

#include <gtest/gtest.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "batch/batch_fixture.h"
#include "batch/batch_window_frame.h"
#include "batch/filter_settings_window.h"
#include "batch/gamma_fsw.h"
#include "batch/null_fsw.h"
#include "settings/retinex_settings_dialog.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"
#include "tools/command_line.h"

namespace {

using lumenade_test::BatchFixture;

// Each test opens one batch window and reaches its tool settings pages through GetPage(index).
class FilterPagesTest : public BatchFixture
{
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        m_Frame = OpenBatch();
        ASSERT_NE(m_Frame, nullptr);
    }

    /// The whole command line a page makes, for a fixed input and output.
    static wxString LineOf(FilterSettingsWindow* page, int format)
    {
        std::unique_ptr<CommandLine> line(page->CreateCommandLine(format));
        return line ? line->Build("in.bmp", "/out", true, "p") : wxString("<none>");
    }

    // Builds a line with the same fixed input, output, flag and "p" as LineOf, so a page's line
    // and a hand-made one compare as plain strings.
    static wxString Expected(const CommandLine& line)
    {
        return line.Build("in.bmp", "/out", true, "p");
    }

    // Returns the first direct child of the page of type T, or nullptr when there is none.
    template <class T>
    static T* FindChild(wxWindow* page)
    {
        for (wxWindow* child : page->GetChildren())
            if (T* found = dynamic_cast<T*>(child))
                return found;
        return nullptr;
    }

    /// Shows the page as the window does, types into its number field and
    /// takes the values as the window does; returns whether they were taken.
    static bool TypeFactor(FilterSettingsWindow* page, const wxString& text)
    {
        // The field is first filled from the stored value, then the text is replaced. Because &&
        // stops at a failed Validate, a refused value never reaches TransferDataFromWindow.
        page->TransferDataToWindow();
        FindChild<wxTextCtrl>(page)->ChangeValue(text);
        return page->Validate() && page->TransferDataFromWindow();
    }

    BatchWindowFrame* m_Frame = nullptr;
};

}  // namespace

// The tool choice's pages in their order, each making the command line of
// its tool with the window's output format passed through.
TEST_F(FilterPagesTest, EveryPageMakesItsToolsCommandLine)
{
    // Page 0 is compared with a default RetinexSettings, so this test needs the application's
    // Retinex settings to be at their defaults here.
    const RetinexSettings defaults;
    struct Case
    {
        const char* name;
        std::unique_ptr<CommandLine> expected;
    };
    Case cases[BatchWindowFrame::kPageCount];
    const int f = TOOL_FORMAT_JPEG;
    cases[0] = {"Retinex", std::make_unique<RetinexCommandLine>(f, defaults)};
    cases[1] = {"Autolevels", std::make_unique<NoParamsCommandLine>(f, TOOL_AUTOLEVELS)};
    cases[2] = {"Blur", std::make_unique<NoParamsCommandLine>(f, TOOL_BLUR)};
    cases[3] = {"Despeckle", std::make_unique<NoParamsCommandLine>(f, TOOL_DESPECKLE)};
    cases[4] = {"Edge Detection-- Lat. Inhib.",
                std::make_unique<NoParamsCommandLine>(f, TOOL_EDGE_LATINHIB)};
    cases[5] = {"Edge Detection-- Sobel", std::make_unique<NoParamsCommandLine>(f, TOOL_EDGE_SOBEL)};
    // Gamma 1.4 and Sharpen 0.2 are the factors the pages start with, which show as "1.400" and
    // "0.200". Rotate 0 and Reflect false match each radio box's first button.
    cases[6] = {"Gamma", std::make_unique<GammaCommandLine>(f, 1.4)};
    cases[7] = {"Grayscale", std::make_unique<NoParamsCommandLine>(f, TOOL_GRAYSCALE)};
    cases[8] = {"Histogram Equalization",
                std::make_unique<NoParamsCommandLine>(f, TOOL_HISTOGRAM_EQ)};
    cases[9] = {"Negative", std::make_unique<NoParamsCommandLine>(f, TOOL_NEGATIVE)};
    cases[10] = {"Sharpen", std::make_unique<SharpenCommandLine>(f, 0.2)};
    cases[11] = {"Rotate", std::make_unique<RotateCommandLine>(f, 0)};
    cases[12] = {"Mirror or Flip", std::make_unique<ReflectCommandLine>(f, false)};
    cases[13] = {"Convert", std::make_unique<NoParamsCommandLine>(f, TOOL_CONVERT)};
    // For each page, the name, the command line with JPEG passed through, and whether it is shown
    // are checked; only page 0 may be shown.
    for (int i = 0; i < BatchWindowFrame::kPageCount; ++i) {
        SCOPED_TRACE(cases[i].name);
        FilterSettingsWindow* page = m_Frame->GetPage(i);
        EXPECT_EQ(page->GetFilterName(), cases[i].name);
        EXPECT_EQ(LineOf(page, f), Expected(*cases[i].expected));
        EXPECT_EQ(page->IsShown(), i == 0) << "only the first page is shown at the start";
    }
}

TEST_F(FilterPagesTest, PagesWithoutSettingsSaySoWithTheNameInQuotes)
{
    // Page 8 (Histogram Equalization) names its filter in quotes. Page 13 (Convert) has its own
    // text about the output format instead.
    auto* text = FindChild<wxStaticText>(m_Frame->GetPage(8));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(),
              "There are no settings for the \"Histogram Equalization\" filter.");
    text = FindChild<wxStaticText>(m_Frame->GetPage(13));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(),
              "Converts the image to the type specified in the \"Output Format\" choice above.");

    // A page without a tool makes no command line.
    NullFSW none(m_Frame->GetPanel(), wxID_ANY, 0, "Nothing");
    EXPECT_EQ(none.CreateCommandLine(TOOL_FORMAT_BMP), nullptr);
}

// On the Gamma and Sharpen pages, "0" and "-1" must be refused and "0.001" taken. The line made
// afterwards must match the BMP line built with 0.001.
TEST_F(FilterPagesTest, FactorPagesTakeOnlyNumbersAboveZero)
{
    for (int index : {6, 10}) {
        FilterSettingsWindow* page = m_Frame->GetPage(index);
        SCOPED_TRACE(page->GetFilterName().utf8_string());
        page->TransferDataToWindow();
        EXPECT_EQ(FindChild<wxTextCtrl>(page)->GetValue(), index == 6 ? "1.400" : "0.200");

        EXPECT_FALSE(TypeFactor(page, "0"));
        EXPECT_FALSE(TypeFactor(page, "-1"));
        EXPECT_TRUE(TypeFactor(page, "0.001"));
        std::unique_ptr<CommandLine> line(page->CreateCommandLine(TOOL_FORMAT_BMP));
        const wxString expected =
            index == 6 ? Expected(GammaCommandLine(TOOL_FORMAT_BMP, 0.001))
                       : Expected(SharpenCommandLine(TOOL_FORMAT_BMP, 0.001));
        EXPECT_EQ(line->Build("in.bmp", "/out", true, "p"), expected);
        // The expected line must itself carry "0.001". A factor rounded to 0.000 on both sides
        // could then not pass.
        EXPECT_TRUE(expected.Contains("0.001")) << expected;
    }
}

// The factor pages keep the values they had when the window was made. Only a window opened after
// the change starts with 2.5 and 0.7.
TEST_F(FilterPagesTest, FactorPagesKeepTheFactorTheyStartedWith)
{
    RetinexSettings& settings = App().GetSettings()->GetRetinexSettings();
    settings.gammafactor = 2.5;
    settings.sharpnessfactor = 0.7;
    // The open window's pages were made before the change.
    EXPECT_EQ(LineOf(m_Frame->GetPage(6), 0), Expected(GammaCommandLine(0, 1.4)));
    EXPECT_EQ(LineOf(m_Frame->GetPage(10), 0), Expected(SharpenCommandLine(0, 0.2)));
    // A new window starts with the new values.
    BatchWindowFrame* second = OpenBatch();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(LineOf(second->GetPage(6), 0), Expected(GammaCommandLine(0, 2.5)));
    EXPECT_EQ(LineOf(second->GetPage(10), 0), Expected(SharpenCommandLine(0, 0.7)));
}

TEST_F(FilterPagesTest, RotateAndReflectFollowTheChosenButton)
{
    struct Case
    {
        int page;
        int selection;
        std::unique_ptr<CommandLine> expected;
    };
    // The radio box selection is passed straight through. On page 11, Rotate takes 0, 1 or 2; on
    // page 12, selection 0 gives Reflect false and 1 gives true.
    Case cases[] = {
        {11, 0, std::make_unique<RotateCommandLine>(0, 0)},
        {11, 1, std::make_unique<RotateCommandLine>(0, 1)},
        {11, 2, std::make_unique<RotateCommandLine>(0, 2)},
        {12, 0, std::make_unique<ReflectCommandLine>(0, false)},
        {12, 1, std::make_unique<ReflectCommandLine>(0, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " choice " << c.selection);
        FilterSettingsWindow* page = m_Frame->GetPage(c.page);
        page->TransferDataToWindow();
        auto* box = FindChild<wxRadioBox>(page);
        ASSERT_NE(box, nullptr);
        box->SetSelection(c.selection);
        ASSERT_TRUE(page->Validate() && page->TransferDataFromWindow());
        EXPECT_EQ(LineOf(page, 0), Expected(*c.expected));
    }
    // Rotate 2 must put " -270" on the line, and Reflect true must put " -V".
    const wxString line270 = Expected(RotateCommandLine(0, 2));
    EXPECT_TRUE(line270.Contains(" -270")) << line270;
    EXPECT_TRUE(Expected(ReflectCommandLine(0, true)).Contains(" -V"));
}

// Unlike the factor pages, the Retinex page reads the current settings each time it makes a line.
// Switching processmode from 1 to 0 must therefore change the line.
TEST_F(FilterPagesTest, RetinexPageFollowsTheCurrentSettingsAtEachRun)
{
    FilterSettingsWindow* page = m_Frame->GetPage(0);
    RetinexSettings& settings = App().GetSettings()->GetRetinexSettings();
    settings.processmode = 1;  // portrait: no scale switches
    const wxString portrait = LineOf(page, TOOL_FORMAT_TIFF);
    EXPECT_EQ(portrait, Expected(RetinexCommandLine(TOOL_FORMAT_TIFF, settings)));
    settings.processmode = 0;
    const wxString scenic = LineOf(page, TOOL_FORMAT_TIFF);
    EXPECT_EQ(scenic, Expected(RetinexCommandLine(TOOL_FORMAT_TIFF, settings)));
    EXPECT_NE(portrait, scenic);
}

namespace {

/// Answers the Retinex settings dialog with portrait mode chosen, and notes
/// the dialog's parent.
class AnswerPortrait : public wxExpectModalBase<RetinexSettingsDialog>
{
public:
    // Records the dialog's parent and ticks the portrait button after filling the dialog. When
    // that button is not found, the dialog is left as filled. The modal result is m_result.
    AnswerPortrait(int result, wxWindow** parent) : m_result(result), m_parent(parent) {}

protected:
    int OnInvoked(RetinexSettingsDialog* dialog) const override
    {
        *m_parent = dialog->GetParent();
        dialog->TransferDataToWindow();
        auto* portrait = dynamic_cast<wxRadioButton*>(
            dialog->FindWindow(RetinexSettingsDialog::ID_PORTRAIT_MODE));
        if (portrait)
            portrait->SetValue(true);
        return m_result;
    }

private:
    int m_result;
    wxWindow** m_parent;
};

}  // namespace

// Cancelling must leave processmode at 0 and the page's line unchanged, even though portrait was
// ticked. OK must store processmode 1 in the application's settings, and the page's next line must
// follow that value.
TEST_F(FilterPagesTest, RetinexSettingsButtonEditsTheApplicationsSettings)
{
    FilterSettingsWindow* page = m_Frame->GetPage(0);
    const RetinexSettings& settings = App().GetSettings()->GetRetinexSettings();
    const wxString scenic = LineOf(page, TOOL_FORMAT_TIFF);
    wxWindow* button = page->FindWindow(ID_BATCH_RETINEX_SETTINGS);
    ASSERT_NE(button, nullptr);
    auto press = [&] { lumenade_test::ClickButton(button); };

    wxWindow* parent = nullptr;
    wxTEST_DIALOG(press(), AnswerPortrait(wxID_CANCEL, &parent));
    // The dialog's parent must be the batch window itself, not the page that holds the button.
    EXPECT_EQ(parent, m_Frame) << "the dialog belongs to the batch window";
    EXPECT_EQ(settings.processmode, 0);
    EXPECT_EQ(LineOf(page, TOOL_FORMAT_TIFF), scenic);

    wxTEST_DIALOG(press(), AnswerPortrait(wxID_OK, &parent));
    EXPECT_EQ(settings.processmode, 1) << "the interactive command uses it too";
    EXPECT_EQ(LineOf(page, TOOL_FORMAT_TIFF), Expected(RetinexCommandLine(TOOL_FORMAT_TIFF, settings)));
    EXPECT_NE(LineOf(page, TOOL_FORMAT_TIFF), scenic);
}
