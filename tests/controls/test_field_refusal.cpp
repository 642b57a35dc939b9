// A dialog's refusal of a field: the field is found behind a panel choice,
// focused and selected, and one line says what it takes; disabled fields and
// fields that are fine never stop OK.
#include "controls/field_refusal.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "controls/lm_integer_validator.h"
#include "controls/lm_panel_choice.h"
#include "controls/qv_double_validator.h"
#include "support/gui_test.h"
#include "support/refusal_answer.h"

namespace {

using lumenade_test::AnswerRefusal;
using lumenade_test::RefusalRecord;

// Fixture dialog with a disabled double field, a panel choice over two panels that each hold a
// double field, and a whole-number field limited to 1..64; the fields are bound to m_values[0..2]
// and m_int.
class FieldRefusalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dialog = new wxDialog(nullptr, wxID_ANY, "Fields");
        auto* top = new wxBoxSizer(wxVERTICAL);
        // The closed range 0..1 would refuse much of what the test types here, so only the Disable
        // call below keeps this field from blocking.
        m_switchedOff = new wxTextCtrl(m_dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                       0, qvDoubleValidator(&m_values[0], 0, 1, true, true, true, true));
        m_switchedOff->Disable();
        top->Add(m_switchedOff);
        m_choice = new lmPanelChoice(m_dialog, wxID_ANY);
        top->Add(m_choice);
        for (int i = 0; i < 2; ++i) {
            auto* panel = new wxPanel(m_dialog);
            // Field i is bound to m_values[i + 1] and given only the bound value, so the refusal
            // it shows comes from text that is not a number at all.
            m_fields[i] = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                         qvDoubleValidator(&m_values[i + 1]));
            top->Add(panel);
            // Only the first panel is selected at the start, so the second field is hidden until a
            // refusal brings it forward.
            m_choice->AddPanel(panel, i == 0 ? "first" : "second", i == 0);
        }
        m_count = new wxTextCtrl(m_dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                 lmIntegerValidator(&m_int, 1, 64));
        top->Add(m_count);
        m_dialog->SetSizerAndFit(top);
        // Fills every field from its bound value before the dialog is shown.
        m_dialog->TransferDataToWindow();
        m_dialog->Show();
        // Waits for the last field to be on screen, so the focus and visibility checks in the test
        // are meaningful.
        ASSERT_TRUE(lumenade_test::PumpUntilOnScreen(m_count));
    }
    void TearDown() override
    {
        lumenade_test::DestroyAndWait(m_dialog);
    }

    // AnswerRefusal is marked Optional, so a run that shows no refusal box still passes;
    // record.shown counts the boxes that did appear.
    bool Validate(RefusalRecord& record)
    {
        bool valid = false;
        wxTEST_DIALOG(valid = lumenade::ValidateFields(m_dialog),
                      AnswerRefusal(&record).Optional());
        return valid;
    }

    wxDialog* m_dialog = nullptr;
    wxTextCtrl* m_switchedOff = nullptr;
    lmPanelChoice* m_choice = nullptr;
    wxTextCtrl* m_fields[2] = {};
    wxTextCtrl* m_count = nullptr;
    double m_values[3] = {0.5, 1, 2};
    int m_int = 3;
};

TEST_F(FieldRefusalTest, TheRefusedFieldIsBroughtForwardFocusedAndSelected)
{
    m_switchedOff->ChangeValue("not a number");  // switched off: never blocks
    // "1,5" uses a comma, which is refused as not a number and not read as 1.5.
    m_fields[1]->ChangeValue("1,5");
    RefusalRecord record;
    EXPECT_FALSE(Validate(record));
    EXPECT_EQ(record.shown, 1);
    EXPECT_EQ(record.message, "Enter a number.");
    EXPECT_EQ(m_choice->GetCurrent(), 1) << "the hidden panel came forward";
    EXPECT_TRUE(m_fields[1]->IsShownOnScreen());
    EXPECT_EQ(record.focus, m_fields[1]);
    EXPECT_TRUE(record.selectedAll);
    // ValidateFields stores nothing when it refuses, so the bound value is still 2.
    EXPECT_DOUBLE_EQ(m_values[2], 2) << "nothing stored";

    m_fields[1]->ChangeValue("1.5");
    // 65 is one above the upper limit of 64.
    m_count->ChangeValue("65");
    RefusalRecord count;
    EXPECT_FALSE(Validate(count));
    EXPECT_EQ(count.message, "Enter a whole number from 1 to 64.");
    EXPECT_EQ(count.focus, m_count);

    m_count->ChangeValue("64");
    RefusalRecord none;
    EXPECT_TRUE(Validate(none));
    EXPECT_EQ(none.shown, 0);
    // Values are stored only by this transfer. The disabled field still holds "not a number", yet
    // m_values[0] stays 0.5.
    ASSERT_TRUE(m_dialog->TransferDataFromWindow());
    EXPECT_DOUBLE_EQ(m_values[0], 0.5) << "the switched-off field keeps its value";
    EXPECT_DOUBLE_EQ(m_values[2], 1.5);
    EXPECT_EQ(m_int, 64);
}

}  // namespace
