// Answers the one-line message a dialog shows when OK or Execute refuses a
// field: records the text and which window had the focus, then closes it.
#pragma once

#include <string>

#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textentry.h>
#include <wx/window.h>

namespace lumenade_test {

struct RefusalRecord
{
    int shown = 0;
    std::string message;
    wxWindow* focus = nullptr;   ///< the focused window while the message showed
    bool selectedAll = false;    ///< its whole text was selected
};

class AnswerRefusal : public wxExpectModalBase<wxMessageDialog, AnswerRefusal>
{
public:
    explicit AnswerRefusal(RefusalRecord* record) : m_record(record) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        ++m_record->shown;
        m_record->message = dialog->GetMessage().utf8_string();
        m_record->focus = wxWindow::FindFocus();
        if (auto* entry = dynamic_cast<wxTextEntry*>(m_record->focus)) {
            long from = 0, to = 0;
            entry->GetSelection(&from, &to);
            m_record->selectedAll = from == 0 && to == entry->GetLastPosition();
        }
        return wxID_OK;
    }

private:
    RefusalRecord* m_record;
};

}  // namespace lumenade_test
