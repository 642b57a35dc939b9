// The save questions asked with the toolkit's dialogs: the choice of a file
// name shows each of its choices whole.
#include "docview/dialog_save_prompts.h"

#include <gtest/gtest.h>
#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>

#include <functional>

#include "support/keyboard.h"

namespace {

// Opens the toolkit's real choice dialog through ChooseOne with three long file-name choices. A
// modal hook finds its list box, measures the list once it is laid out, then cancels. The test
// passes when at least three rows show at once and the list's client width is at least the text
// width of the longest choice.
TEST(DialogSavePrompts, TheChoiceListShowsEveryChoiceWhole)
{
    wxArrayString choices;
    choices.Add("'holiday at the seaside, evening.jpeg.tif' (Append)");
    choices.Add("'holiday at the seaside, evening.tif' (Replace)");
    choices.Add("'holiday at the seaside, evening.jpeg' (NOT RECOMMENDED)");
    wxListBox* list = nullptr;
    int perPage = 0;
    int widest = 0;
    int listWidth = 0;
    // The dialog is the toolkit's: find it when it shows, look, then cancel.
    class Watch : public wxModalDialogHook
    {
    public:
        explicit Watch(std::function<void(wxDialog*)> shown) : m_shown(std::move(shown)) { Register(); }
        ~Watch() override { Unregister(); }
        // Returning wxID_NONE lets the dialog go on to be shown modally as usual, so the callback
        // only looks at it and never answers it.
        int Enter(wxDialog* dialog) override
        {
            m_shown(dialog);
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}

    private:
        std::function<void(wxDialog*)> m_shown;
    };
    int answer = 0;
    {
        lumenade_test::XKeyboardLock onlyWe;
        lumenade_test::RealModalDialogs allowed;
        Watch watch([&](wxDialog* dialog) {
            for (wxWindow* child : dialog->GetChildren())
                if (auto* l = dynamic_cast<wxListBox*>(child))
                    list = l;
            // A failing ASSERT here leaves only this lambda, so the checks after ChooseOne still
            // run and report the missing list.
            ASSERT_NE(list, nullptr);
            // Read what shows once the dialog is on screen, then close it.
            dialog->CallAfter([&, dialog] {
                EXPECT_TRUE(lumenade_test::PumpUntil([&] {
                    return dialog->IsShownOnScreen() && list->GetCountPerPage() > 0 &&
                           list->GetClientSize().x > 0;
                })) << "the list was never laid out";
                perPage = list->GetCountPerPage();
                listWidth = list->GetClientSize().x;
                for (const wxString& choice : choices)
                    widest = std::max(widest, list->GetTextExtent(choice).x);
                // Cancelling is what makes ChooseOne return -1, which is checked below.
                dialog->EndModal(wxID_CANCEL);
            });
        });
        DialogSavePrompts prompts(nullptr);
        answer = prompts.ChooseOne("What would you like the filename to be?",
                                   "Incorrect file extension", choices);
    }
    EXPECT_EQ(answer, -1);
    ASSERT_NE(list, nullptr);
    EXPECT_GE(perPage, 3) << "rows seen at once";
    EXPECT_GE(listWidth, widest) << "the longest choice fits";
}

}  // namespace
