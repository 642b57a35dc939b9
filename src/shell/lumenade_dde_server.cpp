// The running instance's local service.
#include "shell/lumenade_dde_server.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include <wx/evtloop.h>
#include <wx/log.h>

namespace {

// How often an instance that may not serve yet tries again.
constexpr int kRetryMilliseconds = 500;
// How long the service stops accepting when a newcomer cannot be taken in
// even after a descriptor was freed for it; it waits in the listener's
// backlog meanwhile.
constexpr int kPauseMilliseconds = 200;

bool OutOfDescriptors(int err)
{
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

lumenade::UniqueFd OpenReserve()
{
    return lumenade::UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

}  // namespace

LumenadeDDEServer::LumenadeDDEServer(DDERequestHandlers handlers)
    : m_queue(std::make_shared<DDERequestQueue>(std::move(handlers))), m_retry(this), m_resume(this)
{
    Bind(wxEVT_TIMER, &LumenadeDDEServer::OnRetry, this, m_retry.GetId());
    Bind(wxEVT_TIMER, &LumenadeDDEServer::OnResumeAccepting, this, m_resume.GetId());
}

LumenadeDDEServer::~LumenadeDDEServer()
{
    m_retry.Stop();
    m_resume.Stop();
    delete m_source;
    m_source = nullptr;
    for (auto& connection : m_connections)
        connection->Close();
    m_connections.clear();
    m_closed.clear();
    if (m_listener.IsValid()) {
        m_listener.Reset();
        lumenade::RemoveOwnSocketFile(m_path, m_socketFile);
    }
}

bool LumenadeDDEServer::Start(const wxString& socketPath, std::function<bool()> mayServe)
{
    if (IsServing() || !socketPath.StartsWith("/"))
        return false;
    m_path = socketPath.utf8_string();
    m_mayServe = std::move(mayServe);
    if (TryToServe())
        return true;
    m_retry.Start(kRetryMilliseconds);
    return false;
}

bool LumenadeDDEServer::TryToServe()
{
    if (m_mayServe && !m_mayServe())
        return false;
    m_listener = lumenade::ListenOnLocalSocket(m_path, m_socketFile);
    if (!m_listener.IsValid())
        return false;
    m_source = wxEventLoopBase::AddSourceForFD(m_listener.Get(), this, wxEVENT_SOURCE_INPUT);
    m_reserve = OpenReserve();
    return true;
}

void LumenadeDDEServer::OnRetry(wxTimerEvent&)
{
    if (TryToServe())
        m_retry.Stop();
}

bool LumenadeDDEServer::AcceptsTopic(const wxString& topic) const
{
    if (topic == kDDETopicOpenFile || topic == kDDETopicCommand)
        return true;
    wxLogDebug("Unknown Topic=%s", topic);
    return false;
}

int LumenadeDDEServer::Accept(int listener)
{
    return ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

void LumenadeDDEServer::OnReadWaiting()
{
    bool madeRoom = false;  // a descriptor was freed for the newcomer
    for (;;) {
        lumenade::UniqueFd peer(Accept(m_listener.Get()));
        if (peer.IsValid()) {
            madeRoom = false;
            Admit(std::move(peer));
            continue;
        }
        const int err = errno;
        if (err == EINTR || err == ECONNABORTED)
            continue;
        if (err == EAGAIN || err == EWOULDBLOCK)
            return;  // nobody else waiting
        // No descriptor for the newcomer: the conversation idle the longest
        // makes room, else the reserve does, and it is tried once more. When
        // that was not enough, the shortage is not the service's doing and
        // freeing more would only end more conversations.
        if (OutOfDescriptors(err) && !madeRoom && (DropLongestIdle() || ReleaseReserve())) {
            madeRoom = true;
            continue;
        }
        // The listener would wake the loop again at once, for ever.
        PauseAccepting();
        return;
    }
}

void LumenadeDDEServer::Admit(lumenade::UniqueFd peer)
{
    if (!lumenade::PeerIsThisUser(peer.Get()))
        return;  // closed at once
    if (m_connections.size() >= kMaxConversations && !DropLongestIdle())
        return;  // every conversation waits for an answer: refused
    auto connection = std::make_shared<LumenadeDDEConnection>(*this, std::move(peer));
    m_connections.push_back(connection);
    connection->Start();
}

bool LumenadeDDEServer::DropLongestIdle()
{
    LumenadeDDEConnection* longest = nullptr;
    for (const auto& c : m_connections)
        if (c->IsIdle() && (!longest || c->LastHeard() < longest->LastHeard()))
            longest = c.get();
    if (!longest)
        return false;
    wxLogDebug("Dropped the DDE conversation idle the longest to make room");
    longest->Drop();
    return true;
}

bool LumenadeDDEServer::ReleaseReserve()
{
    if (!m_reserve.IsValid())
        return false;
    m_reserve.Reset();
    return true;
}

void LumenadeDDEServer::PauseAccepting()
{
    delete m_source;
    m_source = nullptr;
    m_resume.StartOnce(kPauseMilliseconds);
}

void LumenadeDDEServer::OnResumeAccepting(wxTimerEvent&)
{
    if (!m_reserve.IsValid())
        m_reserve = OpenReserve();
    if (m_listener.IsValid() && !m_source)
        m_source = wxEventLoopBase::AddSourceForFD(m_listener.Get(), this, wxEVENT_SOURCE_INPUT);
}

void LumenadeDDEServer::ConnectionClosed(LumenadeDDEConnection* connection)
{
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [connection](const auto& c) { return c.get() == connection; });
    if (it == m_connections.end())
        return;
    m_closed.push_back(std::move(*it));
    m_connections.erase(it);
    if (!m_purgeScheduled) {
        m_purgeScheduled = true;
        CallAfter(&LumenadeDDEServer::Purge);
    }
}

void LumenadeDDEServer::Purge()
{
    m_purgeScheduled = false;
    m_closed.clear();
    if (!m_reserve.IsValid() && m_listener.IsValid())
        m_reserve = OpenReserve();
}
