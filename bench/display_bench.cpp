// Repaint cost of the image canvas: a 1920x1080 viewport over a synthetic
// 50-megapixel image and a 1-megapixel one at 25%, 100%, 800% and auto-zoom.
// A repaint is a zoom application (buffer redrawn from the image) followed by
// the window's paint and a round trip to the X server, so that the figure
// includes getting the pixels onto the screen. Run under Xvfb with a screen
// larger than the viewport, e.g.
//   xvfb-run -a -s "-screen 0 2560x1600x24" build/bench/display_bench
#include "docview/image_canvas.h"
#include "docview/zoomed_drawing.h"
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
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr int kRepaints = 15;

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

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A repaint at the zoom, scrolled to the middle of the zoomed image.
Timing Measure(ImageCanvas* canvas, const wxImage& image, const Zoom& zoom)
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

    std::vector<double> repaints, fills, paints, servers;
    for (int i = 0; i < kRepaints; ++i) {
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
        fills.push_back(Milliseconds(paintStart - fillStart));
        paints.push_back(Milliseconds(syncStart - paintStart));
        servers.push_back(Milliseconds(end - syncStart));
        repaints.push_back(Milliseconds(end - start));
    }
    return {Median(repaints), Median(fills), Median(paints), Median(servers)};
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
    const wxImage small = MakeImage(1155, 866);   // 1.0 MP
    const Zoom zooms[] = {{"25%", 0.25}, {"100%", 1.0}, {"800%", 8.0}, {"auto", 0.0}};

    double worstTime = 0, worstRatio = 0;
    for (const Zoom& zoom : zooms) {
        const Timing tLarge = Measure(canvas, large, zoom);
        const Timing tSmall = Measure(canvas, small, zoom);
        const double ratio = tSmall.repaint > 0 ? tLarge.repaint / tSmall.repaint : 0;
        const wxSize covered = canvas->GetZoomedSize();
        std::printf("zoom %-5s 50 MP %6.2f ms (fill %5.2f paint %5.2f X %5.2f)   "
                    "1 MP %6.2f ms (fill %5.2f paint %5.2f X %5.2f, image %dx%d of the "
                    "viewport)   ratio %.2f\n",
                    zoom.name, tLarge.repaint, tLarge.fill, tLarge.paint, tLarge.server,
                    tSmall.repaint, tSmall.fill, tSmall.paint, tSmall.server,
                    std::min(covered.x, client.x), std::min(covered.y, client.y), ratio);
        worstTime = std::max(worstTime, tLarge.repaint);
        worstRatio = std::max(worstRatio, ratio);
    }
    std::printf("worst repaint %.2f ms, worst ratio %.2f\n", worstTime, worstRatio);
    std::fflush(stdout);
    canvas->SetImage(nullptr);
    frame->Destroy();
    // Figures for a smaller viewport do not count.
    return client == wxSize(kViewWidth, kViewHeight) ? 0 : 1;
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
