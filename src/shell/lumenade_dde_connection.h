// One conversation of the running instance's local service: opening files
// and showing the main window on request of a second start or another program.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/evtloopsrc.h>
#include <wx/ipcbase.h>

#include "platform/local_socket.h"
#include "platform/message_frame.h"
#include "shell/dde_protocol.h"

class LumenadeDDEServer;

/// What the service does for its peers; set by the application.
struct DDERequestHandlers
{
    /// Opens a document for the path without asking anything; true when a
    /// document was made.
    std::function<bool(const wxString& path)> openFile;
    /// Shows and raises the main window, creating it when there is none.
    std::function<void()> showMainWindow;
};

/// Receives the answer to one request: true for "accepted", false for "not
/// processed".
using DDEAnswer = std::function<void(bool accepted)>;

/// The requests of all conversations, carried out one after the other in
/// arrival order from the event loop, never from inside a socket callback
/// and never nested (a message box shown while opening a file lets more
/// requests arrive; they wait their turn). Each request is answered once it
/// was carried out.
class DDERequestQueue : public wxEvtHandler
{
public:
    explicit DDERequestQueue(DDERequestHandlers handlers);

    void PushOpenFile(const wxString& path, DDEAnswer answer = {});
    void PushShowMainWindow(DDEAnswer answer = {});

    /// Requests waiting to be carried out.
    size_t Pending() const { return m_requests.size(); }

private:
    struct Request
    {
        bool showMainWindow;
        wxString path;
        DDEAnswer answer;
    };
    void Push(Request request);
    void Drain();

    DDERequestHandlers m_handlers;
    std::vector<Request> m_requests;
    bool m_scheduled = false;
    bool m_busy = false;
};

/// Decodes execute data as text: the text formats of the toolkit (plain and
/// UTF-8 text as UTF-8, UTF-16 and UTF-32 text) and the unspecified format,
/// up to the first NUL. False for any other format and for bytes that are no
/// valid text.
bool DecodeDDEText(const void* data, size_t size, wxIPCFormat format, wxString& text);

/// A conversation on one connected socket: first a topic, which the server
/// accepts or refuses, then execute requests, read one at a time and
/// answered in order. Reading stops while a request waits for its answer, so
/// a peer can make the program hold at most one message; a peer that breaks
/// the protocol is dropped.
class LumenadeDDEConnection : public wxEventLoopSourceHandler,
                              public std::enable_shared_from_this<LumenadeDDEConnection>
{
public:
    /// Takes over the connected, non-blocking socket (none in tests).
    LumenadeDDEConnection(LumenadeDDEServer& server, lumenade::UniqueFd socket);
    ~LumenadeDDEConnection() override;

    /// Starts watching the socket.
    void Start();

    /// Carries out one execute request on the topic, now or in turn; answer
    /// receives the result (it may be called before this returns).
    void OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format,
                   DDEAnswer answer);

    /// Stops watching and closes the socket (idempotent).
    void Close();
    bool IsClosed() const { return !m_socket.IsValid(); }
    /// Ends the conversation on the server's behalf (to make room for another).
    void Drop();

    /// True while the peer may send: the conversation waits for no answer.
    bool IsIdle() const { return !IsClosed() && m_state != State::AwaitingAnswer; }
    /// When the peer last sent a whole message, or connected.
    std::chrono::steady_clock::time_point LastHeard() const { return m_lastHeard; }

    void OnReadWaiting() override;
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override;

private:
    enum class State { AwaitingTopic, Open, AwaitingAnswer };

    void Watch(bool on);
    /// Handles one complete message; false when the conversation must end.
    bool HandleMessage(const lumenade::MessageFrame& message);
    void SendAnswer(bool accepted);
    bool Send(std::uint8_t kind);

    LumenadeDDEServer& m_server;
    lumenade::UniqueFd m_socket;
    wxEventLoopSource* m_source = nullptr;
    lumenade::MessageFrameReader m_reader;
    State m_state = State::AwaitingTopic;
    wxString m_topic;
    bool m_peerGone = false;
    std::chrono::steady_clock::time_point m_lastHeard = std::chrono::steady_clock::now();
};
