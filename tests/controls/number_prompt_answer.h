// Answers a TextCtrlDialog shown modally in a test as a user would: the
// dialog starts (its field shows the bound value), each text is typed and OK
// pressed in turn until one is accepted, and Cancel when none is.
#pragma once

#include <string>
#include <vector>

#include <wx/testing.h>
#include <wx/textctrl.h>

#include "controls/text_ctrl_dialog.h"

namespace lumenade_test {

/// What happened in the dialog, filled in by the expectation below.
struct NumberPromptRecord
{
    bool shown = false;
    std::string title;
    std::string initialText;
    std::vector<std::string> refused;  ///< texts for which OK kept the dialog open
    std::string accepted;              ///< the text OK closed the dialog with
};

class AnswerNumberPrompt
    : public wxExpectModalBase<TextCtrlDialog, AnswerNumberPrompt>
{
public:
    AnswerNumberPrompt(NumberPromptRecord* record, std::vector<std::string> texts)
        : m_record(record), m_texts(std::move(texts))
    {
    }

protected:
    int OnInvoked(TextCtrlDialog* dialog) const override
    {
        m_record->shown = true;
        m_record->title = dialog->GetTitle().utf8_string();
        // What the toolkit does when a modal dialog starts.
        dialog->TransferDataToWindow();
        m_record->initialText = dialog->GetTextCtrl()->GetValue().utf8_string();
        for (const std::string& text : m_texts) {
            dialog->GetTextCtrl()->SetValue(wxString::FromUTF8(text));
            // The toolkit's OK: validate every child, then transfer back. A
            // refusal says nothing: a message box here would fail the test.
            if (dialog->Validate() && dialog->TransferDataFromWindow()) {
                m_record->accepted = text;
                return wxID_OK;
            }
            m_record->refused.push_back(text);
        }
        return wxID_CANCEL;
    }

private:
    NumberPromptRecord* m_record;
    std::vector<std::string> m_texts;
};

}  // namespace lumenade_test
