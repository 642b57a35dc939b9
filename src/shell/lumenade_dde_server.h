// The running instance's local service "Lumenade": a Unix socket in the
// user's private run folder, never a network port.
#pragma once

#include <memory>

#include <wx/ipc.h>

#include "shell/lumenade_dde_connection.h"

/// Accepts conversations on "LM_Command" and "LM_OpenFile" and refuses any
/// other topic.
class LumenadeDDEServer : public wxServer
{
public:
    explicit LumenadeDDEServer(DDERequestHandlers handlers);

    /// Starts serving on a socket path (it must contain a '/', or the toolkit
    /// would open a TCP port); false when that fails.
    bool Start(const wxString& socketPath);

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;

    const DDERequestQueue& Queue() const { return *m_queue; }

private:
    std::shared_ptr<DDERequestQueue> m_queue;
};
