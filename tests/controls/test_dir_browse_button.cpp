// The directory browse button: its layout with its text and its click.
#include "controls/dir_browse_button.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "support/control_clicks.h"
#include "support/gui_test.h"

namespace {

/// Records where the chooser would start and answers for the user.
class ScriptedBrowseButton : public DirBrowseButton
{
public:
    using DirBrowseButton::DirBrowseButton;

    // Script fields: whether the chooser answers OK, the folder it answers with, and every start
    // folder it was asked with.
    bool answerOk = true;
    wxString answer;
    std::vector<wxString> starts;

protected:
    // Stands in for the chooser dialog. It records the start folder and writes chosen only on OK.
    bool ChooseDirectory(const wxString& start, wxString& chosen) override
    {
        starts.push_back(start);
        if (answerOk)
            chosen = answer;
        return answerOk;
    }
};

class DirBrowseButtonTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dialog = new wxDialog(nullptr, wxID_ANY, "browse"); }
    void TearDown() override
    {
        lumenade_test::DestroyAndWait(m_dialog);
    }

    wxDialog* m_dialog = nullptr;
};

// Sizers treat the text and the button as one rectangle. Its best width is the text's width plus a
// square as wide as the text is tall.
TEST_F(DirBrowseButtonTest, SizersSeeOneRectangleThatTheButtonSplitsWithItsText)
{
    auto* text = new wxTextCtrl(m_dialog, wxID_ANY, "");
    auto* button = new DirBrowseButton(m_dialog, wxID_ANY, "...", text, "Select");
    const wxSize textBest = text->GetBestSize();
    EXPECT_EQ(button->GetBestSize(), wxSize(textBest.x + textBest.y, textBest.y));

    struct Case
    {
        wxRect place, text, button;
    };
    // A 300-wide rectangle at x 10 gives the text 276 and a 24 square at 286. When only 20 is
    // given, the text takes all of it and the button shrinks to zero width. Either way, the button
    // reports the whole rectangle as its size.
    const Case cases[] = {
        {{10, 5, 300, 24}, {10, 5, 276, 24}, {286, 5, 24, 24}},
        {{0, 0, 20, 24}, {0, 0, 20, 24}, {20, 0, 0, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place.width);
        button->SetSize(c.place);
        EXPECT_EQ(text->GetRect(), c.text);
        EXPECT_EQ(button->GetPosition(), c.button.GetPosition());
        EXPECT_EQ(button->GetSize(), wxSize(c.text.width + c.button.width, 24));
    }

    // In a sizer only the button is added; the text lands at its left.
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Only the button is added, with a 3-pixel border; the text still lands at (3, 3) at its best
    // width.
    top->Add(button, 0, wxALL, 3);
    m_dialog->SetSizerAndFit(top);
    const wxRect t = text->GetRect();
    EXPECT_EQ(t.GetPosition(), wxPoint(3, 3));
    EXPECT_EQ(t.width, textBest.x);
    EXPECT_EQ(button->GetPosition(), wxPoint(3 + textBest.x, 3));
    EXPECT_EQ(button->GetSize(), wxSize(textBest.x + textBest.y, textBest.y));
}

TEST_F(DirBrowseButtonTest, ClickStartsAtTheTextsFolderAndWritesOnlyAConfirmedChoice)
{
    auto* text = new wxTextCtrl(m_dialog, wxID_ANY, "");
    auto* button = new ScriptedBrowseButton(m_dialog, wxID_ANY, "...", text, "Select");
    int clicksAtDialog = 0;
    m_dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicksAtDialog; });

    struct Case
    {
        const char* text;
        const char* start;
    };
    // The start folder is the text with one trailing separator removed, so "images//" keeps one
    // slash. "/" and "" pass through unchanged.
    const Case cases[] = {
        {"/home/me/images/", "/home/me/images"},
        {"/home/me/images//", "/home/me/images/"},
        {"/home/me", "/home/me"},
        {"/", "/"},
        {"", ""},
    };
    button->answer = "/chosen/folder";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        text->ChangeValue(c.text);
        button->starts.clear();
        // Each click asks the chooser exactly once and writes the confirmed answer into the text.
        lumenade_test::ClickButton(button);
        ASSERT_EQ(button->starts.size(), 1u);
        EXPECT_EQ(button->starts[0], c.start);
        EXPECT_EQ(text->GetValue(), "/chosen/folder");
    }
    // One click per case reached the dialog's handler, so the button passes its clicks on.
    EXPECT_EQ(clicksAtDialog, 5);

    // Cancel, or an empty answer, leaves the text as it was.
    button->answerOk = false;
    // The trailing slash shows the text is kept exactly as typed when nothing is chosen.
    text->ChangeValue("/kept/");
    lumenade_test::ClickButton(button);
    EXPECT_EQ(text->GetValue(), "/kept/");
    button->answerOk = true;
    // OK with an empty answer is treated like Cancel.
    button->answer = "";
    lumenade_test::ClickButton(button);
    EXPECT_EQ(text->GetValue(), "/kept/");
}

// Answers the real wxDirDialog when it is shown modally: it saves the dialog's message and presses
// Cancel.
class ExpectDirChooser : public wxExpectModalBase<wxDirDialog>
{
public:
    explicit ExpectDirChooser(wxString* message) : m_message(message) {}

protected:
    int OnInvoked(wxDirDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        return wxID_CANCEL;
    }

private:
    wxString* m_message;
};

TEST_F(DirBrowseButtonTest, TheRealChooserShowsTheMessageAndCancelChangesNothing)
{
    auto* text = new wxTextCtrl(m_dialog, wxID_ANY, "/tmp/");
    auto* button = new DirBrowseButton(m_dialog, wxID_ANY, "...", text,
                                       "Select Scratch Directory");
    wxString message;
    // The click must open a wxDirDialog, which ExpectDirChooser answers.
    wxTEST_DIALOG(lumenade_test::ClickButton(button), ExpectDirChooser(&message));
    EXPECT_EQ(message, "Select Scratch Directory");
    EXPECT_EQ(text->GetValue(), "/tmp/");

    // Without a text the click only passes on.
    auto* lone = new DirBrowseButton(m_dialog, wxID_ANY, "...", nullptr, "none");
    // The button has no text control, so the click must work without one.
    lumenade_test::ClickButton(lone);
}

}  // namespace
