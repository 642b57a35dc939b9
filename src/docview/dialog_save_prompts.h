// The questions of Save and Save As asked with the toolkit's dialogs.
#pragma once

#include "docview/save_prompts.h"

class wxWindow;

class DialogSavePrompts : public SavePrompts
{
public:
    /// parent: the document's window, parent of the file dialog and of the
    /// warning; the other questions have no parent.
    explicit DialogSavePrompts(wxWindow* parent) : m_parent(parent) {}

    wxString ChooseFile(const wxString& message, const wxString& directory,
                        const wxString& fileName, const wxString& wildcard,
                        int& filterIndex) override;
    int ChooseOne(const wxString& message, const wxString& caption,
                  const wxArrayString& choices) override;
    Answer Ask(const wxString& message, const wxString& caption, bool warning) override;

private:
    wxWindow* m_parent;
};
