// Live preview latency of the adjustment dialogs on a 12-megapixel picture in
// the real application: from the dialog's input event (a curves drag step, a
// levels change, a variation choice) to the repainted view with the X server
// done, and the time from the Variations command to its dialog shown. A step
// is printed as the median ratio against the work it must do (one
// whole-picture preview pass, the lookup tables written over every pixel,
// then the document's views redisplayed), the opening against one pass; each
// pair timed alternately. The bench fails when a ratio misses its target or
// an input event was not handled. Run under Xvfb with a screen larger than the
// window, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/preview_bench [megapixels]
#include "adjust/curves_dialog.h"
#include "adjust/levels_data.h"
#include "adjust/levels_dialog.h"
#include "adjust/rgb_tables.h"
#include "adjust/variations_dialog.h"
#include "controls/wx_curves_ctrl.h"
#include "docview/image_document.h"
#include "shell/command_ids.h"
#include "bench_app.h"
#include "bench_pairs.h"
#include "bench_screen.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/main_window_frame.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/utils.h>


#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 15;
/// A preview step must write the whole picture once and have the views
/// redisplay it: against that work (one whole-picture pass, then the
/// document's views updated and drawn) a step may take at most this much,
/// which leaves room for the tables and the dialog's own controls.
constexpr double kTargetStepRatio = 1.5;
/// Opening Variations scales the whole picture down for its thumbnails and
/// makes five variations of them (about 0.8 s at 12 MP).
constexpr double kTargetOpenRatio = 40.0;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

using bench::Median;

wxImage MakePhoto(int width, int height)
{
    wxImage image(width, height, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = static_cast<unsigned char>((x ^ y) + (x * y >> 7));
            p[1] = static_cast<unsigned char>(x + 2 * y);
            p[2] = static_cast<unsigned char>((x * 3 + y) >> 2);
        }
    return image;
}

/// Runs the step inside the modal loop of the next dialog shown, then ends
/// that dialog with the given code.
class InsideNextDialog : public wxModalDialogHook
{
public:
    InsideNextDialog(std::function<void(wxDialog*)> step, int endCode)
        : m_step(std::move(step)), m_endCode(endCode)
    {
        Register();
    }
    ~InsideNextDialog() override { Unregister(); }

    Clock::time_point entered;

protected:
    int Enter(wxDialog* dialog) override
    {
        entered = Clock::now();
        wxTheApp->CallAfter([this, dialog] {
            m_step(dialog);
            dialog->EndModal(m_endCode);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> m_step;
    int m_endCode;
};

struct Figures
{
    double median = 0;
    double worst = 0;
    double handler = 0;  // median of the event's handling alone
    double ratio = 0;    // median of each step against the pass paired with it
};

/// kSteps steps, each paired with one whole-picture pass, the first of each
/// pair taking turns.
Figures Steps(const std::function<void(int)>& step, const std::function<double()>& pass)
{
    std::vector<double> times, handlers;
    int i = 0;
    auto timedStep = [&] {
        const auto start = Clock::now();
        step(i++);
        handlers.push_back(Milliseconds(Clock::now() - start));
        bench::RepaintAll();
        times.push_back(Milliseconds(Clock::now() - start));
        return times.back();
    };
    const bench::PairedFigures paired = bench::MeasurePairs(kSteps, timedStep, pass);
    return {Median(times), *std::max_element(times.begin(), times.end()), Median(handlers),
            paired.medianRatio};
}

void SendCurvesStep(CurvesDialog* dialog, int i)
{
    wxCurvesCtrl* curves = dialog->GetCurvesCtrl();
    CurvesChannelArray channels = curves->GetChannels();
    auto& points = channels[0].points;
    points.clear();
    points.push_back(std::make_unique<wxPoint>(0, 0));
    points.push_back(std::make_unique<wxPoint>(128, 100 + 4 * i));
    points.push_back(std::make_unique<wxPoint>(255, 255));
    curves->SetChannels(channels);
    wxCurvesEvent event(wxEVT_CURVES_CHANGED, curves->GetId());
    event.SetEventObject(curves);
    dialog->GetEventHandler()->ProcessEvent(event);
}

int RunBench(double megapixels)
{
    const int width = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6 * 4 / 3)));
    const int height = width * 3 / 4;
    const std::string dir = std::getenv("TMPDIR");
    std::string photo = dir + "/photo.bmp";
    if (!MakePhoto(width, height).SaveFile(photo, wxBITMAP_TYPE_BMP)) {
        std::fprintf(stderr, "cannot write %s\n", photo.c_str());
        return 1;
    }

    ImageDocument* document = bench::StartWithPhoto(photo);
    if (!document)
        return 1;
    MainWindowFrame* frame = wxGetApp().FindMainFrame();
    const wxImage& picture = *document->GetCurrentImage();
    const std::size_t pixels = std::size_t(picture.GetWidth()) * picture.GetHeight();

    // The bare operation: one preview pass over the whole picture.
    std::vector<std::uint8_t> target(3 * pixels);
    ByteTable curve = IdentityTable();
    for (int i = 0; i < 256; ++i)
        curve[i] = static_cast<std::uint8_t>(255 - i);
    const RgbTables tables = ComposeRgbTables(curve, IdentityTable(), IdentityTable(),
                                              IdentityTable());
    std::vector<double> passes;
    auto onePass = [&] {
        const auto start = Clock::now();
        ApplyRgbTables(picture.GetData(), target.data(), pixels, tables);
        passes.push_back(Milliseconds(Clock::now() - start));
        return passes.back();
    };

    // What a step has to do: the pass, then the views redisplay the picture.
    auto requiredWork = [&] {
        const auto start = Clock::now();
        ApplyRgbTables(picture.GetData(), target.data(), pixels, tables);
        document->UpdateAllViews();
        bench::RepaintAll();
        return Milliseconds(Clock::now() - start);
    };

    auto send = [frame](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    };

    Figures curves, levels, variations;
    {
        InsideNextDialog inside([&](wxDialog* d) {
            auto* dialog = dynamic_cast<CurvesDialog*>(d);
            bench::RepaintAll();
            curves = Steps([&](int i) { SendCurvesStep(dialog, i); }, requiredWork);
        }, wxID_CANCEL);
        send(ID_CURVES);
    }
    {
        InsideNextDialog inside([&](wxDialog* d) {
            auto* dialog = dynamic_cast<LevelsDialog*>(d);
            bench::RepaintAll();
            levels = Steps([&](int i) {
                dialog->GetLevels(0)->SetGamma(0.5 + 0.1 * i);
                dialog->UpdatePreview();
            }, requiredWork);
        }, wxID_CANCEL);
        send(ID_LEVELS);
    }
    // Each opening is paired with a pass, taking turns which goes first.
    std::vector<double> opens, openRatios;
    int choicesHandled = 0;
    for (int round = 0; round < 3; ++round) {
        const double before = round % 2 ? onePass() : 0;
        Clock::time_point start;
        InsideNextDialog inside([&](wxDialog* d) {
            auto* dialog = dynamic_cast<VariationsDialog*>(d);
            bench::RepaintAll();
            opens.push_back(Milliseconds(Clock::now() - start));
            if (round != 0)
                return;
            // Seen before the dialog's own handler, which runs after it.
            dialog->Bind(wxEVT_RADIOBOX, [&](wxCommandEvent& event) {
                ++choicesHandled;
                event.Skip();
            }, VariationsDialog::ID_VARIATION_GROUP);
            variations = Steps([&](int i) {
                // As the toolkit sends it: the button that was turned on,
                // with the event's value set.
                wxRadioButton* button = dialog->GetRadioButton(1 + i % 5);
                button->SetValue(true);
                wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
                event.SetEventObject(button);
                event.SetInt(1);
                button->HandleWindowEvent(event);
            }, requiredWork);
        }, wxID_CANCEL);
        start = Clock::now();
        send(ID_VARIATIONS);
        const double after = round % 2 ? before : onePass();
        if (after > 0)
            openRatios.push_back(opens.back() / after);
    }
    const double open = Median(opens);
    const double openRatio = Median(openRatios);
    const double pass = Median(passes);

    std::printf("%dx%d (%.1f MP), view %dx%d; one whole-picture preview pass %.1f ms\n", width,
                height, pixels / 1e6, frame->GetClientSize().x, frame->GetClientSize().y, pass);
    const struct { const char* name; Figures f; } rows[] = {
        {"curves drag step", curves}, {"levels change", levels}, {"variation choice", variations}};
    bool missed = false;
    for (const auto& row : rows) {
        const bool over = row.f.ratio > kTargetStepRatio;
        missed = missed || over;
        std::printf("%-18s %6.1f ms (worst %6.1f, handling %5.1f)  ratio %.2f against pass + redisplay "
                    "(target at most %.2f)%s\n",
                    row.name, row.f.median, row.f.worst, row.f.handler, row.f.ratio,
                    kTargetStepRatio, over ? "  MISSED" : "");
    }
    const bool openOver = openRatio > kTargetOpenRatio;
    missed = missed || openOver;
    std::printf("%-18s %6.1f ms                                ratio %.2f against one pass "
                "(target at most %.2f)%s\n",
                "variations opens", open, openRatio, kTargetOpenRatio, openOver ? "  MISSED" : "");
    // Every step's choice must have reached the dialog's handler, or the
    // row timed nothing.
    const bool unhandled = choicesHandled < kSteps;
    if (unhandled)
        std::printf("variation choice: the dialog handled %d of %d choices\n", choicesHandled,
                    kSteps);
    std::fflush(stdout);
    bench::CloseEverything();
    return missed || unhandled ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 12.0;
    return bench::RunInPrivateApp("/tmp/preview-bench-XXXXXX", argv,
                                  [megapixels] { return RunBench(megapixels); });
}
