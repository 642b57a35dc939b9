// What the application adds to a tool run: Tools > Retinex on a large
// picture, from the menu command to the new picture drawn, against the same
// Retinex command line run on its own (the engine reading the exchange file,
// working and writing its result, nothing else). The two are timed in
// alternating pairs and the median of the pairs' ratios is printed; the
// bench fails when it is above its target. Run under Xvfb, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/tool_run_bench [megapixels] [pairs]
#include "bench_app.h"
#include "bench_pairs.h"
#include "bench_screen.h"
#include "bench_tools.h"
#include "docview/image_document.h"
#include "imaging/bmp_codec.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/main_window_frame.h"
#include "tools/command_line.h"
#include "tools/retinex_settings.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/utils.h>


#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

/// Menu to picture may take at most this many times the tool run alone.
constexpr double kTargetRatio = 1.3;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

int RunBench(double megapixels, int pairs)
{
    const int width = int(std::lround(std::sqrt(megapixels * 1e6 * 3 / 2)));
    const int height = width * 2 / 3;
    const std::string dir = std::getenv("TMPDIR");
    wxMkdir(dir + "/maskdir");
    std::string photo = dir + "/photo.bmp";
    if (!bench::MakeShadedPhoto(width, height).SaveFile(photo, wxBITMAP_TYPE_BMP)) {
        std::fprintf(stderr, "cannot write %s\n", photo.c_str());
        return 1;
    }

    ImageDocument* document = bench::StartWithPhoto(photo);
    if (!document)
        return 1;
    MainWindowFrame* frame = wxGetApp().FindMainFrame();

    // The tool on its own: the command the application builds, on an
    // exchange file written once beforehand as the application writes it.
    // (Saving the document's picture through the toolkit would set an option
    // on it and so give it a private copy of its pixels in small pages, which
    // the picture of a run of the program does not have.)
    const RetinexCommandLine commandLine(TOOL_FORMAT_BMP, RetinexSettings());
    const wxString source = wxString::FromUTF8(dir + "/alone-in.bmp");
    const wxString destination = wxString::FromUTF8(dir + "/alone-out.bmp");
    const wxString progress = wxString::FromUTF8(dir + "/alone-progress");
    FILE* exchange = std::fopen(source.fn_str(), "wb");
    if (!exchange)
        return 1;
    const bool written = lmtool::EncodeBmp24(*document->GetCurrentImage(), exchange);
    if (std::fclose(exchange) != 0 || !written)
        return 1;
    const wxString alone = commandLine.Build(source, destination, false, progress);

    bool failed = false;
    auto menuToPicture = [&] {
        // Back to the picture as opened, alone in the history.
        document->GoToImage(0);
        document->RemoveAllOtherImages();
        bench::Pump();
        const int before = document->GetImageCount();
        const auto start = Clock::now();
        wxCommandEvent event(wxEVT_MENU, ID_RETINEX);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
        bench::RepaintAll();
        const double seconds = Seconds(Clock::now() - start);
        if (document->GetImageCount() != before + 1 || document->GetCurrentImageIndex() != before)
            failed = true;
        return seconds;
    };
    auto toolAlone = [&] {
        const auto start = Clock::now();
        if (!bench::RunDirectly(alone))
            failed = true;
        return Seconds(Clock::now() - start);
    };
    const bench::PairedFigures figures = bench::MeasurePairs(pairs, menuToPicture, toolAlone);

    std::printf("%dx%d (%.1f MP), %d pairs: Tools > Retinex to the picture drawn %.3f s, "
                "the tool run alone %.3f s (medians)\n",
                width, height, width * double(height) / 1e6, pairs, figures.medianA,
                figures.medianB);
    const bool missed = figures.medianRatio > kTargetRatio;
    std::printf("menu to picture: ratio %.2f against the tool run alone (target at most %.2f)%s\n",
                figures.medianRatio, kTargetRatio, missed ? "  MISSED" : "");
    std::fflush(stdout);
    document->GoToImage(0);  // the picture as opened: nothing to save
    bench::CloseEverything();
    if (failed) {
        std::fprintf(stderr, "a tool run failed\n");
        return 1;
    }
    return missed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 24.0;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!(megapixels > 0) || pairs < 1)
        return 1;
    return bench::RunInPrivateApp("/tmp/tool-run-bench-XXXXXX", argv,
                                  [=] { return RunBench(megapixels, pairs); });
}
