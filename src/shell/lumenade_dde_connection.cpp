// One conversation of the running instance's local service.
#include "shell/lumenade_dde_connection.h"

#include "shell/lumenade_dde_server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <utility>

#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/strconv.h>

DDERequestQueue::DDERequestQueue(DDERequestHandlers handlers) : m_handlers(std::move(handlers)) {}

void DDERequestQueue::PushOpenFile(const wxString& path, DDEAnswer answer)
{
    Push({false, path, std::move(answer)});
}

void DDERequestQueue::PushShowMainWindow(DDEAnswer answer)
{
    Push({true, wxString(), std::move(answer)});
}

void DDERequestQueue::Push(Request request)
{
    m_requests.push_back(std::move(request));
    // Many pushes before the event loop's next turn lead to a single deferred Drain. Requests are
    // carried out later from the event loop, not inside the socket callback that pushed them.
    if (!m_scheduled) {
        m_scheduled = true;
        CallAfter(&DDERequestQueue::Drain);
    }
}

// Drain clears m_scheduled before anything else, so a request pushed while it runs schedules
// another Drain. m_busy stops re-entry: a handler may run a nested event loop that dispatches that
// second Drain. The inner call then returns at once, and the outer while loop takes the new
// requests in arrival order.
void DDERequestQueue::Drain()
{
    m_scheduled = false;
    if (m_busy)
        return;  // the outer run picks up what arrived meanwhile
    m_busy = true;
    while (!m_requests.empty()) {
        Request request = std::move(m_requests.front());
        m_requests.erase(m_requests.begin());
        // With no handler set, done stays false, so the request is answered as not processed.
        bool done = false;
        if (request.showMainWindow) {
            if (m_handlers.showMainWindow) {
                m_handlers.showMainWindow();
                done = true;
            }
        } else if (m_handlers.openFile) {
            // The open-file handler's result is the answer. A main-window request counts as done
            // whenever its handler exists.
            done = m_handlers.openFile(request.path);
        }
        if (request.answer)
            request.answer(done);
    }
    m_busy = false;
}

namespace {

// Counts whole units up to the first zero unit or the end of the data. A trailing partial unit is
// ignored: 7 bytes read as wxUint16 give at most 3 units.
template <typename Unit>
size_t UnitsBeforeNul(const void* data, size_t size)
{
    const Unit* units = static_cast<const Unit*>(data);
    const size_t count = size / sizeof(Unit);
    size_t n = 0;
    while (n < count && units[n] != 0)
        ++n;
    return n;
}

// Messages read in one go before the event loop gets its turn again.
constexpr int kMessagesPerWakeUp = 16;

}  // namespace

bool DecodeDDEText(const void* data, size_t size, wxIPCFormat format, wxString& text)
{
    text.clear();
    // Null data with size 0 falls through and decodes as empty text.
    if (!data && size > 0)
        return false;
    switch (format) {
    case wxIPC_INVALID:
    case wxIPC_TEXT:
    case wxIPC_OEMTEXT:
    case wxIPC_UTF8TEXT: {
        // wxIPC_INVALID is read as UTF-8, the same as the text formats.
        const size_t n = UnitsBeforeNul<char>(data, size);
        text = wxString::FromUTF8(static_cast<const char*>(data), n);
        // Units that were present but decoded to nothing count as a failed decode. An empty
        // payload (n == 0) succeeds with empty text, which OnExecute then refuses.
        return n == 0 || !text.empty();
    }
    case wxIPC_UTF16TEXT: {
        const size_t n = UnitsBeforeNul<wxUint16>(data, size);
        text = wxString(static_cast<const char*>(data), wxMBConvUTF16(), n * 2);
        return n == 0 || !text.empty();
    }
    case wxIPC_UTF32TEXT: {
        const size_t n = UnitsBeforeNul<wxUint32>(data, size);
        text = wxString(static_cast<const char*>(data), wxMBConvUTF32(), n * 4);
        return n == 0 || !text.empty();
    }
    default:
        return false;
    }
}

LumenadeDDEConnection::LumenadeDDEConnection(LumenadeDDEServer& server, lumenade::UniqueFd socket)
    : m_server(server), m_socket(std::move(socket)), m_reader(IsDDEClientMessage)
{
}

LumenadeDDEConnection::~LumenadeDDEConnection()
{
    Close();
}

void LumenadeDDEConnection::Start()
{
    Watch(true);
}

void LumenadeDDEConnection::Watch(bool on)
{
    // Turning the watch off, or having no socket, removes the event source. Turning it on adds a
    // source only when none exists, so repeated calls never register the descriptor twice.
    if (!on || !m_socket.IsValid()) {
        delete m_source;
        m_source = nullptr;
        return;
    }
    if (!m_source)
        m_source = wxEventLoopBase::AddSourceForFD(m_socket.Get(), this,
                                                   wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION);
}

// The source is removed before the descriptor is released, so the event loop never watches a
// closed descriptor.
void LumenadeDDEConnection::Close()
{
    Watch(false);
    m_socket.Reset();
}

void LumenadeDDEConnection::Drop()
{
    Close();
    m_server.ConnectionClosed(this);
}

void LumenadeDDEConnection::OnExceptionWaiting()
{
    // This check stops a connection that is already closed from being reported to the server
    // twice.
    if (!IsClosed())
        Drop();
}

void LumenadeDDEConnection::OnReadWaiting()
{
    char buffer[4096];
    // Only complete messages count toward the limit, so partial reads never end the loop early. A
    // peer that keeps sending therefore yields after 16 messages.
    for (int messages = 0; messages < kMessagesPerWakeUp;) {
        // HandleMessage may leave the connection waiting for an answer, and then reading stops
        // mid-loop.
        if (IsClosed() || m_state == State::AwaitingAnswer)
            return;
        // Only what the message being read still lacks: nothing beyond one
        // message is ever taken from the peer.
        const size_t want = std::min(m_reader.Wanted(), sizeof buffer);
        const ssize_t n = ::recv(m_socket.Get(), buffer, want, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        // A result of 0 here is the peer's orderly close.
        if (n <= 0) {
            Drop();  // the peer closed, or the socket broke
            return;
        }
        m_reader.Feed(buffer, static_cast<size_t>(n));
        if (m_reader.Failed()) {
            wxLogDebug("Dropped a DDE conversation that broke the protocol");
            Drop();
            return;
        }
        if (m_reader.HasFrame()) {
            ++messages;
            m_lastHeard = std::chrono::steady_clock::now();
            if (!HandleMessage(m_reader.Take())) {
                Drop();
                return;
            }
        }
    }
}

bool LumenadeDDEConnection::HandleMessage(const lumenade::MessageFrame& message)
{
    // The first message must be a connect carrying the topic. A refused topic gets its refusal and
    // is then dropped. After that, only execute messages are allowed.
    if (m_state == State::AwaitingTopic) {
        if (message.kind != kDDEConnect)
            return false;
        const wxString topic = wxString::FromUTF8(message.payload.data(), message.payload.size());
        if (!m_server.AcceptsTopic(topic)) {
            Send(kDDERefused);
            return false;
        }
        m_topic = topic;
        m_state = State::Open;
        return Send(kDDEConnected);
    }
    if (message.kind != kDDEExecute)
        return false;

    // The answer may come at once or later from the event loop, possibly
    // after this connection was dropped; reading stops until it came.
    m_state = State::AwaitingAnswer;
    // The answer callback holds only a weak reference, so an answer arriving after the connection
    // is gone does nothing.
    std::weak_ptr<LumenadeDDEConnection> self = weak_from_this();
    OnExecute(m_topic, message.payload.data(), message.payload.size(),
              static_cast<wxIPCFormat>(message.format), [self](bool accepted) {
                  if (auto connection = self.lock())
                      connection->SendAnswer(accepted);
              });
    // If the answer came synchronously, SendAnswer has already reopened the connection and resumed
    // watching. Only a pending answer turns the watch off.
    if (m_state == State::AwaitingAnswer)
        Watch(false);
    // A failed send inside SendAnswer may already have dropped the connection.
    return !IsClosed();
}

void LumenadeDDEConnection::SendAnswer(bool accepted)
{
    if (IsClosed())
        return;
    // A peer that stopped waiting does not get its answers, but what it sent
    // before it went is still carried out.
    if (!m_peerGone && !Send(accepted ? kDDEAccepted : kDDENotProcessed)) {
        // A closed connection here means Send dropped it.
        if (IsClosed())
            return;
        m_peerGone = true;
    }
    m_state = State::Open;
    Watch(true);
}

bool LumenadeDDEConnection::Send(std::uint8_t kind)
{
    lumenade::MessageFrame answer;
    answer.kind = kind;
    const std::string bytes = lumenade::EncodeMessageFrame(answer);
    // MSG_NOSIGNAL makes a vanished peer produce an error here instead of SIGPIPE.
    const ssize_t n = ::send(m_socket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(bytes.size()))
        return true;
    // A short write, or a full send buffer, leads to a drop. Any other error leaves the connection
    // open and returns false.
    if (n >= 0 || errno == EAGAIN) {
        // A peer that sends without ever reading its answers.
        Drop();
    }
    return false;
}

// Every path either calls answer with false at once or hands it to the queue, which answers after
// the handler runs.
void LumenadeDDEConnection::OnExecute(const wxString& topic, const void* data, size_t size,
                                      wxIPCFormat format, DDEAnswer answer)
{
    DDERequestQueue& queue = m_server.Queue();
    if (topic == kDDETopicOpenFile) {
        wxLogDebug("size=%d, format=%d", static_cast<int>(size), static_cast<int>(format));
        // The size limit is checked before any decoding.
        if (size > kDDEMaxExecuteBytes) {
            wxLogDebug("Refused DDE Execute of %lu bytes", static_cast<unsigned long>(size));
            answer(false);
            return;
        }
        wxString path;
        if (!DecodeDDEText(data, size, format, path)) {
            wxLogDebug("Received DDE Execute of type other than IPC_TEXT");
            answer(false);
            return;
        }
        wxLogDebug("Filename=%s", path);
        // This also refuses a payload whose first unit is zero.
        if (path.empty()) {
            answer(false);
            return;
        }
        queue.PushOpenFile(path, std::move(answer));
        return;
    }
    if (topic == kDDETopicCommand) {
        wxString command;
        // The decoded command must equal kDDEShowMainWindow exactly. An oversized payload is
        // refused before it is decoded.
        if (size > kDDEMaxExecuteBytes || !DecodeDDEText(data, size, format, command) ||
            command != kDDEShowMainWindow) {
            answer(false);
            return;
        }
        queue.PushShowMainWindow(std::move(answer));
        return;
    }
    wxLogDebug("Unknown Topic=%s", topic);
    answer(false);
}
