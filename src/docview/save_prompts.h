// The questions a save may ask the user, behind an interface so that the
// decisions of Save and Save As can be driven without dialogs.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class SavePrompts
{
public:
    enum class Answer
    {
        Yes,
        No,
        Cancel
    };

    virtual ~SavePrompts() = default;

    /// The save file dialog opened on the first entry of wildcard. Returns
    /// the chosen path (empty when cancelled) and the chosen entry's index.
    virtual wxString ChooseFile(const wxString& message, const wxString& directory,
                                const wxString& fileName, const wxString& wildcard,
                                int& filterIndex) = 0;

    /// A single-choice question; the chosen index, or -1 when cancelled.
    virtual int ChooseOne(const wxString& message, const wxString& caption,
                          const wxArrayString& choices) = 0;

    /// A Yes/No/Cancel question. A warning is asked over the document's
    /// window with the question icon, the others on their own.
    virtual Answer Ask(const wxString& message, const wxString& caption, bool warning) = 0;
};
