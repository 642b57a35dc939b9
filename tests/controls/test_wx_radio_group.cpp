// The radio group: one radio-box event per choice with the member's index,
// the member's own event passed on, enabling of members, and members that
// cannot report.
#include "controls/wx_radio_group.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "support/gui_test.h"

namespace {

constexpr int kGroupId = 204;

/// What the parent saw, in order: "box:<index>" for the group's events,
/// "button:<label>" for the members' own.
class RadioGroupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "radio group");
        m_panel = new wxPanel(m_frame);
        m_group = std::make_unique<wxRadioGroup>(m_panel, kGroupId);
        m_panel->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent& e) {
            EXPECT_EQ(e.GetEventObject(), m_group.get());
            m_seen.push_back("box" + std::to_string(e.GetId()) + ":" + std::to_string(e.GetInt()));
        });
        m_panel->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
            auto* button = static_cast<wxRadioButton*>(e.GetEventObject());
            m_seen.push_back("button:" + button->GetLabel().utf8_string());
        });
    }

    void TearDown() override
    {
        // The members go first: their validators point at the group.
        lumenade_test::DestroyAndWait(m_frame);
        m_group.reset();
    }

    /// What the toolkit sends when the user turns a button on (or, with
    /// on false, reports it off).
    static void Choose(wxRadioButton* button, bool on = true)
    {
        wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
        event.SetInt(on ? 1 : 0);
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
    }

    wxRadioButton* Member(const char* label, long style = 0)
    {
        return m_group->AddRadioButton(m_panel, wxID_ANY, label, wxDefaultPosition,
                                       wxDefaultSize, style);
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    std::unique_ptr<wxRadioGroup> m_group;
    std::vector<std::string> m_seen;
};

using Seen = std::vector<std::string>;

TEST_F(RadioGroupTest, AChoiceSendsTheIndexThenTheButtonsOwnEvent)
{
    wxRadioButton* a = Member("A", wxRB_GROUP);
    Member("B");
    wxRadioButton* c = Member("C");
    EXPECT_EQ(a->GetName(), "radioButton");
    Choose(c);
    EXPECT_EQ(m_seen, (Seen{"box204:2", "button:C"}));
    m_seen.clear();
    Choose(a);
    EXPECT_EQ(m_seen, (Seen{"box204:0", "button:A"}));
    m_seen.clear();
    // A button reported off is passed on without a choice.
    Choose(a, false);
    EXPECT_EQ(m_seen, (Seen{"button:A"}));
}

TEST_F(RadioGroupTest, MembersWithoutTheProxyNeverReport)
{
    auto* plain = new wxRadioButton(m_panel, wxID_ANY, "plain", wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP);
    m_group->Add(plain);
    Choose(plain);
    EXPECT_EQ(m_seen, (Seen{"button:plain"}));
}

TEST_F(RadioGroupTest, EnableGovernsPresentAndLaterMembers)
{
    wxRadioButton* a = Member("A", wxRB_GROUP);
    wxRadioButton* b = Member("B");
    m_group->Enable(false);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(b->IsEnabled());
    wxRadioButton* later = Member("later");
    EXPECT_FALSE(later->IsEnabled());

    // A member that is gone is skipped.
    b->Destroy();
    m_group->Enable(true);
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_TRUE(later->IsEnabled());
}

}  // namespace
