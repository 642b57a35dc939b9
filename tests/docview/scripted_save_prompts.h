// Save prompts that answer from a script and record every question asked.
#pragma once

#include "docview/save_prompts.h"

#include <deque>
#include <string>
#include <vector>

namespace lumenade_test {

// Each override first records the call, then takes the front of its own queue. An empty queue
// answers as if the user cancelled.
class ScriptedSavePrompts : public SavePrompts
{
public:
    struct FileAnswer
    {
        wxString path;  ///< empty: the dialog is cancelled
        int filterIndex;
    };

    struct FileDialogCall
    {
        wxString directory;
        wxString fileName;
        wxString wildcard;
    };

    struct Question
    {
        wxString caption;
        wxString message;
        wxArrayString choices;  ///< empty for a Yes/No/Cancel question
        bool warning = false;
    };

    std::deque<FileAnswer> files;
    std::deque<int> choices;      ///< -1 cancels
    std::deque<Answer> answers;

    // One entry per ChooseFile call, in order, kept even when the call was cancelled.
    std::vector<FileDialogCall> fileDialogs;
    std::vector<Question> questions;

    // A scripted answer with an empty path is a cancel and forces filterIndex to -1, whatever
    // index was scripted.
    wxString ChooseFile(const wxString&, const wxString& directory, const wxString& fileName,
                        const wxString& wildcard, int& filterIndex) override
    {
        fileDialogs.push_back({directory, fileName, wildcard});
        if (files.empty()) {
            filterIndex = -1;
            return wxString();
        }
        FileAnswer a = files.front();
        files.pop_front();
        filterIndex = a.path.empty() ? -1 : a.filterIndex;
        return a.path;
    }

    // The list is recorded as the question's choices, which sets it apart from the Yes/No/Cancel
    // questions that Ask records.
    int ChooseOne(const wxString& message, const wxString& caption,
                  const wxArrayString& list) override
    {
        questions.push_back({caption, message, list, false});
        if (choices.empty())
            return -1;
        int c = choices.front();
        choices.pop_front();
        return c;
    }

    // Ask records an empty choice list and the warning flag, and returns Cancel when no answer is
    // left.
    Answer Ask(const wxString& message, const wxString& caption, bool warning) override
    {
        questions.push_back({caption, message, {}, warning});
        if (answers.empty())
            return Answer::Cancel;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }

    // The captions are returned in the order the questions were asked, from both ChooseOne and
    // Ask.
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> c;
        for (const Question& q : questions)
            c.push_back(q.caption.ToStdString());
        return c;
    }

    /// True when every scripted answer was used.
    bool Exhausted() const { return files.empty() && choices.empty() && answers.empty(); }
};

}  // namespace lumenade_test
