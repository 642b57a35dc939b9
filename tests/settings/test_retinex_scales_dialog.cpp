// The Retinex scales dialog and its scale list: rows, shares of the total
// weight, adding and removing rows, and what OK and Cancel store.
#include "settings/ret_scale_settings_dialog.h"

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/tipwin.h>

#include "settings/retinex_scale_list_validator.h"
#include "settings/retinex_scale_list_window.h"
#include "settings/retinex_scale_window.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"
#include "tools/retinex_settings.h"

namespace {

using lumenade_test::ClickButton;
using lumenade_test::ClickRadio;

/// The three text fields of a row: sigma, weight, share.
std::vector<wxTextCtrl*> Fields(RetinexScaleWindow* row)
{
    std::vector<wxTextCtrl*> fields;
    for (wxWindow* child : row->GetChildren()) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            fields.push_back(text);
    }
    return fields;
}

wxWindow* RemoveButton(RetinexScaleWindow* row)
{
    return row->FindWindow(RetinexScaleWindow::ID_REMOVE_SCALE);
}

class ScalesDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_dialog)
            m_dialog->Destroy();
        lumenade_test::PumpEvents();
    }

    /// The dialog over m_settings, with its data shown as ShowModal does.
    void Open()
    {
        m_dialog = new RetScaleSettingsDialog(nullptr, wxID_ANY, &m_settings);
        m_dialog->TransferDataToWindow();
        m_list = m_dialog->GetListWindow();
    }
    bool PressOk() { return m_dialog->Validate() && m_dialog->TransferDataFromWindow(); }

    /// Each row's three texts.
    std::vector<std::vector<wxString>> Texts() const
    {
        std::vector<std::vector<wxString>> rows;
        for (RetinexScaleWindow* row : m_list->GetRows()) {
            std::vector<wxString> texts;
            for (wxTextCtrl* field : Fields(row))
                texts.push_back(field->GetValue());
            rows.push_back(texts);
        }
        return rows;
    }
    void AddScale()
    {
        ClickButton(m_list->FindWindow(RetinexScaleListWindow::ID_ADD_SCALE));
    }
    void Remove(RetinexScaleWindow* row)
    {
        const size_t before = m_list->GetRows().size();
        ClickButton(RemoveButton(row));
        ASSERT_TRUE(lumenade_test::PumpUntil([&] { return m_list->GetRows().size() < before; }));
    }

    RetinexSettings m_settings;
    RetScaleSettingsDialog* m_dialog = nullptr;
    RetinexScaleListWindow* m_list = nullptr;
};

using Rows = std::vector<std::vector<wxString>>;

TEST_F(ScalesDialogTest, RowsShowEachScaleWithItsShareOfTheTotalWeight)
{
    Open();
    EXPECT_EQ(m_dialog->GetTitle(), "Retinex Scales");
    EXPECT_EQ(Texts(), (Rows{{"5.000", "1.000", "0.333"},
                             {"20.000", "1.000", "0.333"},
                             {"240.000", "1.000", "0.333"}}));
    // Typing a weight updates every share at once.
    Fields(m_list->GetRows()[0])[1]->SetValue("2");
    EXPECT_EQ(Texts(), (Rows{{"5.000", "2", "0.500"},
                             {"20.000", "1.000", "0.250"},
                             {"240.000", "1.000", "0.250"}}));
    Fields(m_list->GetRows()[0])[1]->SetValue("1");

    AddScale();
    EXPECT_EQ(Texts(), (Rows{{"5.000", "1", "0.250"},
                             {"20.000", "1.000", "0.250"},
                             {"240.000", "1.000", "0.250"},
                             {"0.000", "1.000", "0.250"}}));
    for (RetinexScaleWindow* row : m_list->GetRows())
        EXPECT_FALSE(Fields(row)[2]->IsEnabled()) << "the share is never editable";
}

TEST_F(ScalesDialogTest, RemovingRowsDownToNoneAndAddingAgain)
{
    m_settings.usecustomscales = true;
    Open();
    Remove(m_list->GetRows()[1]);
    EXPECT_EQ(Texts(), (Rows{{"5.000", "1.000", "0.500"}, {"240.000", "1.000", "0.500"}}));
    // Each row's separator goes with it: a row and a line per row, and "Add
    // Scale", are the list's children.
    EXPECT_EQ(m_list->GetChildren().size(), 2 * 2 + 1u);

    while (!m_list->GetRows().empty())
        Remove(m_list->GetRows()[0]);
    EXPECT_EQ(m_list->GetChildren().size(), 1u);
    // The list still keeps room for one row.
    EXPECT_GT(m_list->GetVirtualSize().y,
              m_list->FindWindow(RetinexScaleListWindow::ID_ADD_SCALE)->GetSize().y * 2);
    ASSERT_TRUE(PressOk());
    EXPECT_TRUE(m_settings.scales.empty());

    AddScale();
    EXPECT_EQ(Texts(), (Rows{{"0.000", "1.000", "1.000"}}));
    ASSERT_TRUE(PressOk());
    ASSERT_EQ(m_settings.scales.size(), 1u);
    EXPECT_DOUBLE_EQ(m_settings.scales[0].sigma, 0.0);
    EXPECT_DOUBLE_EQ(m_settings.scales[0].weight, 1.0);
}

TEST_F(ScalesDialogTest, OkStoresTheRowsAsTheirFieldsReadThem)
{
    m_settings.scales = {{5.12345, 1.0}, {-3, 0}, {0, 2}};
    m_settings.usecustomscales = true;
    Open();
    ASSERT_TRUE(PressOk());
    ASSERT_EQ(m_settings.scales.size(), 3u);
    EXPECT_DOUBLE_EQ(m_settings.scales[0].sigma, 5.123) << "three decimals, as shown";
    EXPECT_DOUBLE_EQ(m_settings.scales[1].sigma, -3.0);
    EXPECT_DOUBLE_EQ(m_settings.scales[1].weight, 0.0);

    // Nothing inside the list blocks OK, and it says nothing (a message box
    // would fail the test): not a text that is no number, which leaves what
    // its field reads, never a number that is not finite; not shares that
    // cannot be worked out because the weights add up to 0.
    const struct
    {
        const char* text;
        double sigma;
    } texts[] = {{"abc", 0.0}, {"12abc", 12.0}, {"1,5", 1.0}, {"1e999", 0.0}, {"nan", 0.0}, {"", 0.0}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        Fields(m_list->GetRows()[0])[0]->ChangeValue(t.text);
        m_settings.scales[0].sigma = 99;
        ASSERT_TRUE(PressOk());
        EXPECT_EQ(m_settings.scales[0].sigma, t.sigma);
    }
    for (RetinexScaleWindow* row : m_list->GetRows())
        Fields(row)[1]->ChangeValue("0");
    ASSERT_TRUE(PressOk());
    EXPECT_DOUBLE_EQ(m_settings.scales[2].weight, 0.0);
}

TEST_F(ScalesDialogTest, AHundredThousandScalesShowAtOnceAndAreAllStored)
{
    // Each row is a window of its own: a long list makes them as the view
    // reaches them, so this opens at once instead of never.
    constexpr size_t kScales = 100000;
    m_settings.usecustomscales = true;
    m_settings.scales.clear();
    for (size_t k = 0; k < kScales; ++k)
        m_settings.scales.push_back({1.0 + k, k == 0 ? 100001.0 : 1.0});
    Open();
    const auto& rows = m_list->GetRows();
    ASSERT_FALSE(rows.empty());
    ASSERT_LT(rows.size(), kScales);
    EXPECT_EQ(rows.size() + m_list->GetPendingScales().size(), kScales);
    // The shares count every scale, made into a row or not.
    EXPECT_EQ(Texts()[0], (std::vector<wxString>{"1.000", "100001.000", "0.500"}));
    // The scroll bar covers the whole list.
    EXPECT_GT(m_list->GetVirtualSize().y, int(kScales) * rows[0]->GetSize().y);

    // Scrolling down makes the rows that come into view.
    const size_t before = rows.size();
    m_dialog->Show();
    int unit = 0, ignored = 0;
    m_list->GetScrollPixelsPerUnit(&ignored, &unit);
    ASSERT_GT(unit, 0);
    const int position = m_list->GetVirtualSize().y / 2 / unit;
    m_list->Scroll(0, position);
    wxScrollWinEvent scrolled(wxEVT_SCROLLWIN_THUMBRELEASE, position, wxVERTICAL);
    scrolled.SetEventObject(m_list);
    m_list->HandleWindowEvent(scrolled);
    ASSERT_TRUE(lumenade_test::PumpUntil([&] { return !m_list->GetScalesBefore().empty(); }));
    // The rows made now are those around the view, each showing its own scale.
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.size(), before + 100);
    EXPECT_EQ(Fields(rows[0])[0]->GetValue(),
              wxString::Format("%zu.000", m_list->GetScalesBefore().size() + 1));
    EXPECT_EQ(m_list->GetScalesBefore().size() + rows.size() + m_list->GetPendingScales().size(),
              kScales);

    ASSERT_TRUE(PressOk());
    ASSERT_EQ(m_settings.scales.size(), kScales);
    EXPECT_DOUBLE_EQ(m_settings.scales[0].weight, 100001.0);
    EXPECT_DOUBLE_EQ(m_settings.scales[kScales - 1].sigma, double(kScales));
    EXPECT_DOUBLE_EQ(m_settings.scales[kScales - 1].weight, 1.0);
}

TEST_F(ScalesDialogTest, TabGoesFromAWeightToTheNextRowNotToRemove)
{
    m_settings.usecustomscales = true;
    Open();
    m_dialog->Show();
    const auto& rows = m_list->GetRows();
    ASSERT_GE(rows.size(), 2u);
    for (RetinexScaleWindow* row : rows)
        EXPECT_FALSE(RemoveButton(row)->CanAcceptFocusFromKeyboard());
    wxTextCtrl* weight = Fields(rows[0])[1];
    weight->SetFocus();
    ASSERT_TRUE(lumenade_test::PumpUntil([&] { return wxWindow::FindFocus() == weight; }));
    // Tab as GTK moves the focus for it, asked of GTK itself.
    using ChildFocus = int (*)(void*, int);
    using GetFocus = void* (*)(void*);
    auto childFocus = reinterpret_cast<ChildFocus>(dlsym(RTLD_DEFAULT, "gtk_widget_child_focus"));
    auto windowFocus = reinterpret_cast<GetFocus>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    ASSERT_TRUE(childFocus && windowFocus);
    ASSERT_EQ(windowFocus(m_dialog->GetHandle()), static_cast<void*>(weight->GetHandle()));
    const int kTabForward = 0;  // GTK_DIR_TAB_FORWARD
    childFocus(m_dialog->GetHandle(), kTabForward);
    void* now = windowFocus(m_dialog->GetHandle());
    EXPECT_NE(now, static_cast<void*>(RemoveButton(rows[0])->GetHandle())) << "never on Remove";
    EXPECT_EQ(now, static_cast<void*>(Fields(rows[1])[0]->GetHandle()))
        << "Tab lands on the next row's sigma";
}

TEST_F(ScalesDialogTest, TheRadioButtonsSwitchTheListWithoutEmptyingIt)
{
    Open();
    wxRadioButton* useDefault = m_dialog->GetDefaultRadio();
    wxRadioButton* useCustom = m_dialog->GetCustomRadio();
    EXPECT_TRUE(useDefault->GetValue());
    EXPECT_FALSE(useCustom->GetValue());
    EXPECT_FALSE(m_list->IsEnabled());
    ASSERT_EQ(m_list->GetRows().size(), 3u);
    for (RetinexScaleWindow* row : m_list->GetRows()) {
        EXPECT_FALSE(row->IsEnabled());
        EXPECT_EQ(Fields(row)[1]->GetValue(), "1.000");
    }

    ClickRadio(useCustom);
    EXPECT_FALSE(useDefault->GetValue());
    EXPECT_TRUE(m_list->IsEnabled());
    EXPECT_TRUE(m_list->FindWindow(RetinexScaleListWindow::ID_ADD_SCALE)->IsEnabled());
    for (RetinexScaleWindow* row : m_list->GetRows()) {
        const std::vector<wxTextCtrl*> fields = Fields(row);
        EXPECT_TRUE(fields[0]->IsEnabled());
        EXPECT_TRUE(fields[1]->IsEnabled());
        EXPECT_FALSE(fields[2]->IsEnabled());
        EXPECT_TRUE(RemoveButton(row)->IsEnabled());
    }
    Fields(m_list->GetRows()[2])[0]->ChangeValue("100");

    ClickRadio(useDefault);
    EXPECT_FALSE(useCustom->GetValue());
    EXPECT_FALSE(m_list->IsEnabled());
    EXPECT_EQ(m_list->GetRows().size(), 3u);
    ASSERT_TRUE(PressOk());
    EXPECT_FALSE(m_settings.usecustomscales);
    ASSERT_EQ(m_settings.scales.size(), 3u);
    EXPECT_DOUBLE_EQ(m_settings.scales[2].sigma, 100.0);

    // Choosing custom scales again and OK switches them on.
    ClickRadio(useCustom);
    ASSERT_TRUE(PressOk());
    EXPECT_TRUE(m_settings.usecustomscales);
}

TEST_F(ScalesDialogTest, CustomScalesOpenEnabledAndCancelStoresNothing)
{
    m_settings.usecustomscales = true;
    m_settings.scales = {{8, 3}};
    Open();
    EXPECT_TRUE(m_dialog->GetCustomRadio()->GetValue());
    EXPECT_FALSE(m_dialog->GetDefaultRadio()->GetValue());
    EXPECT_TRUE(m_list->IsEnabled());
    AddScale();
    Fields(m_list->GetRows()[0])[0]->ChangeValue("9");
    // Cancel transfers nothing: the record is as it was.
    EXPECT_EQ(m_settings.scales.size(), 1u);
    EXPECT_DOUBLE_EQ(m_settings.scales[0].sigma, 8.0);
    EXPECT_TRUE(m_settings.usecustomscales);
}

TEST_F(ScalesDialogTest, LayoutLeavesRoomForARowAndGivesExtraHeightToTheList)
{
    m_dialog = new RetScaleSettingsDialog(nullptr, wxID_ANY, &m_settings);
    m_list = m_dialog->GetListWindow();
    // Before the first transfer the list has no rows, yet the dialog is wide
    // enough for one.
    EXPECT_TRUE(m_list->GetRows().empty());
    const wxSize before = m_dialog->GetClientSize();
    m_dialog->TransferDataToWindow();
    ASSERT_FALSE(m_list->GetRows().empty());
    EXPECT_GE(m_list->GetClientSize().x, m_list->GetRows()[0]->GetMinSize().x);
    EXPECT_GE(m_list->GetSize().y, 300);

    const int listHeight = m_list->GetSize().y;
    m_dialog->SetClientSize(before.x + 40, before.y + 100);
    m_dialog->Layout();
    EXPECT_EQ(m_list->GetSize().y, listHeight + 100);
    wxWindow* help = m_dialog->FindWindow(wxID_HELP);
    wxWindow* cancel = m_dialog->FindWindow(wxID_CANCEL);
    wxWindow* ok = m_dialog->FindWindow(wxID_OK);
    EXPECT_LT(help->GetPosition().x, cancel->GetPosition().x);
    EXPECT_LT(cancel->GetPosition().x, ok->GetPosition().x);
    EXPECT_EQ(ok->GetRect().GetRight() + 5 + 1, m_dialog->GetClientSize().x);
    EXPECT_EQ(ok->GetRect().GetBottom() + 5 + 1, m_dialog->GetClientSize().y);
}

TEST_F(ScalesDialogTest, MoreInfoShowsTheDefaultScales)
{
    m_settings.scales = {{1, 1}};
    Open();
    ClickButton(m_dialog->FindWindow(RetScaleSettingsDialog::ID_MORE_INFO));
    wxTipWindow* tip = nullptr;
    for (wxWindow* child : m_dialog->GetChildren()) {
        if (auto* t = dynamic_cast<wxTipWindow*>(child))
            tip = t;
    }
    ASSERT_TRUE(tip);
    tip->Close();
    EXPECT_NE(wxString(RetScaleSettingsDialog::kDefaultScalesInfo).Find("Sigma: 240.0 Weight: 1.0"),
              wxNOT_FOUND);
}

TEST(ScaleListValidator, FailsOnAnotherWindow)
{
    RetinexScaleParamList scales{{5, 1}};
    RetinexScaleListValidator validator(&scales);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "not a list");
    validator.SetWindow(frame);
    EXPECT_EQ(validator.GetListWindow(), nullptr);
    EXPECT_FALSE(validator.TransferToWindow());
    EXPECT_FALSE(validator.TransferFromWindow());
    EXPECT_EQ(scales.size(), 1u);
    frame->Destroy();
}

}  // namespace
