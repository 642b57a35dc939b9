// The resize dialog: its opening state, the fields following one another,
// each read as its leading number, and OK refused for sizes that are not
// above zero or beyond what the resize tool makes.
#include "adjust/resize_dialog.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/testing.h>

#include "adjust/dialog_texts.h"
#include "controls/wx_spin_text_ctrl.h"
#include "controls/wx_spin_text_ctrl_button.h"
#include "support/gui_test.h"
#include "support/message_answer.h"
#include "support/window_focus.h"

namespace {

using namespace lumenade;

using lumenade_test::AnswerMessage;

class ResizeDialogTest : public testing::Test
{
protected:
    void Open(int width, int height, int method = 0)
    {
        m_size = wxSize(width, height);
        m_method = method;
        m_dialog = new ResizeDialog(nullptr, wxID_ANY, &m_size, &m_method);
        // What the toolkit does when the dialog is shown modally.
        m_dialog->TransferDataToWindow();
    }

    void TearDown() override
    {
        if (m_dialog)
            m_dialog->Destroy();
    }

    std::string Field(ResizeField f) const
    {
        return m_dialog->GetField(f)->GetValue().utf8_string();
    }
    std::vector<std::string> Fields() const
    {
        return {Field(RESIZE_WIDTH), Field(RESIZE_WIDTH_PERCENT), Field(RESIZE_HEIGHT),
                Field(RESIZE_HEIGHT_PERCENT)};
    }
    /// The user changes a field's text (the text-changed event follows).
    void Edit(ResizeField f, const char* text) { m_dialog->GetField(f)->SetValue(text); }

    wxSize m_size;
    int m_method = 0;
    ResizeDialog* m_dialog = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(ResizeDialogTest, OpensWithThePictureSizeAtOneHundredPercent)
{
    Open(640, 480);
    EXPECT_EQ(m_dialog->GetTitle(), "Resize Image");
    const Texts texts = lumenade_test::StaticTexts(m_dialog);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Current Width: 640 pixels");
    EXPECT_EQ(texts[1], "Current Height: 480 pixels");
    EXPECT_EQ(Fields(), (Texts{"640", "100", "480", "100"}));
    EXPECT_EQ(m_dialog->GetMethodBox()->GetSelection(), 0);
    EXPECT_EQ(m_dialog->GetMethodBox()->GetString(2),
              "Parametric Cubic Convolution (slow, high quality)");
    EXPECT_TRUE(m_dialog->GetAspectCheck()->GetValue());
}

TEST_F(ResizeDialogTest, ACallersMethodIsSelected)
{
    Open(10, 10, 2);
    EXPECT_EQ(m_dialog->GetMethodBox()->GetSelection(), 2);
}

TEST_F(ResizeDialogTest, AnEditedFieldRewritesTheOthers)
{
    Open(640, 480);
    Edit(RESIZE_WIDTH, "321");
    EXPECT_EQ(Fields(), (Texts{"321", "50", "241", "50"}));
    Edit(RESIZE_HEIGHT_PERCENT, "150");
    EXPECT_EQ(Fields(), (Texts{"960", "150", "720", "150"}));

    // Without the aspect ratio only the edited side follows; checking the
    // box again changes nothing until the next edit.
    m_dialog->GetAspectCheck()->SetValue(false);
    Edit(RESIZE_WIDTH, "320");
    EXPECT_EQ(Fields(), (Texts{"320", "50", "720", "150"}));
    Edit(RESIZE_HEIGHT, "100");
    EXPECT_EQ(Fields(), (Texts{"320", "50", "100", "20"}));
    m_dialog->GetAspectCheck()->SetValue(true);
    EXPECT_EQ(Fields(), (Texts{"320", "50", "100", "20"}));
    Edit(RESIZE_HEIGHT, "240");
    EXPECT_EQ(Fields(), (Texts{"320", "50", "240", "50"}));

    // An arrow step on a field is an edit too.
    wxSpinTextCtrlButton* button = m_dialog->GetField(RESIZE_WIDTH_PERCENT)->GetButton();
    button->SetValue(1);
    wxSpinEvent spin(wxEVT_SPIN, button->GetId());
    spin.SetPosition(1);
    spin.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(spin);
    EXPECT_EQ(Fields(), (Texts{"326", "51", "245", "51"}));
}

TEST_F(ResizeDialogTest, OkTakesThePixelFieldsAndTheMethod)
{
    Open(1000, 750);
    Edit(RESIZE_WIDTH, "333");
    m_dialog->GetMethodBox()->SetSelection(1);
    EXPECT_TRUE(m_dialog->Validate());
    EXPECT_TRUE(m_dialog->TransferDataFromWindow());
    EXPECT_EQ(m_size, wxSize(333, 250));
    EXPECT_EQ(m_method, 1);

    // A typed size above the arrows' range is taken as typed, up to the
    // largest side the resize tool makes.
    Edit(RESIZE_WIDTH, "20000");
    EXPECT_TRUE(m_dialog->Validate());
    EXPECT_EQ(m_size, wxSize(20000, 15000));
    m_dialog->GetAspectCheck()->SetValue(false);
    Edit(RESIZE_WIDTH, "1000000");
    EXPECT_TRUE(m_dialog->Validate());
    EXPECT_EQ(m_size, wxSize(1000000, 15000));
}

TEST_F(ResizeDialogTest, EachFieldReadsAsItsLeadingNumber)
{
    Open(640, 480);
    m_dialog->GetAspectCheck()->SetValue(false);
    const struct
    {
        const char* width;
        const char* height;
        wxSize read;
    } cases[] = {
        {"12px", "34 pixels", {12, 34}},
        {"320", " 240", {320, 240}},
        {"1e3", "+7", {1, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Edit(RESIZE_WIDTH, c.width);
        Edit(RESIZE_HEIGHT, c.height);
        EXPECT_TRUE(m_dialog->Validate());
        EXPECT_EQ(m_size, c.read);
    }
    // The percentage follows the number read.
    Edit(RESIZE_WIDTH, "320px");
    EXPECT_EQ(Field(RESIZE_WIDTH_PERCENT), "50");
}

TEST_F(ResizeDialogTest, OkIsRefusedUnlessBothSidesAreAboveZeroAndWithinTheToolsLimit)
{
    Open(640, 480);
    const std::string notAboveZero = "Width and Height must be greater than zero.";
    const std::string tooLarge = "Width and Height must be at most 1000000 pixels.";
    struct Case { ResizeField field; const char* text; bool keep; wxSize refused; std::string message; };
    const Case cases[] = {
        {RESIZE_WIDTH, "", true, {0, 0}, notAboveZero},
        {RESIZE_WIDTH, "abc", true, {0, 0}, notAboveZero},
        {RESIZE_HEIGHT, "-5", false, {0, -5}, notAboveZero},
        {RESIZE_WIDTH_PERCENT, "0", false, {0, -5}, notAboveZero},
        {RESIZE_HEIGHT, "1000000", false, {0, 1000000}, notAboveZero},  // the width is still 0
        {RESIZE_WIDTH, "1000001", false, {1000001, 1000000}, tooLarge},
        // Too large for the field: the largest number it holds, never a
        // wrapped one.
        {RESIZE_WIDTH, "99999999999", false, {2147483647, 1000000}, tooLarge},
        {RESIZE_WIDTH, "5", false, {5, 1000000}, ""},  // both within: accepted
    };
    m_dialog->Show();
    wxWindow* ok = m_dialog->FindWindow(wxID_OK);
    ok->SetFocus();
    ASSERT_TRUE(lumenade_test::PumpUntil([&] { return lumenade_test::HoldsFocusWithin(ok); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_dialog->GetAspectCheck()->SetValue(c.keep);
        Edit(c.field, c.text);
        std::string message;
        long style = 0;
        bool accepted = c.message.empty();
        if (c.message.empty()) {
            accepted = m_dialog->Validate();
        } else {
            wxTEST_DIALOG(accepted = m_dialog->Validate(), AnswerMessage(&message, &style));
        }
        EXPECT_EQ(accepted, c.message.empty());
        EXPECT_EQ(message, c.message);
        if (!c.message.empty()) {
            EXPECT_TRUE(style & wxICON_INFORMATION);
        }
        // The refused values were written all the same.
        EXPECT_EQ(m_size, c.refused);
        // The focus must stay: nothing is awaited, a wrong move gets its chance.
        lumenade_test::PumpEvents();
        EXPECT_TRUE(lumenade_test::HoldsFocusWithin(ok)) << "the dialog does not move the focus";
    }
}

}  // namespace
