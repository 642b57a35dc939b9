// The keyboard in the adjustment dialogs and the New Image dialog: no
// default button, Escape cancels where there is a Cancel button, and Tab
// visits the controls in the order they are seen, with no stop on a window
// that shows no focus. Keys go through the X server, as a user's would.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "adjust/curves_dialog.h"
#include "adjust/image_statistics_dialog.h"
#include "adjust/levels_dialog.h"
#include "adjust/resize_dialog.h"
#include "adjust/rotate_dialog.h"
#include "adjust/variations_dialog.h"
#include "controls/colour_slider_ctrl.h"
#include "controls/histogram_ctrl.h"
#include "controls/simple_image_window.h"
#include "controls/wx_curves_ctrl.h"
#include "controls/wx_spin_text_ctrl_button.h"
#include "docview/new_image_dialog.h"
#include "support/gui_test.h"
#include "support/keyboard.h"

namespace {

using lumenade_test::ShowModalAndPress;
using lumenade_test::TabOrder;

std::string Describe(const std::vector<wxWindow*>& windows)
{
    std::string text;
    for (wxWindow* w : windows) {
        if (!w) { text += "null "; continue; }
        text += wxString(w->GetClassInfo()->GetClassName()).utf8_string();
        const wxString label = w->GetLabel();
        if (!label.empty())
            text += "(" + label.utf8_string() + ")";
        text += " ";
    }
    return text;
}

/// The windows without keyboard handling or a drawn focus mark.
bool IsMouseOnly(wxWindow* window)
{
    return dynamic_cast<SimpleImageWindow*>(window) || dynamic_cast<HistogramCtrl*>(window) ||
           dynamic_cast<ColourSliderCtrl*>(window) || dynamic_cast<wxCurvesCtrl*>(window) ||
           dynamic_cast<wxSpinTextCtrlButton*>(window);
}

int CountMouseOnly(wxWindow* window)
{
    int count = IsMouseOnly(window) ? 1 : 0;
    for (wxWindow* child : window->GetChildren())
        count += CountMouseOnly(child);
    return count;
}

wxWindow* FirstOfClass(wxWindow* window, const wxString& name)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->GetClassInfo()->GetClassName() == name)
            return child;
        if (wxWindow* found = FirstOfClass(child, name))
            return found;
    }
    return nullptr;
}

class DialogKeyboardTest : public ::testing::Test
{
public:
    CurvesDialog* Curves()
    {
        return new CurvesDialog(nullptr, wxID_ANY, nullptr, &m_source, &m_working, "Curves");
    }
    LevelsDialog* Levels()
    {
        return new LevelsDialog(nullptr, wxID_ANY, nullptr, &m_source, &m_working, "Levels");
    }
    VariationsDialog* Variations()
    {
        return new VariationsDialog(nullptr, wxID_ANY, nullptr, &m_source, &m_working, "Variations");
    }
    ResizeDialog* Resize() { return new ResizeDialog(nullptr, wxID_ANY, &m_size, &m_method); }
    RotateDialog* Rotate() { return new RotateDialog(nullptr, wxID_ANY, &m_operation, &m_angle); }
    NewImageDialog* NewImage()
    {
        return new NewImageDialog(nullptr, wxID_ANY, wxDefaultSize, "New Image");
    }

protected:
    void SetUp() override
    {
        m_source.Create(4, 3, false);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
                m_source.SetRGB(x, y, 40 * x, 60 * y, 200);
        m_working = m_source.Copy();
    }

    wxImage m_source;
    wxImage m_working;
    wxSize m_size{4, 3};
    int m_method = 0;
    int m_operation = 0;
    double m_angle = 0;
};

}  // namespace

namespace {

struct DialogCase
{
    const char* name;
    std::function<wxDialog*(DialogKeyboardTest&)> make;
};

}  // namespace

// No default button: Enter in a field or on a choice leaves the dialog open;
// Escape is the toolkit's Cancel.
TEST_F(DialogKeyboardTest, EnterLeavesTheDialogOpenAndEscapeCancels)
{
    const struct
    {
        const char* name;
        std::function<wxDialog*(DialogKeyboardTest&)> make;
        std::function<wxWindow*(wxDialog*)> focus;  // where Enter is pressed
    } cases[] = {
        {"curves", [](DialogKeyboardTest& t) { return t.Curves(); },
         [](wxDialog* d) { return FirstOfClass(d, "wxRadioButton"); }},
        {"levels", [](DialogKeyboardTest& t) { return t.Levels(); },
         [](wxDialog* d) { return FirstOfClass(d, "wxTextCtrl"); }},
        {"variations", [](DialogKeyboardTest& t) { return t.Variations(); },
         [](wxDialog* d) { return FirstOfClass(d, "wxRadioButton"); }},
        {"resize", [](DialogKeyboardTest& t) { return t.Resize(); },
         [](wxDialog* d) { return d->FindWindow(ResizeDialog::ID_WIDTH); }},
        {"new image", [](DialogKeyboardTest& t) { return t.NewImage(); },
         [](wxDialog* d) { return FirstOfClass(d, "wxTextCtrl"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int key : {WXK_RETURN, WXK_ESCAPE}) {
            SCOPED_TRACE(key);
            wxDialog* dialog = c.make(*this);
            EXPECT_EQ(dialog->GetDefaultItem(), nullptr);
            wxWindow* focus = c.focus(dialog);
            ASSERT_NE(focus, nullptr);
            wxWindow* at = nullptr;
            EXPECT_EQ(ShowModalAndPress(dialog, focus, {key}, [&](wxWindow* f) { at = f; }),
                      key == WXK_RETURN ? lumenade_test::kDialogStayedOpen : wxID_CANCEL)
                << Describe({at});
            EXPECT_EQ(at, focus) << Describe({at});
            lumenade_test::DestroyAndWait(dialog);
        }
    }
}

TEST_F(DialogKeyboardTest, EnterInALevelsFieldAppliesItsNumberAndGoesNoFurther)
{
    LevelsDialog* dialog = Levels();
    auto* field = dynamic_cast<wxTextCtrl*>(FirstOfClass(dialog, "wxTextCtrl"));
    ASSERT_NE(field, nullptr);
    // The field's Enter as the toolkit sends it: the field's channel handles
    // it, whether or not it changes a number.
    const auto enter = [field] {
        wxCommandEvent event(wxEVT_TEXT_ENTER, field->GetId());
        event.SetEventObject(field);
        return field->GetEventHandler()->ProcessEvent(event);
    };
    field->ChangeValue("40");  // the input black point
    EXPECT_TRUE(enter());
    // The preview took it: the input level 40 is black now.
    EXPECT_EQ(m_source.GetRed(1, 0), 40);
    EXPECT_EQ(m_working.GetRed(1, 0), 0);
    EXPECT_TRUE(enter()) << "the same number again";
    dialog->Destroy();
}

// OK is the default item and has the focus when the dialog appears; with no
// Cancel button, Escape does nothing.
TEST_F(DialogKeyboardTest, StatisticsStartOnOkAndEscapeDoesNothing)
{
    for (int key : {WXK_RETURN, WXK_ESCAPE}) {
        SCOPED_TRACE(key);
        auto* dialog = new ImageStatisticsDialog(nullptr, wxID_ANY, &m_source);
        EXPECT_EQ(dialog->GetDefaultItem(), dialog->FindWindow(wxID_OK));
        wxWindow* initial = nullptr;
        EXPECT_EQ(ShowModalAndPress(dialog, nullptr, {key}, [&](wxWindow* focus) { initial = focus; }),
                  key == WXK_RETURN ? wxID_OK : lumenade_test::kDialogStayedOpen);
        ASSERT_NE(initial, nullptr);
        EXPECT_EQ(initial->GetId(), wxID_OK);
        lumenade_test::DestroyAndWait(dialog);
    }
}

TEST_F(DialogKeyboardTest, TabFollowsTheLayoutAndStopsOnlyWhereTheFocusShows)
{
    // Resize: the four number fields row by row, then the rest from top to
    // bottom; the fields' arrows are no stops (the Up and Down keys step).
    {
        ResizeDialog* dialog = Resize();
        std::vector<wxWindow*> fields;
        for (int id : {ResizeDialog::ID_WIDTH, ResizeDialog::ID_WIDTH_PERCENT, ResizeDialog::ID_HEIGHT,
                       ResizeDialog::ID_HEIGHT_PERCENT})
            fields.push_back(dialog->FindWindow(id));
        const std::vector<wxWindow*> order = TabOrder(dialog, fields[0]);
        ASSERT_EQ(order.size(), 9u) << Describe(order);
        EXPECT_EQ(std::vector<wxWindow*>(order.begin(), order.begin() + 4), fields) << Describe(order);
        EXPECT_EQ(Describe({order.begin() + 4, order.end()}),
                  "wxCheckBox(Maintain Aspect Ratio) wxRadioBox(Resize Method) wxButton(&Help) "
                  "wxButton(&Cancel) wxButton(&OK) ");
        dialog->Destroy();
    }
    // Curves, rotate, levels and variations: every stop is a standard
    // control, which GTK draws with its focus mark; the curve, the sliders,
    // the histogram and the pictures are worked with the mouse.
    const DialogCase cases[] = {
        {"curves", [](DialogKeyboardTest& t) { return t.Curves(); }},
        {"rotate", [](DialogKeyboardTest& t) { return t.Rotate(); }},
        {"levels", [](DialogKeyboardTest& t) { return t.Levels(); }},
        {"variations", [](DialogKeyboardTest& t) { return t.Variations(); }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        wxDialog* dialog = c.make(*this);
        wxWindow* help = dialog->FindWindow(wxID_HELP);
        const std::vector<wxWindow*> order = TabOrder(dialog, help);
        EXPECT_GE(order.size(), 4u) << Describe(order);
        for (wxWindow* stop : order)
            EXPECT_FALSE(stop && IsMouseOnly(stop)) << Describe({stop});
        EXPECT_GT(CountMouseOnly(dialog), 0) << "the dialog has such windows";
        lumenade_test::DestroyAndWait(dialog);
    }
}
