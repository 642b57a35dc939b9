// A user's session with the installed program, for the installation test.
//
// Built as a library that the test preloads (LD_PRELOAD) into the installed
// "lumenade", so the program under test is exactly the installed one. Once
// the main window is up, it does what a user would: runs Retinex on the
// picture given on the command line, runs a batch of files into a folder,
// saves the Retinex settings, opens the help book and exits, answering the
// program's questions as a user would ("No" to saving the changed picture).
// Every error or warning box, and every dialog nobody expected, is a
// failure. The outcome goes to the file named by LUMENADE_SESSION_REPORT:
// one line per step, then "session: ok" or "session: FAILED".
//
// LUMENADE_SESSION_BATCH_FILES: the batch run's input files, ':'-separated.
// LUMENADE_SESSION_BATCH_OUT:   the batch run's output folder.
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/mdi.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "shell/command_ids.h"

namespace {

constexpr int kNegativePage = 9;    // "Negative" in the batch window's tool choice
constexpr int kSettingsSaveId = 172;  // the Retinex settings dialog's "Save"
constexpr long kStepMilliseconds = 120000;

std::vector<std::string> g_lines;
bool g_failed = false;
bool g_started = false;
bool g_inSettings = false;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

void Note(const wxString& line)
{
    g_lines.push_back(line.utf8_string());
    std::fprintf(stderr, "session: %s\n", line.utf8_string().c_str());
}

void Fail(const wxString& line)
{
    g_failed = true;
    Note("FAIL " + line);
}

void WriteReport()
{
    const std::string path = Env("LUMENADE_SESSION_REPORT");
    if (path.empty())
        return;
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        for (const std::string& line : g_lines)
            std::fprintf(f, "%s\n", line.c_str());
        std::fprintf(f, "session: %s\n", g_failed ? "FAILED" : "ok");
        std::fclose(f);
    }
}

// Lets the program run until the condition holds; false after the time.
template <typename Condition>
bool RunUntil(Condition done)
{
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > kStepMilliseconds)
            return false;
        wxYield();
        wxMilliSleep(10);
    }
    return true;
}

wxMDIParentFrame* MainFrame()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = wxDynamicCast(window, wxMDIParentFrame))
            return frame;
    return nullptr;
}

bool SendCommand(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    return window->GetEventHandler()->ProcessEvent(event);
}

void SendControlEvent(wxWindow* control, wxEventType type, int selection = -1)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    if (selection >= 0)
        event.SetInt(selection);
    control->GetEventHandler()->ProcessEvent(event);
}

wxString PageStatus()
{
    wxMDIParentFrame* frame = MainFrame();
    wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
    return bar && bar->GetFieldsCount() > 4 ? bar->GetStatusText(4) : wxString();
}

template <typename T>
T* FindTopLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (T* found = wxDynamicCast(window, T))
            if (window->IsShown())
                return found;
    return nullptr;
}

// The top-level window holding a control with this id.
wxWindow* TopLevelWith(int id)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() && window->FindWindow(id))
            return window;
    return nullptr;
}

// Answers the program's questions; anything that reports a problem fails.
class SessionDialogs : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = wxDynamicCast(dialog, wxMessageDialog)) {
            const long style = box->GetMessageDialogStyle();
            const wxString text = box->GetTitle() + ": " + box->GetMessage();
            if (style & (wxICON_ERROR | wxICON_WARNING))
                Fail("message " + text);
            else
                Note("message " + text);
            return (style & wxYES_NO) ? wxID_NO : wxID_OK;
        }
        if (g_inSettings && dialog->FindWindow(kSettingsSaveId)) {
            wxTheApp->CallAfter([dialog] {
                wxWindow* save = dialog->FindWindow(kSettingsSaveId);
                SendControlEvent(save, wxEVT_BUTTON);
                dialog->EndModal(wxID_CANCEL);
            });
            return wxID_NONE;  // shown, and closed by the call above
        }
        Fail("unexpected dialog " + dialog->GetTitle());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void RunRetinex(wxMDIParentFrame* frame)
{
    if (!RunUntil([] { return PageStatus() == "Page 1 of 1"; })) {
        Fail("the photograph did not open (status \"" + PageStatus() + "\")");
        return;
    }
    SendCommand(frame, ID_RETINEX);
    if (RunUntil([] { return PageStatus() == "Page 2 of 2"; }))
        Note("retinex: ok");
    else
        Fail("retinex made no new image (status \"" + PageStatus() + "\")");
}

void RunBatch(wxMDIParentFrame* frame)
{
    SendCommand(frame, ID_BATCH_PROCESSING);
    wxWindow* batch = nullptr;
    if (!RunUntil([&] { return (batch = TopLevelWith(ID_BATCH_EXECUTE)) != nullptr; })) {
        Fail("no batch window");
        return;
    }
    auto* tools = wxDynamicCast(batch->FindWindow(ID_BATCH_TOOL_CHOICE), wxChoice);
    auto* inputs = wxDynamicCast(batch->FindWindow(ID_BATCH_INPUT_LIST), wxListBox);
    auto* outputs = wxDynamicCast(batch->FindWindow(ID_BATCH_OUTPUT_LIST), wxListBox);
    auto* other = wxDynamicCast(batch->FindWindow(ID_BATCH_OTHER_DIR), wxRadioButton);
    wxWindow* execute = batch->FindWindow(ID_BATCH_EXECUTE);
    wxTextCtrl* folder = nullptr;
    for (wxWindow* child : execute->GetParent()->GetChildren())
        if (auto* text = wxDynamicCast(child, wxTextCtrl))
            folder = text;
    if (!tools || !inputs || !outputs || !other || !folder) {
        Fail("the batch window lacks its controls");
        return;
    }
    tools->SetSelection(kNegativePage);
    SendControlEvent(tools, wxEVT_CHOICE, kNegativePage);
    wxStringTokenizer files(wxString::FromUTF8(Env("LUMENADE_SESSION_BATCH_FILES")), ":");
    size_t count = 0;
    while (files.HasMoreTokens()) {
        inputs->Append(files.GetNextToken());
        ++count;
    }
    other->SetValue(true);
    SendControlEvent(other, wxEVT_RADIOBUTTON, 1);
    folder->ChangeValue(wxString::FromUTF8(Env("LUMENADE_SESSION_BATCH_OUT")));
    SendControlEvent(execute, wxEVT_BUTTON);
    if (!RunUntil([&] { return outputs->GetCount() >= count && execute->IsEnabled(); })) {
        Fail("the batch run did not end");
        return;
    }
    bool ok = outputs->GetCount() == count;
    for (unsigned i = 0; i < outputs->GetCount(); ++i) {
        const wxString line = outputs->GetString(i);
        Note("batch output: " + line);
        ok = ok && line.StartsWith(wxString::FromUTF8(Env("LUMENADE_SESSION_BATCH_OUT")) + "/") &&
             wxFileExists(line);
    }
    if (ok)
        Note("batch: ok");
    else
        Fail("the batch run did not list one written file per input");
    batch->Close(true);
}

void SaveRetinexSettings(wxMDIParentFrame* frame)
{
    g_inSettings = true;
    SendCommand(frame, ID_RETINEX_SETTINGS);
    g_inSettings = false;
    Note("settings dialog closed");
}

void OpenHelp(wxMDIParentFrame* frame)
{
    SendCommand(frame, wxID_HELP_CONTENTS);
    wxHtmlHelpFrame* help = nullptr;
    wxHtmlWindow* html = nullptr;
    const bool shown = RunUntil([&] {
        help = FindTopLevel<wxHtmlHelpFrame>();
        html = help && help->GetHelpWindow() ? help->GetHelpWindow()->GetHtmlWindow() : nullptr;
        return html && !html->GetOpenedPage().empty();
    });
    if (!shown) {
        Fail("the help window did not open a page");
        return;
    }
    const wxString text = html->ToText();
    if (text.empty() || text.Find("</") != wxNOT_FOUND || text.Find("<html") != wxNOT_FOUND ||
        html->GetOpenedPageTitle().empty())
        Fail("the help page is not laid out: " + text.Left(120));
    else
        Note("help: ok, \"" + html->GetOpenedPageTitle() + "\"");
    help->Close(true);
}

void RunSession()
{
    wxMDIParentFrame* frame = MainFrame();
    if (!frame) {
        Fail("no main window");
    } else {
        RunRetinex(frame);
        RunBatch(frame);
        SaveRetinexSettings(frame);
        OpenHelp(frame);
    }
    WriteReport();
    if (frame)
        SendCommand(frame, wxID_EXIT);
}

// Starts the session at the first idle time of the shown main window.
class SessionStarter : public wxEventFilter
{
public:
    int FilterEvent(wxEvent& event) override
    {
        if (!g_started && event.GetEventType() == wxEVT_IDLE) {
            wxMDIParentFrame* frame = MainFrame();
            if (frame && frame->IsShown()) {
                g_started = true;
                wxTheApp->CallAfter([] { RunSession(); });
            }
        }
        return Event_Skip;
    }
};

// Made when the library is loaded, before the program's main(); they live
// until the process ends.
__attribute__((constructor)) void InstallSession()
{
    // Loaded into the launcher too: only the program itself is driven, and
    // the tools it starts run without the library.
    if (std::strcmp(program_invocation_short_name, "lumenade") != 0)
        return;
    ::unsetenv("LD_PRELOAD");
    (new SessionDialogs)->Register();
    wxEvtHandler::AddFilter(new SessionStarter);
}

}  // namespace
