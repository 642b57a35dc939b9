// retinexp.exe and servo.exe: the Retinex engine as a tool program.
//
//   retinexp.exe <common switches> [-M|-m] [-A|-A0] [-g GAIN] [-go OFFSET] [-c] [-R]
//                [-PS|-PP|-PC] [-v] [-S SHARPNESS] [-G GAMMA] [-T|-t]
//                [-N COUNT -s SIGMA... -w WEIGHT...] [-X|-x] [-B]
//
// servo.exe takes the same switches and always renders in portrait mode.
// Scale lists must hold exactly COUNT numbers each; anything else is a usage
// error (exit code 2).
#include "tool_program.h"

#include "retinex/retinex_engine.h"

#include <cstdio>
#include <string>
#include <vector>

using lumenade::retinex::RetinexEngine;
using lumenade::retinex::RetinexMode;
using lumenade::retinex::RetinexOptions;
using lumenade::retinex::RetinexScale;

namespace {

#ifdef LUMENADE_SERVO
// The servo build forces portrait mode in the check below, whatever -PS, -PP or -PC asked for. It
// also runs under its own tool name and tag.
constexpr bool kPortraitOnly = true;
constexpr lmtool::ToolName kTool = lmtool::kServoTool;
constexpr const char* kTag = "servo";
#else
constexpr bool kPortraitOnly = false;
constexpr lmtool::ToolName kTool = lmtool::kRetinexTool;
constexpr const char* kTag = "rtx";
#endif
constexpr const char* kName = kTool.name;

// Working memory of the engine per pixel: three 16-bit wide surrounds, the
// float fine surround and the decimated planes, or later two float planes
// for sharpening.
constexpr uint64_t kWorkingBytesPerPixel = 10;

// Scenic breaks out of the switch to the final return, so the default mode and any unlisted value
// both print as "scenic".
const char* ModeName(RetinexMode mode)
{
    switch (mode) {
    case RetinexMode::Portrait:
        return "portrait";
    case RetinexMode::HighContrast:
        return "high-contrast";
    case RetinexMode::Scenic:
        break;
    }
    return "scenic";
}

// Each scale prints as "sigma (weight)", joined by commas. For example, {5, 0.3333} and {20,
// 0.3333} give "5 (0.333), 20 (0.333)". The verbose line passes the scales after EffectiveScales,
// so the weights shown already sum to 1.
std::string ScaleText(const std::vector<RetinexScale>& scales)
{
    std::string text;
    for (const auto& s : scales)
        text += (text.empty() ? "" : ", ") + lmtool::FormatNumber("%g", s.sigma) + " (" +
                lmtool::FormatNumber("%.3f", s.weight) + ")";
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    RetinexOptions options;
    // The count stays 0 until -N is given, and the -s and -w handlers refuse to read while it is
    // below 1. So -N must come first on the command line.
    long count = 0;
    std::vector<double> sigmas, weights;
    bool haveSigmas = false, haveWeights = false;

    lmtool::ToolProgram tool(kTool, kTag);
    // Registers a switch that takes no argument. The setter is copied into the handler and options
    // is captured by reference, so the setter runs on the options that Run later uses.
    auto flag = [&](const char* token, auto apply) {
        tool.AddSwitch(token, [apply, &options](lmtool::ArgCursor&) { apply(options); });
    };
    // Accepted and ignored, as the application always passes one of them.
    flag("-M", [](RetinexOptions&) {});
    flag("-m", [](RetinexOptions&) {});
    flag("-A", [](RetinexOptions& o) { o.autoLevels = true; });
    flag("-A0", [](RetinexOptions& o) { o.autoLevels = false; });
    flag("-c", [](RetinexOptions& o) { o.colorRestoration = false; });
    flag("-R", [](RetinexOptions& o) { o.negative = true; });
    flag("-PS", [](RetinexOptions& o) { o.mode = RetinexMode::Scenic; });
    flag("-PP", [](RetinexOptions& o) { o.mode = RetinexMode::Portrait; });
    flag("-PC", [](RetinexOptions& o) { o.mode = RetinexMode::HighContrast; });
    flag("-v", [](RetinexOptions& o) { o.verbose = false; });
    flag("-T", [](RetinexOptions& o) { o.detectPriorEditing = true; });
    flag("-t", [](RetinexOptions& o) { o.detectPriorEditing = false; });
    flag("-X", [](RetinexOptions& o) { o.whiteBalance = true; });
    flag("-x", [](RetinexOptions& o) { o.whiteBalance = false; });
    flag("-B", [](RetinexOptions& o) { o.blackBalance = true; });
    tool.AddSwitch("-g", [&](lmtool::ArgCursor& c) { options.gain = c.NextDouble(); });
    tool.AddSwitch("-go", [&](lmtool::ArgCursor& c) { options.offset = c.NextDouble(); });
    tool.AddSwitch("-S", [&](lmtool::ArgCursor& c) { options.sharpen = c.NextDouble(); });
    tool.AddSwitch("-G", [&](lmtool::ArgCursor& c) { options.gamma = c.NextDouble(); });
    // Only counts from 1 to kMaxScaleCount get through. A second -N replaces the first, and any
    // list already read keeps its old length; MakeScales then reports the mismatch in the check.
    tool.AddSwitch("-N", [&](lmtool::ArgCursor& c) {
        count = c.NextInt();
        if (count < 1 || count > lumenade::retinex::kMaxScaleCount)
            throw lmtool::UsageError("the scale count after -N must lie between 1 and " +
                                     std::to_string(lumenade::retinex::kMaxScaleCount));
    });
    // -s and -w take as many numbers as -N says.
    auto list = [&](const char* what, std::vector<double>& values, bool& given) {
        // The handler holds the vector and its flag by reference. Both live in main for as long as
        // tool.Run parses arguments.
        return [&, what](lmtool::ArgCursor& c) {
            if (count < 1)
                throw lmtool::UsageError("give the scale count -N before " + c.Switch());
            // A repeated -s or -w replaces the earlier list instead of adding to it.
            values.clear();
            given = true;
            while (static_cast<long>(values.size()) < count) {
                const std::size_t position = c.Position();
                std::string text;
                double v = 0;
                // Running out of arguments throws a ToolError, which is caught here. The unchanged
                // position then turns it into the usage error below. Text that is not a number
                // also ends the list. For example, with -N 3 -s 5 20 -w, the token "-w" fails to
                // parse and the message says "found 2".
                try {
                    text = c.NextString();
                } catch (const lmtool::ToolError&) {
                }
                if (c.Position() == position || !lmtool::ParseDouble(text, v))
                    throw lmtool::UsageError("-N " + std::to_string(count) + " needs " + std::to_string(count) +
                                             " " + what + " after " + c.Switch() + ", found " +
                                             std::to_string(values.size()));
                values.push_back(v);
            }
        };
    };
    tool.AddSwitch("-s", list("sigmas", sigmas, haveSigmas));
    tool.AddSwitch("-w", list("weights", weights, haveWeights));

    // The comparisons are negated so that NaN fails them as well. The gain is checked only when -g
    // was given.
    tool.SetCheck([&] {
        // A gain of 0 leaves no contrast: every pixel at the median's tone.
        if (options.gain && !(*options.gain >= 0))
            throw lmtool::UsageError("the gain after -g must not be negative");
        if (!(options.sharpen >= 0))
            throw lmtool::UsageError("the sharpness after -S must not be negative");
        if (!(options.gamma > 0))
            throw lmtool::UsageError("the gamma after -G must be greater than 0");
        // Any one of -N, -s or -w makes all three required. MakeScales pairs the lists and writes
        // the validated scales into options.scales.
        if (count > 0 || haveSigmas || haveWeights) {
            if (!haveSigmas || !haveWeights)
                throw lmtool::UsageError("-N needs both -s and -w");
            std::string error;
            if (!lumenade::retinex::MakeScales(static_cast<int>(count), sigmas, weights, options.scales, error))
                throw lmtool::UsageError(error);
        }
        // Set here, after every switch has been applied, so no -P switch can change the mode.
        if (kPortraitOnly)
            options.mode = RetinexMode::Portrait;
    });
    tool.SetWorkingBytesPerPixel(kWorkingBytesPerPixel);

    return tool.Run(argc, argv, [&](lmtool::Image image, lmtool::Progress& progress) {
        const RetinexEngine engine(options);
        if (options.verbose)
            std::printf("%s: %s mode, %d x %d pixels, scales %s\n", kName, ModeName(options.mode), image.Width(),
                        image.Height(), ScaleText(lumenade::retinex::EffectiveScales(options)).c_str());
        // The view takes the tool's pixel buffer with rows exactly 3 * width bytes apart. The
        // engine then writes its result back into that same buffer.
        lumenade::retinex::RgbImage view{image.Width(), image.Height(), image.Data(),
                                         static_cast<std::ptrdiff_t>(3) * image.Width()};
        // The engine's percentages go straight to the tool's progress reporter, on this thread.
        const auto report = engine.Run(view, [&](int percent) { progress.Report(percent); });
        if (options.verbose) {
            if (report.priorEditingFound)
                std::printf("%s: the picture looks enhanced already; rendering gently\n", kName);
            std::printf("%s: median brightness %.0f -> %.0f\n", kName, report.inputMedian, report.outputMedian);
            std::fflush(stdout);
        }
        // The image is returned as enhanced: the engine has worked on its pixels in place through
        // the view.
        return image;
    });
}
