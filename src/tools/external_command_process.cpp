// Running a tool through the spawner and turning its output into events.
#include "tools/external_command_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <wx/log.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

#include "platform/command_quote.h"
#include "imaging/retinex_directories.h"
#include "tools/tool_environment.h"

wxDEFINE_EVENT(lmEVT_PROCESS_OUTPUT, lmProcessEvent);
wxIMPLEMENT_DYNAMIC_CLASS(lmProcessEvent, wxEvent);

lmProcessEvent::lmProcessEvent(int id, const wxString& text)
    : wxEvent(id, lmEVT_PROCESS_OUTPUT), m_Text(text)
{
}

namespace {

const char* const kSpawnerName = "lmspawn.exe";

// A line that never ends is passed on in pieces of this size.
const size_t kMaxLineBytes = 64 * 1024;
const size_t kReadChunk = 4096;

// Spawners started here whose end has not been seen: the only processes a
// stop request may signal, so a foreign or reused id is never touched.
std::set<long>& LiveSpawners()
{
    static std::set<long> live;
    return live;
}

// The tools' working-folder variable is part of this process's environment
// from before main, while no other thread runs. Starting a tool then only
// gives that one entry a new value: the environment's table is never grown
// or shrunk, and so never moved under another thread (the toolkit's own) that
// reads it with getenv, which takes no lock. An empty value means "none" to
// the tools.
[[maybe_unused]] const bool s_WorkingDirectoryVariableReady =
    ::setenv(lumenade::kWorkingDirectoryVariable, "", 0) == 0;

// Gives a variable of this process's environment a value for the moment of a
// start, and puts back what was there before when it goes.
class EnvironmentForStart
{
public:
    EnvironmentForStart(const wxString& name, const wxString& value) : m_name(name)
    {
        wxGetEnv(name, &m_before);
        wxSetEnv(name, value);
    }
    ~EnvironmentForStart() { wxSetEnv(m_name, m_before); }
    EnvironmentForStart(const EnvironmentForStart&) = delete;
    EnvironmentForStart& operator=(const EnvironmentForStart&) = delete;

private:
    wxString m_name, m_before;
};

bool IsLive(long pid)
{
    return pid > 0 && LiveSpawners().count(pid) != 0;
}

bool IsExecutableFile(const wxString& path)
{
    struct stat st;
    const wxScopedCharBuffer name = path.fn_str();
    return ::stat(name.data(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(name.data(), X_OK) == 0;
}

int StreamFd(wxInputStream* stream)
{
    auto* file = dynamic_cast<wxFileInputStream*>(stream);
    return file && file->GetFile() ? file->GetFile()->fd() : -1;
}

wxString DecodeLine(const std::string& line)
{
    if (line.empty())
        return wxString();
    wxString text = wxString::FromUTF8(line.data(), line.size());
    if (text.empty())
        text = wxString::From8BitData(line.data(), line.size());
    return text;
}

}  // namespace

ExternalCommandProcess::ExternalCommandProcess(wxEvtHandler* parent, int id)
    : wxProcess(parent, id)
{
    Redirect();
}

ExternalCommandProcess::~ExternalCommandProcess()
{
    if (!m_Ended)
        LiveSpawners().erase(GetPid());
}

wxString ExternalCommandProcess::GetSpawnerPath()
{
    wxString path = GetToolDirectory() + kSpawnerName;
    if (path.Find('/') == wxNOT_FOUND)
        path = "./" + path;
    return path;
}

wxString ExternalCommandProcess::BuildSpawnerCommand(const wxString& command)
{
    return lumenade::QuoteCommandArgument(GetSpawnerPath()) + " " + command;
}

long ExternalCommandProcess::Execute(const wxString& command, bool sync)
{
    const wxString spawner = GetSpawnerPath();
    wxLogDebug("Execute: %s", command);
    if (!IsExecutableFile(spawner)) {
        // Starting it anyway would only give a child that exits at once.
        wxLogError("Couldn't start \"%s\": the file is missing or not executable.", spawner);
        return 0;
    }

    m_Ended = false;
    m_Out = Pending();
    m_Err = Pending();
    int flags = (sync ? wxEXEC_SYNC : wxEXEC_ASYNC) | wxEXEC_MAKE_GROUP_LEADER;
    // The tool writes its output-name file where this program reads it: the
    // folder is handed over, never worked out again on the tool's side. It
    // goes in this process's environment for the moment of the start, and
    // the child inherits it: given to the toolkit instead, the environment
    // would be rebuilt in the child between fork and exec, where it can wait
    // forever for a lock (the environment's, the allocator's) that another
    // thread of this program held at the fork.
    const wxString folder = m_WorkingDirectory.empty() ? GetToolWorkingDirectory() : m_WorkingDirectory;
    const EnvironmentForStart workingDirectory(lumenade::kWorkingDirectoryVariable, folder);
    // The arguments go to the spawner as bytes: the toolkit's own conversion
    // of a command string would re-encode a file name that is not UTF-8.
    const std::vector<std::string> args = lumenade::CommandArgumentBytes(BuildSpawnerCommand(command));
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    long result = wxExecute(argv.data(), flags, this);
    if (sync)
        return result;
    if (result > 0) {
        m_Started = true;
        // The end may already have been seen inside wxExecute.
        if (!m_Ended)
            LiveSpawners().insert(result);
        // Nothing is ever written to the tool: let it see end of input.
        CloseOutput();
    }
    return result;
}

bool ExternalCommandProcess::IsRunning(long pid)
{
    return IsLive(pid);
}

bool ExternalCommandProcess::Kill(long pid)
{
    if (!IsLive(pid))
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

bool ExternalCommandProcess::KillGroup(long pid)
{
    if (!IsLive(pid))
        return false;
    // The spawner leads its own group, which holds the tool as well.
    return ::kill(-static_cast<pid_t>(pid), SIGKILL) == 0;
}

bool ExternalCommandProcess::ReadAvailable(Pending& pending, wxInputStream* stream)
{
    if (pending.closed)
        return false;
    const int fd = StreamFd(stream);
    if (fd < 0) {
        pending.closed = true;
        return false;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0 && !(fl & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);

    char buffer[kReadChunk];
    ssize_t got;
    do {
        got = ::read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        pending.bytes.append(buffer, static_cast<size_t>(got));
        return true;
    }
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
        pending.closed = true;
    return false;
}

bool ExternalCommandProcess::TakeLine(Pending& pending, bool takeTail, std::string& line)
{
    std::string& bytes = pending.bytes;
    if (pending.skipLineFeed && !bytes.empty()) {
        pending.skipLineFeed = false;
        if (bytes[0] == '\n')
            bytes.erase(0, 1);
    }
    const size_t end = bytes.find_first_of("\r\n");
    if (end == std::string::npos) {
        if (bytes.empty() || (!takeTail && bytes.size() < kMaxLineBytes))
            return false;
        line.swap(bytes);
        bytes.clear();
        return true;
    }
    line.assign(bytes, 0, end);
    size_t used = end + 1;
    if (bytes[end] == '\r') {
        if (used < bytes.size()) {
            if (bytes[used] == '\n')
                ++used;
        } else {
            pending.skipLineFeed = true;
        }
    }
    bytes.erase(0, used);
    return true;
}

bool ExternalCommandProcess::DeliverOneLine(Pending& pending, wxInputStream* stream,
                                            bool takeTail)
{
    std::string line;
    // Read only while no whole line is waiting, and never wait for data.
    while (!TakeLine(pending, false, line)) {
        if (!ReadAvailable(pending, stream)) {
            if (takeTail && TakeLine(pending, true, line))
                break;
            return false;
        }
    }
    Deliver(line);
    return true;
}

void ExternalCommandProcess::Deliver(const std::string& line)
{
    lmProcessEvent event(m_id, DecodeLine(line));
    // Reaches the parent through the handler chain.
    ProcessEvent(event);
}

bool ExternalCommandProcess::PollOutput()
{
    bool delivered = DeliverOneLine(m_Out, GetInputStream(), false);
    if (DeliverOneLine(m_Err, GetErrorStream(), false))
        delivered = true;
    return delivered;
}

void ExternalCommandProcess::DrainOutput()
{
    for (;;) {
        bool out = DeliverOneLine(m_Out, GetInputStream(), false);
        bool err = DeliverOneLine(m_Err, GetErrorStream(), false);
        if (!out && !err)
            break;
    }
    // What is left is one unterminated line per stream, if anything. A tool
    // that still holds the pipes open does not make us wait for it.
    while (DeliverOneLine(m_Out, GetInputStream(), true)) {
    }
    while (DeliverOneLine(m_Err, GetErrorStream(), true)) {
    }
}

void ExternalCommandProcess::DetachAndDeleteWhenDone()
{
    // No end notification will come for a process that never started.
    if (m_Ended || !m_Started) {
        delete this;
        return;
    }
    m_Detached = true;
    Detach();
}

void ExternalCommandProcess::OnTerminate(int pid, int status)
{
    m_Ended = true;
    LiveSpawners().erase(pid);
    if (m_Detached) {
        delete this;
        return;
    }
    if (pid > 0)
        DrainOutput();
    // Queued, not processed here: this can run inside wxExecute, before the
    // owner even knows the process id.
    if (wxEvtHandler* parent = GetNextHandler())
        parent->QueueEvent(new wxProcessEvent(m_id, pid, status));
}
