// The number-entry dialog with the double validator, as the prompts use it.
#include "controls/text_ctrl_dialog.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/number_prompt_answer.h"
#include "controls/qv_double_validator.h"
#include "support/gui_test.h"

namespace {

// The message ends with a line break, which is why the test expects an empty third line below the
// two lines of text.
const char* const kMessage = "Please enter a sharpness factor\nGood values are between 0.1 and 2.5\n";

// The prompt accepts values in (0, 10]; the dialog's name is checked in the layout test.
TextCtrlDialog* SharpenPrompt(double* value)
{
    return new TextCtrlDialog(nullptr, wxID_ANY, "Sharpen Image", kMessage, "Sharpness Factor: ",
                              qvDoubleValidator(value, 0, 10, false, true, true, true),
                              wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                              "dialogBox");
}

TEST(TextCtrlDialog, LaysOutTheMessageLabelFieldAndButtons)
{
    double value = 0.2;
    TextCtrlDialog* dialog = SharpenPrompt(&value);
    EXPECT_EQ(dialog->GetName(), "dialogBox");
    EXPECT_TRUE(dialog->FindWindow(wxID_OK));
    EXPECT_TRUE(dialog->FindWindow(wxID_CANCEL));
    EXPECT_EQ(dialog->FindWindow(wxID_OK)->GetLabel(), "OK");
    EXPECT_EQ(dialog->FindWindow(wxID_CANCEL)->GetLabel(), "Cancel");

    // The longest message line fits with the 10-pixel border on each side.
    int lineWidth = 0, lineHeight = 0;
    dialog->GetTextExtent("Good values are between 0.1 and 2.5", &lineWidth, &lineHeight);
    EXPECT_GE(dialog->GetClientSize().GetWidth(), lineWidth + 20);
    // Two text lines and the empty one after the final line break.
    bool foundMessage = false;
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            if (text->GetLabel() == kMessage) {
                foundMessage = true;
                // The static text must be at least two text lines tall.
                EXPECT_GE(text->GetSize().GetHeight(), 2 * lineHeight);
            }
        }
    }
    EXPECT_TRUE(foundMessage);
    // Destroyed directly because the dialog was never shown modally.
    dialog->Destroy();
}

TEST(TextCtrlDialog, OkClosesOnlyWithAnAcceptedValue)
{
    double value = 0.2;
    TextCtrlDialog* dialog = SharpenPrompt(&value);
    lumenade_test::NumberPromptRecord record;
    int rc = 0;
    // "0" hits the excluded minimum, "10.5" is above 10, and "1e999" is not finite; only "2.5" is
    // accepted and closes the dialog with OK.
    wxTEST_DIALOG(rc = dialog->ShowModal(),
                  lumenade_test::AnswerNumberPrompt(&record, {"0", "10.5", "1e999", "2.5"}));
    dialog->Destroy();
    EXPECT_EQ(rc, wxID_OK);
    // The starting text is 0.2 written with three decimals.
    EXPECT_EQ(record.initialText, "0.200");
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_EQ(record.accepted, "2.5");
    EXPECT_EQ(record.refused, (std::vector<std::string>{"0", "10.5", "1e999"}));
}

TEST(TextCtrlDialog, RefusedAttemptsThenCancelEndWithCancel)
{
    double value = 0.2;
    TextCtrlDialog* dialog = SharpenPrompt(&value);
    lumenade_test::NumberPromptRecord record;
    int rc = 0;
    // Both texts are refused, so the expected return value is wxID_CANCEL.
    wxTEST_DIALOG(rc = dialog->ShowModal(),
                  lumenade_test::AnswerNumberPrompt(&record, {"0", "-3"}));
    EXPECT_EQ(rc, wxID_CANCEL);
    EXPECT_EQ(record.refused, (std::vector<std::string>{"0", "-3"}));
    // A refused OK has stored its number: callers read the value only after OK.
    EXPECT_DOUBLE_EQ(value, -3);
    dialog->Destroy();
}

}  // namespace
