// The run of one tool over every file of a batch window's input list.
#pragma once

#include <memory>

#include <wx/arrstr.h>
#include <wx/cmdproc.h>

class BatchDocument;
class BatchView;
class CommandLine;

/// Made and submitted by the batch window's Execute button; the whole run
/// happens inside Do, which keeps the event loop turning while each tool
/// runs. Cannot be undone and is never run twice.
class BatchCommand : public wxCommand
{
public:
    /// Takes ownership of the command line; copies the files and the output
    /// directory (empty: each result goes beside its source file).
    BatchCommand(BatchView* view, CommandLine* commandLine, const wxArrayString& files,
                 const wxString& outputDir);
    ~BatchCommand() override;

    /// Runs every file in list order and lists one line per file in the
    /// window's output list: the tool's output name after a success,
    /// "-- FAILED to convert: " and the input path after a failure (the
    /// progress dialog's log tells why). A cancel ends the run after the
    /// current file. Always true.
    bool Do() override;
    /// Nothing to undo: false.
    bool Undo() override;

private:
    wxArrayString m_Files;
    wxString m_OutputDir;
    BatchDocument* m_Document;
    BatchView* m_View;
    std::unique_ptr<CommandLine> m_CommandLine;
};
