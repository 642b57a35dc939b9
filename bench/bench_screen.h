// Shared by the benchmarks that drive the started application on screen:
// letting its events run, waiting for the X server to finish drawing, the
// program started with one photograph, and everything closed at the end.
#pragma once

#include "docview/image_document.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/main_window_frame.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#ifndef LUMENADE_BIN_DIR
#define LUMENADE_BIN_DIR "."
#endif

namespace bench {

/// About a tenth of a second of the application's events.
inline void Pump()
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    for (int i = 0; i < 20; ++i) {
        while (loop && loop->Pending())
            loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
}

/// The X server has finished what it was asked to draw.
inline void SyncDisplay()
{
    if (Display* display = static_cast<Display*>(wxGetDisplay()))
        XSync(display, False);
}

/// Everything on screen brought up to date: pending paints done, then the
/// X server finished drawing.
inline void RepaintAll()
{
    for (wxWindow* window : wxTopLevelWindows)
        window->Update();
    SyncDisplay();
}

/// Starts the application as the program does with the photograph as its
/// argument, its main frame 1600 x 1000; the photograph's document, or null
/// (with a message) when it did not open.
inline ImageDocument* StartWithPhoto(std::string photo)
{
    LumenadeApp& app = wxGetApp();
    static std::string program;
    static std::string argument;
    program = std::string(LUMENADE_BIN_DIR) + "/lumenade";
    argument = std::move(photo);
    static char* argv[3];
    argv[0] = program.data();
    argv[1] = argument.data();
    argv[2] = nullptr;
    app.argc = 2;
    app.argv.Init(2, argv);
    if (!app.OnInit())
        return nullptr;
    app.FindMainFrame()->SetSize(1600, 1000);
    Pump();
    auto* document = dynamic_cast<ImageDocument*>(app.GetDocManager()->GetCurrentDocument());
    if (!document || !document->GetCurrentImage()) {
        std::fprintf(stderr, "the picture did not open\n");
        return nullptr;
    }
    RepaintAll();
    return document;
}

/// Closes the main frame and every window left, then ends the application.
inline void CloseEverything()
{
    LumenadeApp& app = wxGetApp();
    if (MainWindowFrame* frame = app.FindMainFrame())
        frame->Close(true);
    for (int round = 0; round < 5 && !wxTopLevelWindows.empty(); ++round) {
        for (wxWindow* window : wxTopLevelWindows)
            if (!window->IsBeingDeleted())
                window->Close(true);
        Pump();
    }
    app.OnExit();
}

}  // namespace bench
