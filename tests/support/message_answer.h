// Answers a message box shown modally in a test: records its text and style,
// then closes it with OK.
#pragma once

#include <string>

#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace lumenade_test {

class AnswerMessage : public wxExpectModalBase<wxMessageDialog, AnswerMessage>
{
public:
    explicit AnswerMessage(std::string* message, long* style = nullptr)
        : m_message(message), m_style(style)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_message = dialog->GetMessage().utf8_string();
        if (m_style)
            *m_style = dialog->GetMessageDialogStyle();
        return wxID_OK;
    }

private:
    std::string* m_message;
    long* m_style;
};

}  // namespace lumenade_test
