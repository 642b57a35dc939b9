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
///
/// At most kMaxConversations are open at once. A newcomer beyond that, or
/// one that finds no file descriptor left, takes the place of the
/// conversation idle the longest; when every conversation waits for the
/// answer to a request, it is refused. A descriptor kept in reserve lets a
/// newcomer in even when the process has none left otherwise. When freeing
/// one descriptor was not enough, the service stops accepting for a moment
/// instead of being woken again at once; the newcomer waits in the backlog.
class LumenadeDDEServer : public wxEvtHandler, private wxEventLoopSourceHandler
{
public:
    /// Conversations open at once at most.
    static constexpr size_t kMaxConversations = 32;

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
    /// Whether newcomers are taken in now: not before serving starts, nor
    /// while accepting pauses for want of descriptors.
    bool IsAccepting() const { return m_source != nullptr; }

    /// Called by a connection that was closed; it is deleted later, from the
    /// event loop, never inside its own socket callback.
    void ConnectionClosed(LumenadeDDEConnection* connection);

protected:
    /// Takes the next newcomer off the listener: its non-blocking socket, or
    /// -1 with errno set.
    virtual int Accept(int listener);

private:
    bool TryToServe();
    void OnRetry(wxTimerEvent& event);
    void Purge();
    /// Takes a newly accepted peer in, making room when the table is full.
    void Admit(lumenade::UniqueFd peer);
    /// Ends the conversation idle the longest; false when none is idle.
    bool DropLongestIdle();
    /// Gives the reserve descriptor up; false when there is none.
    bool ReleaseReserve();
    /// Stops accepting until the pause timer fires.
    void PauseAccepting();
    void OnResumeAccepting(wxTimerEvent& event);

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
    wxTimer m_resume;
    lumenade::UniqueFd m_reserve;  // given up to accept a newcomer when none is left
    std::vector<std::shared_ptr<LumenadeDDEConnection>> m_connections;
    std::vector<std::shared_ptr<LumenadeDDEConnection>> m_closed;
    bool m_purgeScheduled = false;
};
