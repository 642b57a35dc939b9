// The running instance's local service.
#include "shell/lumenade_dde_server.h"

#include <utility>

#include <wx/log.h>

LumenadeDDEServer::LumenadeDDEServer(DDERequestHandlers handlers)
    : m_queue(std::make_shared<DDERequestQueue>(std::move(handlers)))
{
}

bool LumenadeDDEServer::Start(const wxString& socketPath)
{
    if (!socketPath.StartsWith("/"))
        return false;
    return Create(socketPath);
}

wxConnectionBase* LumenadeDDEServer::OnAcceptConnection(const wxString& topic)
{
    if (topic == kDDETopicOpenFile || topic == kDDETopicCommand)
        return new LumenadeDDEConnection(m_queue);
    wxLogDebug("Unknown Topic=%s", topic);
    return nullptr;
}
