// One conversation of the running instance's local service: opening files
// and showing the main window on request of a second start or another program.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/ipc.h>

/// Names of the service (all case-sensitive).
extern const char kDDEServiceName[];      ///< "Lumenade"
extern const char kDDETopicCommand[];     ///< "LM_Command"
extern const char kDDETopicOpenFile[];    ///< "LM_OpenFile"
extern const char kDDEShowMainWindow[];   ///< the one command of "LM_Command"

/// Largest execute data accepted, the terminating NUL included (the longest
/// path the system opens); longer data is refused, never cut.
constexpr size_t kDDEMaxExecuteBytes = 4096;

/// What the service does for its peers; set by the application.
struct DDERequestHandlers
{
    /// Opens a document for the path without asking anything.
    std::function<bool(const wxString& path)> openFile;
    /// Shows and raises the main window, creating it when there is none.
    std::function<void()> showMainWindow;
};

/// The requests of all conversations, carried out one after the other in
/// arrival order from the event loop, never from inside a socket callback
/// and never nested (a message box shown while opening a file lets more
/// requests arrive; they wait their turn).
class DDERequestQueue : public wxEvtHandler
{
public:
    explicit DDERequestQueue(DDERequestHandlers handlers);

    void PushOpenFile(const wxString& path);
    void PushShowMainWindow();

    /// Requests waiting to be carried out.
    size_t Pending() const { return m_requests.size(); }

private:
    struct Request
    {
        bool showMainWindow;
        wxString path;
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

/// A conversation on "LM_Command" or "LM_OpenFile"; only execute requests are
/// offered.
class LumenadeDDEConnection : public wxConnection
{
public:
    explicit LumenadeDDEConnection(std::shared_ptr<DDERequestQueue> queue);

    /// True when the request was accepted (it is then carried out in turn).
    bool OnExecute(const wxString& topic, const void* data, size_t size,
                   wxIPCFormat format) override;

private:
    std::shared_ptr<DDERequestQueue> m_queue;
};
