// The running instance's local service "Lumenade": a Unix socket in the
// user's private run folder, never a network port.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/evtloopsrc.h>
#include <wx/timer.h>

#include "platform/local_socket.h"
#include "shell/lumenade_dde_connection.h"

/// Accepts conversations of this user on "LM_Command" and "LM_OpenFile" and
/// refuses any other topic. Only an instance allowed to serve (the holder of
/// the single-instance lock) listens; the socket file it made is removed when
/// it stops, and no other.
class LumenadeDDEServer : public wxEvtHandler, private wxEventLoopSourceHandler
{
public:
    explicit LumenadeDDEServer(DDERequestHandlers handlers);
    /// Stops serving: closes every conversation and removes its own socket file.
    ~LumenadeDDEServer() override;

    /// Starts serving on a socket path. mayServe (when given) is asked first
    /// and must say yes; when it says no, or someone else still serves there,
    /// both are tried again from the event loop until serving starts. False
    /// when serving did not start now.
    bool Start(const wxString& socketPath, std::function<bool()> mayServe = {});
    bool IsServing() const { return m_listener.IsValid(); }

    /// Whether conversations on the topic are served.
    bool AcceptsTopic(const wxString& topic) const;

    DDERequestQueue& Queue() { return *m_queue; }
    const DDERequestQueue& Queue() const { return *m_queue; }
    /// Conversations open now.
    size_t ConnectionCount() const { return m_connections.size(); }

    /// Called by a connection that was closed; it is deleted later, from the
    /// event loop, never inside its own socket callback.
    void ConnectionClosed(LumenadeDDEConnection* connection);

private:
    bool TryToServe();
    void OnRetry(wxTimerEvent& event);
    void Purge();

    void OnReadWaiting() override;
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

    std::shared_ptr<DDERequestQueue> m_queue;
    std::string m_path;
    std::function<bool()> m_mayServe;
    lumenade::UniqueFd m_listener;
    lumenade::SocketFileId m_socketFile;
    wxEventLoopSource* m_source = nullptr;
    wxTimer m_retry;
    std::vector<std::shared_ptr<LumenadeDDEConnection>> m_connections;
    std::vector<std::shared_ptr<LumenadeDDEConnection>> m_closed;
    bool m_purgeScheduled = false;
};
