// The panel choice, its sizer and the scrolled-window sizer.
#include "controls/lm_panel_choice.h"
#include "controls/lm_panel_choice_sizer.h"
#include "controls/wx_scrolled_window_sizer.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "support/control_clicks.h"
#include "support/gui_test.h"

namespace {

class PanelChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dialog = new wxDialog(nullptr, wxID_ANY, "panels"); }
    void TearDown() override
    {
        lumenade_test::DestroyAndWait(m_dialog);
    }

    /// A panel whose own sizer asks for the given minimum.
    wxPanel* PanelOfMinimum(int width, int height)
    {
        // Each panel is parented to the dialog, so the fixture's teardown destroys it.
        auto* panel = new wxPanel(m_dialog, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // The spacer makes the panel's minimum exactly width by height.
        sizer->Add(width, height);
        panel->SetSizer(sizer);
        return panel;
    }

    wxDialog* m_dialog = nullptr;
};

// The sizer's minimum takes the widest width (260 from tall) and the tallest height (120 from
// wide). The bare panel has no sizer, so its 500 x 500 size is ignored.
TEST_F(PanelChoiceTest, PanelsShareTheLargestRectangleAndTheChoiceSwitchesThem)
{
    auto* choice = new lmPanelChoice(m_dialog, wxID_ANY);
    wxPanel* wide = PanelOfMinimum(200, 120);
    wxPanel* tall = PanelOfMinimum(260, 90);
    wxPanel* bare = new wxPanel(m_dialog, wxID_ANY);  // no sizer: does not count
    bare->SetSize(500, 500);
    // The third argument selects the panel, so only wide is shown at the start.
    ASSERT_TRUE(choice->AddPanel(wide, "Value", true));
    ASSERT_TRUE(choice->AddPanel(tall, "Red", false));
    ASSERT_TRUE(choice->AddPanel(bare, "Green", false));
    EXPECT_EQ(choice->GetCount(), 3u);
    EXPECT_EQ(choice->GetSelection(), 0);
    EXPECT_EQ(choice->GetCurrent(), 0);
    EXPECT_TRUE(wide->IsShown());
    EXPECT_FALSE(tall->IsShown());
    EXPECT_FALSE(bare->IsShown());

    auto* place = new lmPanelChoiceSizer(choice);
    EXPECT_EQ(place->CalcMin(), wxSize(260, 120));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(choice, 0, wxALL, 3);
    // The place sizer expands, and every panel gets the same rectangle of at least 260 x 120.
    top->Add(place, 1, wxEXPAND | wxALL, 3);
    m_dialog->SetSizerAndFit(top);
    const wxRect rect = wide->GetRect();
    EXPECT_GE(rect.width, 260);
    EXPECT_GE(rect.height, 120);
    EXPECT_EQ(tall->GetRect(), rect);
    EXPECT_EQ(bare->GetRect(), rect);

    int choicesAtDialog = 0;
    // Bound at the dialog level to prove that the choice's own selection event never reaches its
    // parent.
    m_dialog->Bind(wxEVT_CHOICE, [&](wxCommandEvent&) { ++choicesAtDialog; });
    const wxSize dialogSize = m_dialog->GetSize();
    lumenade_test::ChooseItem(choice, 1);
    EXPECT_FALSE(wide->IsShown());
    EXPECT_TRUE(tall->IsShown());
    EXPECT_EQ(choice->GetCurrent(), 1);
    // Choosing the item that is already current keeps the same panel shown.
    lumenade_test::ChooseItem(choice, 1);
    EXPECT_TRUE(tall->IsShown());
    EXPECT_EQ(choice->GetCurrent(), 1);
    EXPECT_EQ(choicesAtDialog, 0) << "the choice consumes its own selection";
    // The sizer's minimum already covers every panel, so switching panels and laying out again
    // leaves the dialog size unchanged.
    m_dialog->Layout();
    EXPECT_EQ(m_dialog->GetSize(), dialogSize);
}

// When every panel is added with false, the selection is wxNOT_FOUND and the current index is -1
// until the user picks an item.
TEST_F(PanelChoiceTest, NothingSelectedShowsNoPanelUntilTheFirstChoice)
{
    auto* choice = new lmPanelChoice(m_dialog, wxID_ANY);
    wxPanel* panels[3];
    for (int i = 0; i < 3; ++i) {
        panels[i] = PanelOfMinimum(50, 50);
        choice->AddPanel(panels[i], wxString::Format("panel %d", i), false);
    }
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(choice->GetCurrent(), -1);
    for (wxPanel* p : panels)
        EXPECT_FALSE(p->IsShown());
    lumenade_test::ChooseItem(choice, 2);
    EXPECT_TRUE(panels[2]->IsShown());
    EXPECT_FALSE(panels[0]->IsShown());

    // Without panels, or without a choice, the sizer places nothing.
    lmPanelChoiceSizer empty(new lmPanelChoice(m_dialog, wxID_ANY));
    // A choice with no panels gives a minimum of 0 x 0. A sizer built with no choice gives
    // wxDefaultSize, which is -1 x -1.
    EXPECT_EQ(empty.CalcMin(), wxSize(0, 0));
    lmPanelChoiceSizer none;
    EXPECT_EQ(none.CalcMin(), wxDefaultSize);
}

TEST_F(PanelChoiceTest, ScrolledWindowSizerAsksForTheVirtualExtentAcrossTheScrolling)
{
    auto* list = new wxScrolledWindow(m_dialog, wxID_ANY, wxDefaultPosition, wxSize(280, 200),
                                      wxBORDER_SIMPLE | wxVSCROLL);
    // The frame size is the outer size minus the client size, that is, the width and height taken
    // by the simple border.
    const int frameWidth = list->GetSize().x - list->GetClientSize().x;
    const int frameHeight = list->GetSize().y - list->GetClientSize().y;
    const int vbar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
    const int hbar = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, list);
    list->SetVirtualSize(300, 900);
    const wxSize virt = list->GetVirtualSize();
    ASSERT_GE(virt.x, 300);
    ASSERT_GE(virt.y, 900);

    wxScrolledWindowSizer vertical(list, wxVERTICAL);
    wxScrolledWindowSizer horizontal(list, wxHORIZONTAL);
    list->SetMinSize(wxSize(-1, 150));
    // Vertical mode adds the vertical bar to the virtual width and uses the window's own minimum
    // height. For example, with a 2-pixel frame, a 15-pixel bar and a virtual width of 300, it
    // gives 300 + 15 + 2 + 1 = 318 wide and 150 + 2 + 1 = 153 high.
    EXPECT_EQ(vertical.CalcMin(), wxSize(virt.x + vbar + frameWidth + 1, 150 + frameHeight + 1));
    // No minimum width set: -1 is taken as it is.
    EXPECT_EQ(horizontal.CalcMin(), wxSize(-1 + frameWidth + 1, virt.y + hbar + frameHeight + 1));
    // With no minimum set, the height starts from -1, so the result is just frameHeight.
    list->SetMinSize(wxDefaultSize);
    EXPECT_EQ(vertical.CalcMin().y, -1 + frameHeight + 1);

    // In a dialog the window gets the sizer's whole place.
    list->SetMinSize(wxSize(-1, 150));
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The box sizer takes ownership of the scrolled-window sizer added here.
    top->Add(new wxScrolledWindowSizer(list, wxVERTICAL), 1, wxEXPAND);
    m_dialog->SetSizerAndFit(top);
    EXPECT_EQ(list->GetSize(), m_dialog->GetClientSize());
    // The window's height is exactly what CalcMin asked for, because the dialog was fitted to it.
    EXPECT_EQ(list->GetSize().y, 150 + frameHeight + 1);
}

}  // namespace
