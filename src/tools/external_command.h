// The command that runs one external image tool on the current image of a
// document and adds the tool's result to its image history.
#pragma once

#include <memory>
#include <vector>

#include <wx/cmdproc.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include "docview/image_document.h"
#include "docview/image_view.h"

class CommandLine;

class ExternalCommand : public wxCommand
{
public:
    /// Exit code before the first run.
    static constexpr int kNotRun = -100;

    /// No command line yet: the tool command's constructor supplies it.
    ExternalCommand(ImageDocument* document, const wxString& name);
    ~ExternalCommand() override;

    /// One complete run: the current image goes to the tool through an "LMS"
    /// file, the tool writes "LMD" and reports progress in "LMP", all three
    /// removed afterwards. True exactly when the tool's image was added. Runs
    /// nothing when there is no command line or current image, the document
    /// is busy with another tool, or an exchange file cannot be made.
    bool Do() override;
    /// The image history is the undo: nothing to do here.
    bool Undo() override { return false; }

    /// Exit code of the last run; -1 when the tool could not be started.
    int GetResult() const { return m_result; }
    const CommandLine* GetCommandLine() const { return m_commandLine.get(); }
    ImageDocument* GetDocument() const { return m_document.get(); }

    /// Marks the document busy and disables its views (false), or undoes
    /// exactly that (true); the two calls come in pairs.
    void EnableDocument(bool enable);

protected:
    /// Takes ownership of the tool's command line builder.
    void SetCommandLine(CommandLine* commandLine);

private:
    /// Runs the tool on the three files; true when its image was added.
    bool RunTool(const wxString& source, const wxString& destination, const wxString& progress);

    std::unique_ptr<CommandLine> m_commandLine;
    /// The document may be closed by force while the tool runs.
    wxWeakRef<ImageDocument> m_document;
    int m_result = kNotRun;
    /// The views disabled by EnableDocument(false), enabled again by true.
    std::vector<wxWeakRef<ImageView>> m_disabledViews;
};
