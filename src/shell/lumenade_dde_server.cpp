// The running instance's local service.
#include "shell/lumenade_dde_server.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <utility>

#include <wx/evtloop.h>
#include <wx/log.h>

namespace {

// How often an instance that may not serve yet tries again.
constexpr int kRetryMilliseconds = 500;

}  // namespace

LumenadeDDEServer::LumenadeDDEServer(DDERequestHandlers handlers)
    : m_queue(std::make_shared<DDERequestQueue>(std::move(handlers))), m_retry(this)
{
    Bind(wxEVT_TIMER, &LumenadeDDEServer::OnRetry, this, m_retry.GetId());
}

LumenadeDDEServer::~LumenadeDDEServer()
{
    m_retry.Stop();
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

void LumenadeDDEServer::OnReadWaiting()
{
    for (;;) {
        lumenade::UniqueFd peer(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!peer.IsValid()) {
            if (errno == EINTR)
                continue;
            return;  // nobody else waiting (or a transient error: the next wake-up tries again)
        }
        if (!lumenade::PeerIsThisUser(peer.Get()))
            continue;  // closed at once
        auto connection = std::make_shared<LumenadeDDEConnection>(*this, std::move(peer));
        m_connections.push_back(connection);
        connection->Start();
    }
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
}
