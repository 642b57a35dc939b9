// The double validator and the proxy validator on a real text control.
#include "controls/qv_double_validator.h"
#include "controls/wx_proxy_validator.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "controls/lm_integer_validator.h"
#include "controls/lm_panel_choice.h"
#include "support/gui_test.h"
#include "support/window_focus.h"
#include "tools/comma_locale.h"

namespace {

// The fields follow the order of qvDoubleValidator's limit arguments; name only labels the trace
// output.
struct Limits
{
    const char* name;
    double min, max;
    bool minInclusive, maxInclusive, checkMin, checkMax;
};

// kSharpen accepts (0, 10], kGamma accepts anything above 0 with no upper check, kClosedRange
// accepts [-4, 0], and kNoLimits checks neither end.
const Limits kSharpen{"sharpen", 0, 10, false, true, true, true};
const Limits kGamma{"gamma", 0, 0, false, false, true, false};
const Limits kClosedRange{"-4..0", -4, 0, true, true, true, true};
const Limits kNoLimits{"none", 0, 0, false, false, false, false};

// Sets both the key code and the Unicode character, together with the window as source and id, so
// the validator's char handler sees a real keystroke from that field.
wxKeyEvent CharEvent(wxWindow* window, int code)
{
    wxKeyEvent e(wxEVT_CHAR);
    e.m_keyCode = code;
    e.m_uniChar = code;
    e.SetEventObject(window);
    e.SetId(window->GetId());
    return e;
}

class ValidatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "validator");
    }
    void TearDown() override
    {
        lumenade_test::DestroyAndWait(m_frame);
    }

    /// A text control holding a clone of a validator on m_value; the
    /// validator passed in goes out of scope at once, as in a dialog.
    wxTextCtrl* MakeField(const Limits& l)
    {
        // v is a local; the text control keeps its own clone, so the test checks that the clone
        // still writes to m_value.
        qvDoubleValidator v(&m_value, l.min, l.max, l.minInclusive, l.maxInclusive, l.checkMin,
                            l.checkMax);
        return new wxTextCtrl(m_frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, v);
    }

    wxFrame* m_frame = nullptr;
    double m_value = 0.0;
};

// Three decimals with a point even under a comma-decimal locale: 1.4 is shown as "1.400" and
// -0.575 as "-0.575".
TEST_F(ValidatorTest, ShowsTheValueWithThreeDecimalsInTheCLocale)
{
    lumenade_test::CommaDecimalLocale comma;
    struct Case { double value; const char* text; } cases[] = {
        {1.4, "1.400"}, {1500, "1500.000"}, {-0.575, "-0.575"}, {0.2, "0.200"}, {175, "175.000"},
    };
    wxTextCtrl* field = MakeField(kNoLimits);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_value = c.value;
        ASSERT_TRUE(field->GetValidator()->TransferToWindow());
        EXPECT_EQ(field->GetValue(), c.text);
    }
}

// stored shows that the longest leading number is written even on refusal. For example, "1.2.3"
// stores 1.2, "1,5" stores 1, "10.5" stores 10.5 and is then refused by the limit, and "" or "--1"
// stores 0.
TEST_F(ValidatorTest, AcceptsOnlyCompleteFiniteNumbersWithinItsLimits)
{
    struct Case
    {
        const Limits* limits;
        const char* text;
        bool accepted;
        double stored;  // what the bound double holds afterwards
    } cases[] = {
        {&kSharpen, "0", false, 0},
        {&kSharpen, "0.001", true, 0.001},
        {&kSharpen, "2.5", true, 2.5},
        {&kSharpen, "10", true, 10},
        {&kSharpen, "10.0001", false, 10.0001},
        {&kSharpen, "10.5", false, 10.5},  // the refused number stays stored
        {&kSharpen, "-1", false, -1},
        {&kGamma, "0.0001", true, 0.0001},
        {&kGamma, "1e6", true, 1e6},
        {&kGamma, "0", false, 0},
        {&kGamma, "-1", false, -1},
        {&kClosedRange, "-4", true, -4},
        {&kClosedRange, "0", true, 0},
        {&kClosedRange, "-4.001", false, -4.001},
        {&kClosedRange, "0.001", false, 0.001},
        {&kNoLimits, "-1e300", true, -1e300},
        {&kNoLimits, "+5", true, 5},
        {&kNoLimits, "5.", true, 5},
        {&kNoLimits, ".5", true, 0.5},
        {&kNoLimits, "", false, 0},
        {&kNoLimits, "1,5", false, 1},
        {&kNoLimits, "1e", false, 1},
        {&kNoLimits, "--1", false, 0},
        {&kNoLimits, "1.2.3", false, 1.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.limits->name) + " '" + c.text + "'");
        wxTextCtrl* field = MakeField(*c.limits);
        // The 99 is reset for each case, so a case that writes nothing would show up as a
        // mismatch.
        m_value = 99;
        field->SetValue(c.text);
        EXPECT_EQ(field->GetValidator()->Validate(m_frame), c.accepted);
        EXPECT_DOUBLE_EQ(m_value, c.stored);
        // Each case's field is destroyed so that fields do not pile up on the frame.
        field->Destroy();
    }
}

TEST_F(ValidatorTest, RefusesValuesThatAreNotFinite)
{
    // "1e999" passes the character check but reads as infinity; the letters
    // of "nan" and "inf" reach the parse only through a transfer.
    wxTextCtrl* field = MakeField(kNoLimits);
    // "1e999" is refused by Validate, and each transfer in the loop is refused as well.
    field->SetValue("1e999");
    EXPECT_FALSE(field->GetValidator()->Validate(m_frame));
    for (const char* text : {"1e999", "-1e999", "nan", "inf", "infinity"}) {
        SCOPED_TRACE(text);
        field->SetValue(text);
        m_value = 7;
        EXPECT_FALSE(field->GetValidator()->TransferFromWindow());
        EXPECT_DOUBLE_EQ(m_value, 0) << "never stored: it counts as no number";
    }
    wxTextCtrl* gamma = MakeField(kGamma);
    gamma->SetValue("1e999");
    EXPECT_FALSE(gamma->GetValidator()->Validate(m_frame));
}

// Skipped when no decimal-comma locale is available. Under one, "2.5" is still read and "2,5" is
// refused, because parsing uses the C locale.
TEST_F(ValidatorTest, ParsesInTheCLocale)
{
    lumenade_test::CommaDecimalLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma";
    wxTextCtrl* field = MakeField(kSharpen);
    field->SetValue("2.5");
    EXPECT_TRUE(field->GetValidator()->Validate(m_frame));
    EXPECT_DOUBLE_EQ(m_value, 2.5);
    field->SetValue("2,5");
    EXPECT_FALSE(field->GetValidator()->Validate(m_frame));
}

TEST_F(ValidatorTest, TransferFromWindowStoresWhatItReadAndFailsOnTrailingText)
{
    wxTextCtrl* field = MakeField(kNoLimits);
    field->SetValue("12abc");
    // "12abc" writes the leading 12 but returns false because of the trailing text.
    EXPECT_FALSE(field->GetValidator()->TransferFromWindow());
    EXPECT_DOUBLE_EQ(m_value, 12);
    field->SetValue("3.25");
    EXPECT_TRUE(field->GetValidator()->TransferFromWindow());
    EXPECT_DOUBLE_EQ(m_value, 3.25);
}

// Letters and a leading space fail the toolkit's character check, which shows its own message box;
// here that box is answered with OK.
TEST_F(ValidatorTest, NonNumericCharactersBringTheToolkitsMessage)
{
    wxTextCtrl* field = MakeField(kNoLimits);
    for (const char* text : {"12abc", " 5"}) {
        SCOPED_TRACE(text);
        field->SetValue(text);
        bool ok = true;
        wxTEST_DIALOG(ok = field->GetValidator()->Validate(m_frame),
                      wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_FALSE(ok);
    }
}

// A disabled field passes both checks for any text and leaves the value at 5 when the text is bad,
// but the valid "1" is still stored.
TEST_F(ValidatorTest, ADisabledFieldNeverFailsAndStoresNothingItRefuses)
{
    wxTextCtrl* field = MakeField(kSharpen);
    field->Disable();
    for (const char* text : {"", "11", "abc", "1e999"}) {
        SCOPED_TRACE(text);
        field->SetValue(text);
        m_value = 5;
        EXPECT_TRUE(field->GetValidator()->Validate(m_frame));
        EXPECT_TRUE(field->GetValidator()->TransferFromWindow());
        EXPECT_DOUBLE_EQ(m_value, 5);
    }
    field->SetValue("1");
    EXPECT_TRUE(field->GetValidator()->TransferFromWindow());
    EXPECT_DOUBLE_EQ(m_value, 1);
}

// With 3 written decimals, 0.0004 would be written as 0.000, so a limit that excludes 0 refuses
// it, while 0.0005 passes. Setting the decimals to -1 turns this check off.
TEST_F(ValidatorTest, ANumberTheCommandLineWouldWriteAsZeroIsRefused)
{
    struct Case
    {
        const Limits* limits;
        int decimals;
        const char* text;
        bool accepted;
        double stored;
    } cases[] = {
        {&kGamma, 3, "0.0004", false, 0.0004},
        {&kGamma, 3, "0.0005", true, 0.0005},
        {&kGamma, 6, "0.0000004", false, 0.0000004},
        {&kGamma, 6, "0.0004", true, 0.0004},
        {&kSharpen, 3, "0.0004", false, 0.0004},
        {&kSharpen, 3, "10", true, 10},
        // Zero itself is allowed here: writing small numbers as 0 is harmless.
        {&kClosedRange, 6, "-0.0000001", true, -0.0000001},
        {&kGamma, -1, "0.0004", true, 0.0004},
        {&kNoLimits, -1, "1e300", true, 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.limits->name) + " '" + c.text + "'");
        qvDoubleValidator v(&m_value, c.limits->min, c.limits->max, c.limits->minInclusive,
                            c.limits->maxInclusive, c.limits->checkMin, c.limits->checkMax);
        // Set before the text control takes its clone of v.
        v.SetWrittenDecimals(c.decimals);
        auto* field = new wxTextCtrl(m_frame, wxID_ANY, c.text, wxDefaultPosition, wxDefaultSize, 0, v);
        m_value = 99;
        EXPECT_EQ(field->GetValidator()->Validate(m_frame), c.accepted);
        // As for any refusal, the number read stays stored.
        EXPECT_DOUBLE_EQ(m_value, c.stored);
        field->Destroy();
    }
}

TEST(ValidatorDialog, ARefusedValueGivesFalseWithNoMessageAndNoChangeOfFocus)
{
    // A dialog as the dialogs of the program are made: fields with double
    // and whole-number validators, one of them switched off, one on a panel
    // that a panel choice hides, and the toolkit's own OK handling.
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Fields");
    double values[3] = {0.5, 1, 2};
    int whole = 3;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* switchedOff = new wxTextCtrl(dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                       qvDoubleValidator(&values[0], 0, 1, true, true, true, true));
    switchedOff->Disable();
    top->Add(switchedOff);
    auto* choice = new lmPanelChoice(dialog, wxID_ANY);
    top->Add(choice);
    wxTextCtrl* fields[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* panel = new wxPanel(dialog);
        fields[i] = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                   qvDoubleValidator(&values[i + 1], 0, 10, true, true, true, true));
        top->Add(panel);
        choice->AddPanel(panel, i == 0 ? "first" : "second", i == 0);
    }
    auto* count = new wxTextCtrl(dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                 lmIntegerValidator(&whole));
    top->Add(count);
    auto* ok = new wxButton(dialog, wxID_OK, "OK");
    top->Add(ok);
    dialog->SetSizerAndFit(top);
    dialog->TransferDataToWindow();
    dialog->Show();
    ok->SetFocus();
    // Focus starts on OK, so the test can later check that a refusal does not move it.
    ASSERT_TRUE(lumenade_test::PumpUntil([&] { return lumenade_test::HoldsFocusWithin(ok); }));

    // Mirrors the toolkit's OK handling: data is transferred only when Validate succeeds.
    const auto pressOk = [&] { return dialog->Validate() && dialog->TransferDataFromWindow(); };
    switchedOff->ChangeValue("5");   // switched off: never blocks, never stored
    fields[1]->ChangeValue("11");    // out of range, on the hidden panel
    // The caret is placed at the end without selecting, so any selection found later must have
    // come from the refusal.
    fields[1]->SetInsertionPointEnd();
    count->ChangeValue("12 rows");   // a whole number is read, never refused
    // Any message box would fail the test: none is expected.
    EXPECT_FALSE(pressOk());
    // The focus must stay: nothing is awaited, a wrong move gets its chance.
    lumenade_test::PumpEvents();
    EXPECT_TRUE(lumenade_test::HoldsFocusWithin(ok)) << "the focus stays where it was";
    EXPECT_EQ(choice->GetCurrent(), 0) << "the hidden panel stays hidden";
    long from = 0, to = 0;
    fields[1]->GetSelection(&from, &to);
    EXPECT_EQ(from, to) << "nothing is selected";
    // Validate itself writes the 11 before refusing it.
    EXPECT_DOUBLE_EQ(values[2], 11) << "the refused number is stored, as the toolkit's OK reads it";

    fields[1]->ChangeValue("1.5");
    ASSERT_TRUE(pressOk());
    EXPECT_DOUBLE_EQ(values[0], 0.5) << "the switched-off field keeps its value";
    EXPECT_DOUBLE_EQ(values[2], 1.5);
    // The whole-number validator read the leading 12 from "12 rows".
    EXPECT_EQ(whole, 12);
    lumenade_test::DestroyAndWait(dialog);
}

TEST_F(ValidatorTest, TypingTakesDigitsPointCommaAndMinusOnly)
{
    auto* field = MakeField(kNoLimits);
    // Backspace must pass as well, or the field could not be edited.
    for (int key : {int('0'), int('9'), int('.'), int(','), int('-'), int(WXK_BACK)}) {
        wxKeyEvent e = CharEvent(field, key);
        // Runs only the validator's own handlers; a skipped event is one passed on to the text
        // control.
        field->GetValidator()->ProcessEventLocally(e);
        EXPECT_TRUE(e.GetSkipped()) << "key " << key << " passes on to the field";
    }
    // A sign or an exponent would let "+", "1e5" or "1e999" be typed.
    for (int key : {'+', 'e', 'E', 'x', ' '}) {
        wxKeyEvent e = CharEvent(field, key);
        field->GetValidator()->ProcessEventLocally(e);
        EXPECT_FALSE(e.GetSkipped()) << "key " << char(key) << " is refused";
    }
}

// A validator with no bound value makes every transfer and every Validate call fail, whatever the
// text.
TEST_F(ValidatorTest, WithoutABoundValueEverythingFails)
{
    qvDoubleValidator v(nullptr);
    auto* field = new wxTextCtrl(m_frame, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize, 0, v);
    EXPECT_FALSE(field->GetValidator()->TransferToWindow());
    EXPECT_FALSE(field->GetValidator()->TransferFromWindow());
    EXPECT_FALSE(field->GetValidator()->Validate(m_frame));
}

// ---------------------------------------------------------------------------
// The proxy validator
// ---------------------------------------------------------------------------

/// Counts the events it is given; handles them only when told to.
class CountingTarget : public wxEvtHandler
{
public:
    bool ProcessEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_CHAR)
            chars.push_back(static_cast<wxKeyEvent&>(event).GetKeyCode());
        if (event.GetEventType() == wxEVT_TEXT)
            ++texts;
        if (handle) {
            event.Skip(false);
            return true;
        }
        return false;
    }
    std::vector<int> chars;
    int texts = 0;
    bool handle = false;
};

TEST_F(ValidatorTest, ProxyGivesTheTargetOnlyWhatTheValidatorLeaves)
{
    CountingTarget target;
    auto* field = new wxTextCtrl(m_frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                 wxProxyValidator<qvDoubleValidator>(&target,
                                                                     qvDoubleValidator(&m_value)));
    // The validator swallows 'x' before the target sees it; only '5' gets through.
    wxKeyEvent letter = CharEvent(field, 'x');
    field->GetEventHandler()->ProcessEvent(letter);
    wxKeyEvent digit = CharEvent(field, '5');
    field->GetEventHandler()->ProcessEvent(digit);
    EXPECT_EQ(target.chars, std::vector<int>{'5'});

    wxCommandEvent text(wxEVT_TEXT, field->GetId());
    text.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(text);
    EXPECT_EQ(target.texts, 1);

    // The clone in the window still binds the value through its own buffer.
    m_value = 1.4;
    ASSERT_TRUE(field->GetValidator()->TransferToWindow());
    EXPECT_EQ(field->GetValue(), "1.400");
    field->Destroy();  // the target must outlive the window
}

TEST_F(ValidatorTest, AHandlingTargetEndsTheEventAndANullTargetChangesNothing)
{
    CountingTarget target;
    target.handle = true;
    bool flag = false;
    auto* box = new wxTextCtrl(m_frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                               wxProxyValidator<wxGenericValidator>(&target,
                                                                    wxGenericValidator(&flag)));
    wxCommandEvent text(wxEVT_TEXT, box->GetId());
    text.SetEventObject(box);
    // The handling target makes the whole event chain report the text event as processed.
    EXPECT_TRUE(box->GetEventHandler()->ProcessEvent(text));
    EXPECT_EQ(target.texts, 1);

    auto* plain = new wxTextCtrl(m_frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                 wxProxyValidator<qvDoubleValidator>(nullptr,
                                                                     qvDoubleValidator(&m_value)));
    wxKeyEvent digit = CharEvent(plain, '7');
    wxKeyEvent letter = CharEvent(plain, 'q');
    // The numeric filter passes the digit on and swallows the letter.
    plain->GetValidator()->ProcessEventLocally(digit);
    EXPECT_TRUE(digit.GetSkipped());
    plain->GetValidator()->ProcessEventLocally(letter);
    EXPECT_FALSE(letter.GetSkipped());
    // The box holds a pointer to the local target, so it is destroyed before the test returns.
    box->Destroy();
}

}  // namespace
