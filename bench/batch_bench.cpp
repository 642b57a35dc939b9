// What a batch run adds to its tools' own time: five 2.5-megapixel pictures
// through the negative tool and through the Retinex engine, each file once
// with the tool run directly (its command line started and waited for,
// nothing else) and once through the batch document's file run (spawner,
// progress dialog and file, output-name file), the two alternating file by
// file. Prints both totals, the time the batch adds per file and the median
// of the files' ratios, and fails when a ratio misses its target. Run under
// Xvfb, e.g.
//   xvfb-run -a build/bench/batch_bench [files]
#include "batch/batch_document.h"
#include "bench_app.h"
#include "bench_pairs.h"
#include "bench_tools.h"
#include "shell/lumenade_app.h"
#include "shell/main_window_frame.h"
#include "tools/command_line.h"
#include "tools/retinex_settings.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifndef LUMENADE_BIN_DIR
#define LUMENADE_BIN_DIR "."
#endif

namespace {

/// A file through the batch may take at most this many times its tool run
/// directly.
constexpr double kTargetRatio = 1.25;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

wxImage MakePhoto(int width, int height, int seed)
{
    wxImage image(width, height, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = static_cast<unsigned char>((x ^ y) + seed);
            p[1] = static_cast<unsigned char>(x + 2 * y);
            p[2] = static_cast<unsigned char>((x * 3 + y * seed) >> 2);
        }
    return image;
}

struct Row
{
    const char* name;
    std::unique_ptr<CommandLine> commandLine;
};

int RunBench(int files)
{
    const std::string dir = std::getenv("TMPDIR");
    const std::string in = dir + "/in", out = dir + "/out";
    wxMkdir(in);
    wxMkdir(out);
    wxMkdir(dir + "/maskdir");
    std::vector<wxString> inputs;
    for (int i = 0; i < files; ++i) {
        const std::string path = in + "/photo" + std::to_string(i) + ".bmp";
        if (!MakePhoto(1920, 1300, i).SaveFile(path, wxBITMAP_TYPE_BMP))
            return 1;
        inputs.push_back(wxString::FromUTF8(path));
    }

    LumenadeApp& app = wxGetApp();
    std::string program = std::string(LUMENADE_BIN_DIR) + "/lumenade";
    char* argv[] = {program.data(), nullptr};
    app.argc = 1;
    app.argv.Init(1, argv);
    if (!app.OnInit())
        return 1;

    Row rows[] = {
        {"negative", std::make_unique<NoParamsCommandLine>(TOOL_FORMAT_BMP, TOOL_NEGATIVE)},
        {"retinex", std::make_unique<RetinexCommandLine>(TOOL_FORMAT_BMP, RetinexSettings())},
    };
    std::printf("%d files of 1920x1300 (2.5 MP)\n", files);
    int rc = 0;
    bool missed = false;
    for (const Row& row : rows) {
        const wxString output = wxString::FromUTF8(out);
        BatchDocument document;
        double direct = 0, batch = 0;
        size_t runs = 0;  // both runs of pair i take file i
        // Each file is a pair: its batch run and its direct run, the first
        // of each pair taking turns.
        const bench::PairedFigures figures = bench::MeasurePairs(
            files,
            [&] {
                const auto start = Clock::now();
                if (!document.ProcessFile(app.FindMainFrame(), *row.commandLine,
                                          inputs[runs++ / 2], output))
                    rc = 1;
                const double t = Seconds(Clock::now() - start);
                batch += t;
                return t;
            },
            [&] {
                const auto start = Clock::now();
                if (!bench::RunDirectly(
                        row.commandLine->Build(inputs[runs++ / 2], output, true, wxString())))
                    rc = 1;
                const double t = Seconds(Clock::now() - start);
                direct += t;
                return t;
            });
        const bool over = figures.medianRatio > kTargetRatio;
        missed = missed || over;
        std::printf("%-8s tools run directly %.3f s, batch %.3f s: %+.1f ms a file, ratio %.2f "
                    "against the tools run directly (median of the files; target at most "
                    "%.2f)%s\n",
                    row.name, direct, batch, (batch - direct) * 1000 / files, figures.medianRatio,
                    kTargetRatio, over ? "  MISSED" : "");
    }
    std::fflush(stdout);
    if (MainWindowFrame* frame = app.FindMainFrame())
        frame->Close(true);
    for (int round = 0; round < 5 && !wxTopLevelWindows.empty(); ++round) {
        for (wxWindow* window : wxTopLevelWindows)
            if (!window->IsBeingDeleted())
                window->Close(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    app.OnExit();
    if (rc)
        std::fprintf(stderr, "a tool run failed\n");
    return rc || missed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 5;
    if (files < 1)
        return 1;
    return bench::RunInPrivateApp("/tmp/batch-bench-XXXXXX", argv, [files] { return RunBench(files); });
}
