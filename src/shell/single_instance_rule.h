// The single-instance rule: a lock per user in a private folder, and the
// hand-off of a second start's files to the running instance.
#pragma once

#include <memory>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxSingleInstanceChecker;

class SingleInstanceRule
{
public:
    /// Uses the user's private run folder (PrivateRunDirectory); when there
    /// is none, there is no lock and no service and every start is a full one.
    SingleInstanceRule();
    /// Uses the given folder instead (tests).
    explicit SingleInstanceRule(const wxString& runDirectory);
    ~SingleInstanceRule();

    /// Takes the lock. When another instance holds it, asks that instance to
    /// show its main window and hands it every file (made absolute against
    /// the current folder); true when it took the files over and this start
    /// must end. False when this start goes on as a full instance.
    bool HandOffIfAnotherIsRunning(const wxArrayString& files);

    /// The socket path this instance's service may use; empty when the
    /// service must not be offered.
    wxString ServicePath() const;

    /// The client side of the hand-off on an existing service: "ShowMainWindow"
    /// on "LM_Command" when that opens, then each file on "LM_OpenFile" in
    /// order. False when "LM_OpenFile" cannot be opened.
    static bool SendToRunningInstance(const wxString& servicePath, const wxArrayString& files);

    /// The path as the running instance must see it: relative paths are put
    /// under the current folder as they are, with nothing else changed.
    static wxString AbsoluteArgument(const wxString& path, const wxString& cwd);

private:
    wxString m_runDirectory;
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
};
