// The rotate dialog: its opening state, the After preview of every choice,
// the angle entry, and what OK hands back.
#include "adjust/rotate_dialog.h"

#include <cmath>

#include <gtest/gtest.h>
#include <wx/radiobut.h>

#include "adjust/degree_text_ctrl.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"

namespace {

using lumenade_test::ClickRadio;

constexpr double kPi = 3.14159265358979323846;

/// Same size and pixels (the mask and alpha aside).
::testing::AssertionResult SamePixels(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize())
        return ::testing::AssertionFailure() << "size " << a.GetWidth() << "x" << a.GetHeight()
                                             << " against " << b.GetWidth() << "x" << b.GetHeight();
    const size_t bytes = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
    if (!std::equal(a.GetData(), a.GetData() + bytes, b.GetData()))
        return ::testing::AssertionFailure() << "pixels differ";
    return ::testing::AssertionSuccess();
}

/// The rotation the preview shows: the sample turned about its corner with
/// white where nothing of it lands.
wxImage Rotated(const wxImage& before, double radians)
{
    wxImage source = before.Copy();
    source.SetMaskColour(255, 255, 255);
    source.SetMask(true);
    return source.Rotate(radians, wxPoint(0, 0), true);
}

class RotateDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dialog = new RotateDialog(nullptr, wxID_ANY, &m_operation, &m_angle);
        // What the toolkit does when the dialog is shown modally.
        m_dialog->TransferDataToWindow();
    }
    void TearDown() override { m_dialog->Destroy(); }

    /// The user types text into the angle entry and presses Enter.
    void EnterAngle(const char* text)
    {
        DegreeTextCtrl* entry = m_dialog->GetAngleText();
        entry->ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, entry->GetId());
        enter.SetEventObject(entry);
        entry->HandleWindowEvent(enter);
    }

    /// The toolkit's OK: validate every child, then transfer. A message box
    /// on the way would fail the test, as no test here expects one.
    bool PressOk() { return m_dialog->Validate() && m_dialog->TransferDataFromWindow(); }

    int m_operation = -7;
    double m_angle = -7.0;
    RotateDialog* m_dialog = nullptr;
};

TEST_F(RotateDialogTest, OpensOnRotateLeftWithTheAngleEntryOff)
{
    EXPECT_EQ(m_dialog->GetTitle(), "Rotate Image");
    EXPECT_TRUE(m_dialog->GetOrientationButton(RotateDialog::ROTATE_LEFT)->GetValue());
    EXPECT_EQ(m_dialog->GetOrientationButton(RotateDialog::ROTATE_BY_ANGLE)->GetLabel(),
              "By &degree");
    EXPECT_TRUE(m_dialog->GetDirectionButton(0)->GetValue());
    EXPECT_EQ(m_dialog->GetAngleText()->GetValue(), "45.000");
    EXPECT_FALSE(m_dialog->GetAngleText()->IsEnabled());
    EXPECT_FALSE(m_dialog->GetDirectionButton(0)->IsEnabled());
    EXPECT_FALSE(m_dialog->GetDirectionButton(1)->IsEnabled());
    const wxImage& before = m_dialog->GetBeforeImage();
    ASSERT_EQ(before.GetSize(), wxSize(48, 48));
    EXPECT_EQ(before.GetRed(0, 0), 255) << "white background";
    EXPECT_TRUE(SamePixels(m_dialog->GetAfterImage(), before.Rotate90(false)));
    // The caller's variables are untouched until OK.
    EXPECT_EQ(m_operation, -7);
    EXPECT_EQ(m_angle, -7.0);
}

TEST_F(RotateDialogTest, EachChoiceShowsItsPreviewAndIsHandedBackOnOk)
{
    const wxImage before = m_dialog->GetBeforeImage().Copy();
    // The sample is asymmetric: every preview differs from every other.
    const wxImage expected[] = {
        before.Rotate90(false), before.Rotate90(true), before.Rotate180(),
        before.Mirror(false),   before.Mirror(true),
    };
    for (int code = RotateDialog::ROTATE_BY_ANGLE - 1; code >= 0; --code) {
        SCOPED_TRACE(testing::Message() << "operation " << code);
        ClickRadio(m_dialog->GetOrientationButton(code));
        EXPECT_EQ(m_dialog->GetOperation(), code);
        EXPECT_TRUE(SamePixels(m_dialog->GetAfterImage(), expected[code]));
        for (int other = 0; other < 5; ++other) {
            if (other != code) {
                EXPECT_FALSE(SamePixels(expected[code], expected[other])) << other;
            }
        }
        EXPECT_FALSE(m_dialog->GetAngleText()->IsEnabled());
        ASSERT_TRUE(PressOk());
        EXPECT_EQ(m_operation, code);
        EXPECT_DOUBLE_EQ(m_angle, kPi / 4) << "the angle is handed back for every code";
    }
}

TEST_F(RotateDialogTest, ByDegreeTurnsTheSampleByTheAngleInTheChosenDirection)
{
    const wxImage before = m_dialog->GetBeforeImage().Copy();
    ClickRadio(m_dialog->GetOrientationButton(RotateDialog::ROTATE_BY_ANGLE));
    EXPECT_TRUE(m_dialog->GetAngleText()->IsEnabled());
    EXPECT_TRUE(m_dialog->GetDirectionButton(1)->IsEnabled());
    const wxImage& after = m_dialog->GetAfterImage();
    EXPECT_TRUE(SamePixels(after, Rotated(before, kPi / 4)));
    EXPECT_GT(after.GetWidth(), 64) << "larger than the sample and its window";
    EXPECT_EQ(after.GetRed(0, 0), 255) << "white corners";
    EXPECT_FALSE(after.HasMask());

    ClickRadio(m_dialog->GetDirectionButton(1));
    EXPECT_TRUE(m_dialog->IsClockwise());
    EXPECT_TRUE(SamePixels(m_dialog->GetAfterImage(), Rotated(before, -kPi / 4)));
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(m_operation, RotateDialog::ROTATE_BY_ANGLE);
    EXPECT_DOUBLE_EQ(m_angle, -kPi / 4);

    // A negative angle turns the other way.
    EnterAngle("-30");
    EXPECT_TRUE(SamePixels(m_dialog->GetAfterImage(), Rotated(before, kPi / 6)));
    ClickRadio(m_dialog->GetDirectionButton(0));
    EXPECT_TRUE(SamePixels(m_dialog->GetAfterImage(), Rotated(before, -kPi / 6)));
    ASSERT_TRUE(PressOk());
    EXPECT_NEAR(m_angle, -kPi / 6, 1e-12);
}

TEST_F(RotateDialogTest, AnAngleThatIsNotOneNumberIsPreviewedButRefused)
{
    const wxImage before = m_dialog->GetBeforeImage().Copy();
    ClickRadio(m_dialog->GetOrientationButton(RotateDialog::ROTATE_BY_ANGLE));
    struct Case { const char* text; double previewDegrees; };
    // 1e999 can only be pasted; it is shown as no rotation at all.
    const Case cases[] = {{"", 0.0}, {"12,5", 12.0}, {"1-2", 1.0}, {"1e999", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EnterAngle(c.text);
        EXPECT_TRUE(SamePixels(m_dialog->GetAfterImage(),
                               Rotated(before, c.previewDegrees * kPi / 180)));
        m_operation = -7;
        EXPECT_FALSE(PressOk()) << "refused without a word";
        EXPECT_EQ(m_operation, -7) << "nothing is written";
    }
    EnterAngle("10");
    ASSERT_TRUE(PressOk());
    // Once the entry is off it never blocks OK, and what it holds is not
    // taken: the angle stays the last one accepted.
    ClickRadio(m_dialog->GetOrientationButton(RotateDialog::FLIP_HORIZONTAL));
    ASSERT_FALSE(m_dialog->GetAngleText()->IsEnabled());
    m_dialog->GetAngleText()->ChangeValue("1-2");
    EXPECT_TRUE(PressOk());
    EXPECT_EQ(m_operation, RotateDialog::FLIP_HORIZONTAL);
    EXPECT_NEAR(m_angle, kPi / 18, 1e-12);
}

TEST(RotateDialogAngle, RadiansArePositiveCounterClockwise)
{
    EXPECT_DOUBLE_EQ(DegreesToRadians(90, false), kPi / 2);
    EXPECT_DOUBLE_EQ(DegreesToRadians(90, true), -kPi / 2);
    EXPECT_DOUBLE_EQ(DegreesToRadians(-30, true), kPi / 6);
}

}  // namespace
