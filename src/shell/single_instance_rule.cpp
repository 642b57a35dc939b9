// The single-instance rule and the second start's hand-off.
#include "shell/single_instance_rule.h"

#include "platform/private_run_dir.h"
#include "shell/lumenade_dde_connection.h"

#include <sys/un.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

namespace {

// Seconds a write to the running instance may take before it counts as
// failed; the running instance only has to read it.
constexpr long kHandOffTimeoutSeconds = 5;

// The client end of one hand-off conversation; it can bound its waits.
class HandOffConnection : public wxConnection
{
public:
    void LimitWaits()
    {
        if (m_sock)
            m_sock->SetTimeout(kHandOffTimeoutSeconds);
    }
};

class HandOffClient : public wxClient
{
public:
    wxConnectionBase* OnMakeConnection() override { return new HandOffConnection; }

    HandOffConnection* Open(const wxString& servicePath, const wxString& topic)
    {
        wxLogNull quiet;  // no running service is an expected answer
        auto* connection =
            dynamic_cast<HandOffConnection*>(MakeConnection("localhost", servicePath, topic));
        if (connection)
            connection->LimitWaits();
        return connection;
    }
};

void Close(HandOffConnection* connection)
{
    connection->Disconnect();
    delete connection;
}

}  // namespace

SingleInstanceRule::SingleInstanceRule() : SingleInstanceRule(lumenade::PrivateRunDirectory()) {}

SingleInstanceRule::SingleInstanceRule(const wxString& runDirectory)
    : m_runDirectory(lumenade::IsPrivateDirectory(runDirectory) ? runDirectory : wxString())
{
}

SingleInstanceRule::~SingleInstanceRule() = default;

wxString SingleInstanceRule::ServicePath() const
{
    if (m_runDirectory.empty())
        return wxString();
    const wxString path = m_runDirectory + "/" + kDDEServiceName;
    // A socket path longer than the system allows cannot be served safely.
    if (path.utf8_str().length() >= sizeof(sockaddr_un::sun_path))
        return wxString();
    return path;
}

bool SingleInstanceRule::HandOffIfAnotherIsRunning(const wxArrayString& files)
{
    if (m_runDirectory.empty())
        return false;
    m_checker.reset(new wxSingleInstanceChecker);
    const wxString name = wxString(kDDEServiceName) + "-" + wxGetUserId() + ".lock";
    if (!m_checker->Create(name, m_runDirectory) || !m_checker->IsAnotherRunning())
        return false;

    const wxString service = ServicePath();
    if (service.empty())
        return false;
    const wxString cwd = wxGetCwd();
    wxArrayString absolute;
    for (const wxString& file : files)
        absolute.push_back(AbsoluteArgument(file, cwd));
    return SendToRunningInstance(service, absolute);
}

bool SingleInstanceRule::SendToRunningInstance(const wxString& servicePath,
                                               const wxArrayString& files)
{
    HandOffClient client;
    if (HandOffConnection* command = client.Open(servicePath, kDDETopicCommand)) {
        command->Execute(wxString(kDDEShowMainWindow));
        Close(command);
    }
    HandOffConnection* open = client.Open(servicePath, kDDETopicOpenFile);
    if (!open)
        return false;
    for (const wxString& file : files)
        open->Execute(file);
    Close(open);
    return true;
}

wxString SingleInstanceRule::AbsoluteArgument(const wxString& path, const wxString& cwd)
{
    if (path.empty() || wxIsAbsolutePath(path) || cwd.empty())
        return path;
    return cwd.EndsWith("/") ? cwd + path : cwd + "/" + path;
}
