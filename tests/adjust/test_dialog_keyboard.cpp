// The keyboard in the adjustment dialogs and the New Image dialog: Enter
// presses the default button, Escape cancels or closes, and Tab visits the
// controls in the order they are seen, with no stop on a window that shows no
// focus. Keys go through the X server, as a user's would.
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

TEST_F(DialogKeyboardTest, EnterPressesOkAndEscapeCancels)
{
    const DialogCase cases[] = {
        {"curves", [](DialogKeyboardTest& t) { return t.Curves(); }},
        {"levels", [](DialogKeyboardTest& t) { return t.Levels(); }},
        {"variations", [](DialogKeyboardTest& t) { return t.Variations(); }},
        {"resize", [](DialogKeyboardTest& t) { return t.Resize(); }},
        {"new image", [](DialogKeyboardTest& t) { return t.NewImage(); }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int key : {WXK_RETURN, WXK_ESCAPE}) {
            SCOPED_TRACE(key);
            wxDialog* dialog = c.make(*this);
            // Where the dialog puts the focus; in Levels, whose first stop is
            // the channel choice (where GTK's Enter opens the list), in a
            // number field.
            wxWindow* focus = nullptr;
            if (auto* levels = dynamic_cast<LevelsDialog*>(dialog))
                focus = FirstOfClass(levels, "wxTextCtrl");
            wxWindow* at = nullptr;
            EXPECT_EQ(ShowModalAndPress(dialog, focus, {key}, [&](wxWindow* f) { at = f; }),
                      key == WXK_RETURN ? wxID_OK : wxID_CANCEL)
                << Describe({at});
            lumenade_test::DestroyAndWait(dialog);
        }
    }
}

TEST_F(DialogKeyboardTest, EnterInALevelsFieldAppliesANewNumberAndOtherwiseGoesOnToOk)
{
    LevelsDialog* dialog = Levels();
    auto* field = dynamic_cast<wxTextCtrl*>(FirstOfClass(dialog, "wxTextCtrl"));
    ASSERT_NE(field, nullptr);
    // The field's Enter as the toolkit sends it: a handled event stops there,
    // one that goes on presses the dialog's default button.
    const auto enter = [field] {
        wxCommandEvent event(wxEVT_TEXT_ENTER, field->GetId());
        event.SetEventObject(field);
        return field->GetEventHandler()->ProcessEvent(event);
    };
    field->ChangeValue("40");  // the input black point
    EXPECT_TRUE(enter()) << "a new number is applied and the dialog stays";
    // The preview took it: the input level 40 is black now.
    EXPECT_EQ(m_source.GetRed(1, 0), 40);
    EXPECT_EQ(m_working.GetRed(1, 0), 0);
    EXPECT_FALSE(enter()) << "Enter again goes on to OK";
    dialog->Destroy();
}

TEST_F(DialogKeyboardTest, StatisticsStartOnOkAndEscapeClosesThem)
{
    for (int key : {WXK_RETURN, WXK_ESCAPE}) {
        SCOPED_TRACE(key);
        auto* dialog = new ImageStatisticsDialog(nullptr, wxID_ANY, &m_source);
        wxWindow* initial = nullptr;
        EXPECT_EQ(ShowModalAndPress(dialog, nullptr, {key}, [&](wxWindow* focus) { initial = focus; }),
                  wxID_OK);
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
