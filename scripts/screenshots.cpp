// Pictures of the program's windows for a person to look at (not a test):
// run by scripts/screenshots.sh under a display of its own, it starts the
// application as the program does, in a private home, and writes into the
// folder given
//   autozoom.png       a photograph at auto-zoom
//   800-selection.png  the same at 800% with a selection drawn
//   curves.png, levels.png  both dialogs over the photograph
//   batch.png          a batch window (LUMENADE_SHOT_PAGE: the tool page shown)
//   progress.png       a real tool run's progress window with its details,
//                      when the despeckle tool is built
// LUMENADE_SHOT_CENTRE "fx,fy" centres the 800% view on that point of the
// photograph, given as fractions of its size (the middle by default).
//
//   lumenade_screenshots FOLDER [PHOTO]
#include "adjust/curves_dialog.h"
#include "adjust/curves_edit.h"
#include "adjust/levels_dialog.h"
#include "batch/batch_doc_manager.h"
#include "batch/batch_window_frame.h"
#include "docview/image_canvas.h"
#include "docview/image_document.h"
#include "docview/image_view.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/main_window_frame.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"
#include "support/test_env.h"
#include "tools/command_line.h"
#include "tools/command_progress_dialog.h"
#include "tools/tool_environment.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

namespace {

using lumenade_test::PumpUntil;

std::string g_folder;
bool g_failed = false;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "screenshots: %s\n", what.c_str());
    g_failed = true;
}

/// Once the window has drawn itself and nothing is queued: what the X
/// server shows, through ImageMagick's "import" (a screen DC under GTK 3 does
/// not see what the compositor drew).
void Shoot(wxWindow* drawn, const char* name)
{
    lumenade_test::PumpPending();
    if (drawn && !lumenade_test::PumpUntilOnScreen(drawn))
        Fail(std::string("nothing drawn for ") + name);
    lumenade_test::PumpPending();
    const std::string path = g_folder + "/" + name;
    const char* argv[] = {"import", "-window", "root", path.c_str(), nullptr};
    if (wxExecute(argv, wxEXEC_SYNC | wxEXEC_NOEVENTS) != 0)
        Fail("import could not write " + path);
    else
        std::printf("%s\n", path.c_str());
}

bool Command(MainWindowFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    return frame->GetEventHandler()->ProcessEvent(event);
}

void Mouse(wxWindow* canvas, wxEventType type, wxPoint at, bool down)
{
    wxMouseEvent e(type);
    e.SetEventObject(canvas);
    e.SetPosition(at);
    e.m_leftDown = down;
    canvas->GetEventHandler()->ProcessEvent(e);
}

void PhotoShots(LumenadeApp& app, ImageDocument* doc)
{
    MainWindowFrame* frame = app.FindMainFrame();
    auto* view = dynamic_cast<ImageView*>(doc->GetFirstView());
    ImageCanvas* canvas = view->GetCanvas();
    Command(frame, ID_AUTOZOOM);
    Shoot(canvas, "autozoom.png");

    Command(frame, ID_ZOOM_800);
    if (!PumpUntil([&] { return canvas->GetXScale() == 8.0; }))
        Fail("the view never took 800%");
    double fx = 0.5, fy = 0.5;
    if (const char* centre = std::getenv("LUMENADE_SHOT_CENTRE"))
        std::sscanf(centre, "%lf,%lf", &fx, &fy);
    int unitX = 1, unitY = 1;
    canvas->GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxSize client = canvas->GetClientSize();
    canvas->Scroll(static_cast<int>(canvas->GetVirtualSize().x * fx - client.x / 2) / unitX,
                   static_cast<int>(canvas->GetVirtualSize().y * fy - client.y / 2) / unitY);
    Command(frame, ID_SELECTION_TOOL);
    Mouse(canvas, wxEVT_LEFT_DOWN, wxPoint(200, 150), true);
    Mouse(canvas, wxEVT_MOTION, wxPoint(400, 300), true);
    Mouse(canvas, wxEVT_MOTION, wxPoint(610, 450), true);
    Mouse(canvas, wxEVT_LEFT_UP, wxPoint(610, 450), false);
    Mouse(canvas, wxEVT_MOTION, wxPoint(650, 470), false);
    Shoot(canvas, "800-selection.png");
    Command(frame, ID_AUTOZOOM);
}

void AdjustmentShots(LumenadeApp& app, ImageDocument* doc)
{
    wxImage source = *doc->GetCurrentImage();
    wxImage working = source.Copy();
    auto* curves = new CurvesDialog(app.FindMainFrame(), wxID_ANY, doc, &source, &working, "Curves");
    lumenade_test::SetCurve(curves, 0, {{0, 0}, {100, 180}, {255, 255}});
    curves->Show();
    Shoot(curves->GetCurvesCtrl(), "curves.png");
    lumenade_test::DestroyAndWait(curves);
    auto* levels = new LevelsDialog(app.FindMainFrame(), wxID_ANY, doc, &source, &working, "Levels");
    levels->Show();
    Shoot(levels, "levels.png");
    lumenade_test::DestroyAndWait(levels);
}

void BatchShot(LumenadeApp& app)
{
    if (!Command(app.FindMainFrame(), ID_BATCH_PROCESSING) ||
        app.GetBatchDocManager()->GetDocuments().empty()) {
        Fail("no batch window");
        return;
    }
    auto* doc = static_cast<wxDocument*>(app.GetBatchDocManager()->GetDocuments().GetLast()->GetData());
    auto* frame = dynamic_cast<BatchWindowFrame*>(doc->GetFirstView()->GetFrame());
    wxArrayString inputs;
    inputs.Add("/photos/holiday one.jpg");
    inputs.Add("/photos/holiday two.jpg");
    frame->AddInputFiles(inputs);
    frame->AppendOutput("/photos/holiday one_rtx.tif");
    if (const char* page = std::getenv("LUMENADE_SHOT_PAGE"))
        if (auto* tools = dynamic_cast<wxChoice*>(frame->FindWindow(ID_BATCH_TOOL_CHOICE)))
            lumenade_test::ChooseItem(tools, std::atoi(page));
    frame->Raise();
    Shoot(frame->GetPanel(), "batch.png");
    frame->Close(true);
}

void ProgressShot()
{
    const std::string bin = lumenade_test::BinDir() + "/";
    if (::access((bin + "median.exe").c_str(), X_OK) != 0 || ::access((bin + "lmspawn.exe").c_str(), X_OK) != 0) {
        std::printf("progress.png left out: the despeckle tool is not built\n");
        return;
    }
    const std::string dir = lumenade_test::MakeTempDir("shots");
    ToolEnvironment env;
    const wxString tools = wxString::FromUTF8(bin);
    const wxString work = wxString::FromUTF8(dir) + "/";
    env.toolDirectory = [tools] { return tools; };
    env.workingDirectory = [work] { return work; };
    env.debugExternalCommands = [] { return true; };
    SetToolEnvironment(env);

    // Big and noisy enough that the run is still going when the picture is taken.
    wxImage noise(3000, 2000);
    unsigned char* p = noise.GetData();
    for (size_t i = 0; i < size_t(3000) * 2000 * 3; ++i)
        p[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    const wxString in = wxString::FromUTF8(dir) + "/holiday photo.bmp";
    const wxString out = wxString::FromUTF8(dir) + "/holiday photo despeckled.bmp";
    const wxString progress = wxString::FromUTF8(dir) + "/LMP0002";
    if (!noise.SaveFile(in, wxBITMAP_TYPE_BMP) || !lumenade_test::WriteFile(progress.utf8_string(), "")) {
        Fail("cannot write the tool's input");
        return;
    }
    NoParamsCommandLine line(TOOL_FORMAT_BMP, TOOL_DESPECKLE);
    int result = -99;
    auto* dlg = new CommandProgressDialog(nullptr, line.Build(in, out, false, progress), &result, progress);
    dlg->Show(true);
    PumpUntil([&] {
        return dlg->GetGaugeValue() >= 20 || dlg->GetState() != CommandProgressDialog::STATE_RUNNING;
    });
    Shoot(dlg, "progress.png");
    if (!PumpUntil([&] { return dlg->GetState() != CommandProgressDialog::STATE_RUNNING; }))
        Fail("the tool never ended");
    dlg->Close();
    dlg->WaitForCompletion();
    lumenade_test::DestroyAndWait(dlg);
    SetToolEnvironment(ToolEnvironment());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [PHOTO]\n", argv[0]);
        return 2;
    }
    g_folder = argv[1];
    const std::string photo = argc > 2 ? argv[2] : lumenade_test::DataDir() + "/photo_small.jpg";
    // Settings, recent files and the single-instance rule stay out of the
    // user's own.
    lumenade_test::SetUpPrivateEnvironment();
    wxApp::SetInstance(new LumenadeApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "cannot initialise the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    {
        wxGUIEventLoop loop;
        wxEventLoopBase::SetActive(&loop);
        // The program's own folder, so the help book, tools and images are found.
        std::string program = lumenade_test::BinDir() + "/lumenade";
        char* appArgv[] = {program.data(), nullptr};
        wxTheApp->argc = 1;
        wxTheApp->argv.Init(1, appArgv);
        LumenadeApp& app = wxGetApp();
        if (!app.OnInit()) {
            std::fprintf(stderr, "the application did not start\n");
            return 1;
        }
        MainWindowFrame* frame = app.FindMainFrame();
        frame->SetSize(0, 0, 1600, 1000);
        auto* doc = dynamic_cast<ImageDocument*>(
            app.GetDocManager()->CreateDocument(wxString::FromUTF8(photo), wxDOC_SILENT));
        if (!doc || !PumpUntil([&] { return app.GetDocManager()->GetCurrentView() == doc->GetFirstView(); })) {
            Fail("cannot open " + photo);
        } else {
            PhotoShots(app, doc);
            AdjustmentShots(app, doc);
            doc->Modify(false);
        }
        BatchShot(app);
        ProgressShot();
        app.GetDocManager()->CloseDocuments(true);
        frame->Close(true);
        lumenade_test::PumpPending();
        app.OnExit();
        wxEventLoopBase::SetActive(nullptr);
    }
    wxEntryCleanup();
    return g_failed ? 1 : 0;
}
