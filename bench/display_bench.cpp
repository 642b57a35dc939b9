// Repaint cost of the image canvas: a 1920x1080 viewport over a synthetic
// 50-megapixel image at 25%, 100%, 800% and auto-zoom, against the smallest
// image that fills the same area of the viewport at that zoom. A repaint is
// a zoom application (buffer redrawn from the image) followed by the
// window's paint and a round trip to the X server, so that the figure
// includes getting the pixels onto the screen. The two images are repainted
// in alternating pairs; the bench fails when the median of the pairs' ratios
// misses its target at any zoom. Run under Xvfb with a screen larger than
// the viewport, e.g.
//   xvfb-run -a -s "-screen 0 2560x1600x24" build/bench/display_bench
#include "docview/image_canvas.h"
#include "docview/zoomed_drawing.h"
#include "bench_pairs.h"
#include "shell/lumenade_app.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr int kRepaints = 15;
/// A large picture may take at most this many times as long to repaint as
/// a small one covering the same part of the viewport.
constexpr double kTargetRatio = 1.5;

wxImage MakeImage(int width, int height)
{
    wxImage image(width, height, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = static_cast<unsigned char>(x ^ y);
            p[1] = static_cast<unsigned char>(x + 2 * y);
            p[2] = static_cast<unsigned char>((x * y) >> 4);
        }
    return image;
}

void SyncDisplay()
{
    if (Display* display = static_cast<Display*>(wxGetDisplay()))
        XSync(display, False);
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Zoom
{
    const char* name;
    double factor;  // 0: auto-zoom
};

struct Timing
{
    double repaint;  // median ms of a whole repaint
    double fill;     // median ms of its buffer fill
    double paint;    // median ms of the paint handler after the fill
    double server;   // median ms of waiting for the X server to finish
};

using bench::Median;

/// Shows the image at the zoom, scrolled to the middle of the zoomed image,
/// and drawn once.
void ShowAt(ImageCanvas* canvas, const wxImage& image, const Zoom& zoom)
{
    canvas->SetImage(&image);
    if (zoom.factor > 0)
        canvas->SetScale(zoom.factor, zoom.factor);
    else
        canvas->AutoZoom();
    int ux = 0, uy = 0;
    canvas->GetScrollPixelsPerUnit(&ux, &uy);
    const wxSize zoomed = canvas->GetZoomedSize();
    const wxSize client = canvas->GetClientSize();
    int midX = 0, midY = 0;
    if (ux > 0 && zoomed.x > client.x)
        midX = (zoomed.x - client.x) / 2 / ux;
    if (uy > 0 && zoomed.y > client.y)
        midY = (zoomed.y - client.y) / 2 / uy;
    canvas->Scroll(midX, midY);
    canvas->Update();
    SyncDisplay();
}

/// The part of the viewport the shown image covers.
wxSize Covered(ImageCanvas* canvas)
{
    const wxSize zoomed = canvas->GetZoomedSize(), client = canvas->GetClientSize();
    return wxSize(std::min(zoomed.x, client.x), std::min(zoomed.y, client.y));
}

/// One repaint of what is shown: fill, paint, X round trip.
struct Repaint
{
    double total, fill, paint, server;
};

Repaint RepaintOnce(ImageCanvas* canvas, const Zoom& zoom)
{
    const auto start = std::chrono::steady_clock::now();
    if (zoom.factor > 0)
        canvas->SetScale(zoom.factor, zoom.factor);
    else
        canvas->AutoZoom();
    const auto fillStart = std::chrono::steady_clock::now();
    canvas->UpdateBuffer();  // what the paint would do first
    const auto paintStart = std::chrono::steady_clock::now();
    canvas->Update();
    const auto syncStart = std::chrono::steady_clock::now();
    SyncDisplay();
    const auto end = std::chrono::steady_clock::now();
    return {Milliseconds(end - start), Milliseconds(paintStart - fillStart),
            Milliseconds(syncStart - paintStart), Milliseconds(end - syncStart)};
}

Timing Medians(const std::vector<Repaint>& repaints)
{
    std::vector<double> total, fill, paint, server;
    for (const Repaint& r : repaints) {
        total.push_back(r.total);
        fill.push_back(r.fill);
        paint.push_back(r.paint);
        server.push_back(r.server);
    }
    return {Median(total), Median(fill), Median(paint), Median(server)};
}

/// The smallest image that covers at the zoom as much of the viewport as
/// the large one: a little more than the viewport at that zoom, so that it
/// scrolls as the large one does, or for auto-zoom the large image's shape
/// at a size that auto-zoom still shrinks.
wxSize BaselineSize(const wxSize& large, const wxSize& view, const Zoom& zoom)
{
    if (zoom.factor > 0) {
        const int w = int(std::ceil((view.x + 32) / zoom.factor));
        const int h = int(std::ceil((view.y + 32) / zoom.factor));
        return wxSize(std::min(w, large.x), std::min(h, large.y));
    }
    const double fit = std::max(double(view.x) / large.x, double(view.y) / large.y) * 1.25;
    return wxSize(int(std::ceil(large.x * fit)), int(std::ceil(large.y * fit)));
}

int RunBench()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "display bench");
    auto* canvas = new ImageCanvas(frame, wxID_ANY);
    frame->Show();
    // Grow the frame until the canvas's client area is the viewport.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const wxSize client = canvas->GetClientSize();
        if (client == wxSize(kViewWidth, kViewHeight))
            break;
        const wxSize size = frame->GetClientSize() +
                            wxSize(kViewWidth - client.x, kViewHeight - client.y);
        frame->SetClientSize(size);
        for (int i = 0; i < 20; ++i) {
            wxYield();
            wxMilliSleep(10);
        }
    }
    const wxSize client = canvas->GetClientSize();
    std::printf("viewport %dx%d; a repaint is a zoom application, the paint and an X round "
                "trip; the fill uses %u band(s)\n",
                client.x, client.y, lumenade::DisplayFillBands());

    const wxImage large = MakeImage(8660, 5774);  // 50.0 MP
    const Zoom zooms[] = {{"25%", 0.25}, {"100%", 1.0}, {"800%", 8.0}, {"auto", 0.0}};

    double worstTime = 0, worstRatio = 0;
    bool missed = false;
    for (const Zoom& zoom : zooms) {
        const wxSize baseSize = BaselineSize(large.GetSize(), client, zoom);
        const wxImage small = MakeImage(baseSize.x, baseSize.y);
        ShowAt(canvas, large, zoom);
        const wxSize coveredLarge = Covered(canvas);
        ShowAt(canvas, small, zoom);
        const wxSize coveredSmall = Covered(canvas);
        // Each repaint follows a change of picture and a first drawing of
        // it, untimed, so both are timed in the same steady state.
        std::vector<Repaint> rLarge, rSmall;
        const bench::PairedFigures figures = bench::MeasurePairs(
            kRepaints,
            [&] {
                ShowAt(canvas, large, zoom);
                rLarge.push_back(RepaintOnce(canvas, zoom));
                return rLarge.back().total;
            },
            [&] {
                ShowAt(canvas, small, zoom);
                rSmall.push_back(RepaintOnce(canvas, zoom));
                return rSmall.back().total;
            });
        const Timing tLarge = Medians(rLarge), tSmall = Medians(rSmall);
        // Within a hundredth: the zoomed sizes round apart.
        const bool sameArea =
            std::abs(coveredLarge.x - coveredSmall.x) <= 1 + coveredLarge.x / 100 &&
            std::abs(coveredLarge.y - coveredSmall.y) <= 1 + coveredLarge.y / 100;
        const bool over = figures.medianRatio > kTargetRatio || !sameArea;
        missed = missed || over;
        std::printf("zoom %-5s 50 MP %6.2f ms (fill %5.2f paint %5.2f X %5.2f)   "
                    "%dx%d %6.2f ms (fill %5.2f paint %5.2f X %5.2f)   covering %dx%d%s   "
                    "ratio %.2f (target at most %.2f)%s\n",
                    zoom.name, tLarge.repaint, tLarge.fill, tLarge.paint, tLarge.server,
                    baseSize.x, baseSize.y, tSmall.repaint, tSmall.fill, tSmall.paint,
                    tSmall.server, coveredLarge.x, coveredLarge.y,
                    sameArea ? "" : " (areas differ)", figures.medianRatio, kTargetRatio,
                    over ? "  MISSED" : "");
        worstTime = std::max(worstTime, tLarge.repaint);
        worstRatio = std::max(worstRatio, figures.medianRatio);
    }
    std::printf("worst repaint %.2f ms, worst ratio %.2f\n", worstTime, worstRatio);
    std::fflush(stdout);
    canvas->SetImage(nullptr);
    frame->Destroy();
    // Figures for a smaller viewport do not count.
    return client == wxSize(kViewWidth, kViewHeight) && !missed ? 0 : 1;
}

}  // namespace

// The application object with the toolkit initialised but without its
// start-up: the canvas reads its settings from it (defaults here).
int main(int argc, char** argv)
{
    wxApp::SetInstance(new LumenadeApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot initialise the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    wxLog::SetLogLevel(wxLOG_Info);  // no debug messages in the figures
    const int rc = RunBench();
    wxEntryCleanup();
    return rc;
}
