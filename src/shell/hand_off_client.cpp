// The client end of the local service.
#include "shell/hand_off_client.h"

#include <wx/ipcbase.h>

using lumenade::MessageFrame;
using lumenade::MessageFrameReader;

HandOffClient::HandOffClient(std::chrono::milliseconds limit) : m_limit(limit) {}

HandOffClient::~HandOffClient() = default;

// The deadline is fixed at the first call only, so every later Open, Send and Answer shares it.
// With 5000 ms, an Open made 3 s after the first has 2 s left.
lumenade::Deadline HandOffClient::StartClock()
{
    if (!m_started) {
        m_started = true;
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    return m_deadline;
}

bool HandOffClient::TimeIsUp() const
{
    return m_started && std::chrono::steady_clock::now() >= m_deadline;
}

bool HandOffClient::Open(const std::string& socketPath, const std::string& topic)
{
    // The old conversation is closed first, so a failed Open leaves none open.
    Close();
    const lumenade::Deadline deadline = StartClock();
    // A topic over kDDEMaxTopicBytes would end the conversation at the server, so it is refused
    // before connecting.
    if (TimeIsUp() || topic.size() > kDDEMaxTopicBytes)
        return false;
    m_fd = lumenade::ConnectLocalSocket(socketPath, deadline);
    // The folder is private; a peer of another user is refused all the same.
    if (!m_fd.IsValid() || !lumenade::PeerIsThisUser(m_fd.Get())) {
        Close();
        return false;
    }
    MessageFrame connect;
    connect.kind = kDDEConnect;
    connect.payload = topic;
    // The reader is given IsDDEServerMessage, the rule for what a client takes.
    MessageFrameReader reader(IsDDEServerMessage);
    if (!lumenade::SendAll(m_fd.Get(), lumenade::EncodeMessageFrame(connect), deadline) ||
        !lumenade::ReceiveFrame(m_fd.Get(), reader, deadline) || reader.Take().kind != kDDEConnected) {
        Close();
        return false;
    }
    return true;
}

bool HandOffClient::Send(const std::string& text)
{
    if (!m_fd.IsValid() || TimeIsUp())
        return false;
    MessageFrame execute;
    execute.kind = kDDEExecute;
    execute.format = wxIPC_TEXT;
    execute.payload = text;
    // The NUL is added before the size check, so it counts toward the limit: 4095 bytes of text
    // fit, 4096 do not.
    execute.payload.push_back('\0');
    if (execute.payload.size() > kDDEMaxExecuteBytes)
        return false;  // the service would end the conversation
    if (!lumenade::SendAll(m_fd.Get(), lumenade::EncodeMessageFrame(execute), m_deadline)) {
        Close();
        return false;
    }
    return true;
}

HandOffAnswer HandOffClient::Answer()
{
    if (!m_fd.IsValid())
        return HandOffAnswer::NoAnswer;
    MessageFrameReader reader(IsDDEServerMessage);
    if (!lumenade::ReceiveFrame(m_fd.Get(), reader, m_deadline)) {
        Close();
        return HandOffAnswer::NoAnswer;
    }
    switch (reader.Take().kind) {
    case kDDEAccepted:
        return HandOffAnswer::Accepted;
    case kDDENotProcessed:
        return HandOffAnswer::NotProcessed;
    // Connected or Refused is not an answer to a request, so the conversation is closed.
    default:
        Close();
        return HandOffAnswer::NoAnswer;
    }
}

HandOffAnswer HandOffClient::Execute(const std::string& text)
{
    // When sending fails, no answer is awaited.
    return Send(text) ? Answer() : HandOffAnswer::NoAnswer;
}

void HandOffClient::Close()
{
    m_fd.Reset();
}
