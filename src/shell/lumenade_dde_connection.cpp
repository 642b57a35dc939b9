// One conversation of the running instance's local service.
#include "shell/lumenade_dde_connection.h"

#include <cstring>
#include <utility>

#include <wx/log.h>
#include <wx/strconv.h>

const char kDDEServiceName[] = "Lumenade";
const char kDDETopicCommand[] = "LM_Command";
const char kDDETopicOpenFile[] = "LM_OpenFile";
const char kDDEShowMainWindow[] = "ShowMainWindow";

DDERequestQueue::DDERequestQueue(DDERequestHandlers handlers) : m_handlers(std::move(handlers)) {}

void DDERequestQueue::PushOpenFile(const wxString& path)
{
    Push({false, path});
}

void DDERequestQueue::PushShowMainWindow()
{
    Push({true, wxString()});
}

void DDERequestQueue::Push(Request request)
{
    m_requests.push_back(std::move(request));
    if (!m_scheduled) {
        m_scheduled = true;
        CallAfter(&DDERequestQueue::Drain);
    }
}

void DDERequestQueue::Drain()
{
    m_scheduled = false;
    if (m_busy)
        return;  // the outer run picks up what arrived meanwhile
    m_busy = true;
    while (!m_requests.empty()) {
        Request request = std::move(m_requests.front());
        m_requests.erase(m_requests.begin());
        if (request.showMainWindow) {
            if (m_handlers.showMainWindow)
                m_handlers.showMainWindow();
        } else if (m_handlers.openFile) {
            m_handlers.openFile(request.path);
        }
    }
    m_busy = false;
}

namespace {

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

}  // namespace

bool DecodeDDEText(const void* data, size_t size, wxIPCFormat format, wxString& text)
{
    text.clear();
    if (!data && size > 0)
        return false;
    switch (format) {
    case wxIPC_INVALID:
    case wxIPC_TEXT:
    case wxIPC_OEMTEXT:
    case wxIPC_UTF8TEXT: {
        const size_t n = UnitsBeforeNul<char>(data, size);
        text = wxString::FromUTF8(static_cast<const char*>(data), n);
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

LumenadeDDEConnection::LumenadeDDEConnection(std::shared_ptr<DDERequestQueue> queue)
    : m_queue(std::move(queue))
{
}

bool LumenadeDDEConnection::OnExecute(const wxString& topic, const void* data, size_t size,
                                      wxIPCFormat format)
{
    if (topic == kDDETopicOpenFile) {
        wxLogDebug("size=%d, format=%d", static_cast<int>(size), static_cast<int>(format));
        if (size > kDDEMaxExecuteBytes) {
            wxLogDebug("Refused DDE Execute of %lu bytes", static_cast<unsigned long>(size));
            return false;
        }
        wxString path;
        if (!DecodeDDEText(data, size, format, path)) {
            wxLogDebug("Received DDE Execute of type other than IPC_TEXT");
            return false;
        }
        wxLogDebug("Filename=%s", path);
        if (path.empty())
            return false;
        m_queue->PushOpenFile(path);
        return true;
    }
    if (topic == kDDETopicCommand) {
        wxString command;
        if (size > kDDEMaxExecuteBytes || !DecodeDDEText(data, size, format, command))
            return false;
        if (command != kDDEShowMainWindow)
            return false;
        m_queue->PushShowMainWindow();
        return true;
    }
    wxLogDebug("Unknown Topic=%s", topic);
    return false;
}
