// The single-instance rule: a lock per user in a private folder, and the
// hand-off of a second start's files to the running instance.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "shell/dde_protocol.h"
#include "shell/hand_off_client.h"

namespace lumenade {
class InstanceLock;
}

class SingleInstanceRule
{
public:
    /// Uses the user's private run folder (PrivateRunDirectory); when there
    /// is none, there is no lock and no service and every start is a full one.
    SingleInstanceRule();
    /// Uses the given folder instead (tests); it must be private too.
    explicit SingleInstanceRule(const wxString& runDirectory);
    ~SingleInstanceRule();

    /// Takes the lock. When another instance holds it, asks that instance to
    /// show its main window and hands it every file (made absolute against
    /// the current folder); true when it took the files over and this start
    /// must end. False when this start goes on as a full instance: with the
    /// lock when it was free, else without it.
    bool HandOffIfAnotherIsRunning(const wxArrayString& files);

    /// Takes the lock when it is free (its holder has ended); true while this
    /// instance holds it. Only the holder offers the service.
    bool TakeLock();
    bool HoldsLock() const;

    /// The socket path of the service; empty when there is no private folder
    /// (then nobody serves and nothing is handed off).
    wxString ServicePath() const;

    /// The client side of the hand-off on an existing service: "ShowMainWindow"
    /// on "LM_Command" when that opens, then each file on "LM_OpenFile" in
    /// order, all within one time limit from the first attempt. False when
    /// "LM_OpenFile" cannot be opened in that time. answers, when given,
    /// receives the running instance's answer to each file.
    static bool SendToRunningInstance(const wxString& servicePath, const wxArrayString& files,
                                      std::vector<HandOffAnswer>* answers = nullptr,
                                      std::chrono::milliseconds limit =
                                          std::chrono::milliseconds(kHandOffMilliseconds));

    /// The path as the running instance must see it: relative paths are put
    /// under the current folder as they are, with nothing else changed.
    static wxString AbsoluteArgument(const wxString& path, const wxString& cwd);

private:
    wxString m_runDirectory;
    std::unique_ptr<lumenade::InstanceLock> m_lock;
};
