// The single-instance rule and the second start's hand-off.
#include "shell/single_instance_rule.h"

#include "platform/instance_lock.h"
#include "platform/local_socket.h"
#include "platform/private_run_dir.h"

#include <wx/filefn.h>
#include <wx/utils.h>

// Delegates to the folder-taking constructor, so the privacy check applies to the default folder
// as well.
SingleInstanceRule::SingleInstanceRule() : SingleInstanceRule(lumenade::PrivateRunDirectory()) {}

// A folder that fails the privacy check is replaced by an empty one. Then no lock is made,
// ServicePath stays empty and HandOffIfAnotherIsRunning returns false at once.
SingleInstanceRule::SingleInstanceRule(const wxString& runDirectory)
    : m_runDirectory(lumenade::IsPrivateDirectory(runDirectory) ? runDirectory : wxString())
{
    if (!m_runDirectory.empty()) {
        // The lock file name is the service name, a dash, the user id and ".lock", so each user
        // has a lock of their own in the folder.
        const wxString name = wxString(kDDEServiceName) + "-" + wxGetUserId() + ".lock";
        m_lock = std::make_unique<lumenade::InstanceLock>((m_runDirectory + "/" + name).utf8_string());
    }
}

SingleInstanceRule::~SingleInstanceRule() = default;

wxString SingleInstanceRule::ServicePath() const
{
    if (m_runDirectory.empty())
        return wxString();
    const wxString path = m_runDirectory + "/" + kDDEServiceName;
    // A socket path longer than the system allows cannot be served safely.
    if (!lumenade::FitsLocalSocketPath(path.utf8_string()))
        return wxString();
    return path;
}

bool SingleInstanceRule::TakeLock()
{
    return m_lock && m_lock->TryTake();
}

bool SingleInstanceRule::HoldsLock() const
{
    return m_lock && m_lock->IsHeld();
}

bool SingleInstanceRule::HandOffIfAnotherIsRunning(const wxArrayString& files)
{
    // With no lock, or when the lock was free and is now taken, this start goes on as the full
    // instance. Only a failed take leads to a hand-off.
    if (!m_lock || TakeLock())
        return false;
    const wxString service = ServicePath();
    if (service.empty())
        return false;
    const wxString cwd = wxGetCwd();
    wxArrayString absolute;
    // Relative arguments are resolved here, because the running instance has its own current
    // folder.
    for (const wxString& file : files)
        absolute.push_back(AbsoluteArgument(file, cwd));
    return SendToRunningInstance(service, absolute);
}

bool SingleInstanceRule::SendToRunningInstance(const wxString& servicePath, const wxArrayString& files,
                                               std::vector<HandOffAnswer>* answers,
                                               std::chrono::milliseconds limit)
{
    HandOffClient client(limit);
    const std::string path = servicePath.utf8_string();
    if (client.Open(path, kDDETopicCommand)) {
        client.Execute(kDDEShowMainWindow);  // the answer changes nothing here
        client.Close();
    }
    if (!client.Open(path, kDDETopicOpenFile))
        return false;

    // Every file is sent before any answer is awaited: what reached the
    // running instance is opened there even when its answer comes too late
    // for this start.
    std::vector<bool> sent;
    // Sending stops once the connection has closed, so sent can be shorter than files.
    for (const wxString& file : files) {
        sent.push_back(client.Send(file.utf8_string()));
        if (!client.IsOpen())
            break;
    }
    // Each file gets exactly one answer. Files never sent, or left over after a break, get
    // NoAnswer without any wait, so answers grows by files.size(). The result is true even when
    // some files went unanswered.
    for (size_t i = 0; i < files.size(); ++i) {
        const bool wasSent = i < sent.size() && sent[i];
        const HandOffAnswer answer = wasSent ? client.Answer() : HandOffAnswer::NoAnswer;
        if (answers)
            answers->push_back(answer);
    }
    client.Close();
    return true;
}

wxString SingleInstanceRule::AbsoluteArgument(const wxString& path, const wxString& cwd)
{
    // An empty path, an absolute path or an unknown cwd comes back unchanged. For example, "a.tif"
    // with cwd "/home/u" gives "/home/u/a.tif", and with cwd "/" gives "/a.tif".
    if (path.empty() || wxIsAbsolutePath(path) || cwd.empty())
        return path;
    return cwd.EndsWith("/") ? cwd + path : cwd + "/" + path;
}
