// sharpen.exe -F STRENGTH: unsharp mask, out = v + F (v - blur(v)) with a
// Gaussian blur of sigma 1.
#include "tool_program.h"

#include <opencv2/imgproc.hpp>

// Reads the strength from -F and refuses a missing or negative one (NaN fails the test too); the
// processing blurs a copy, the 3 working bytes per pixel, and writes (1 + F) v - F blur(v) back
// over the input with saturation, so F 0 leaves it unchanged.
int main(int argc, char** argv)
{
    double strength = 0;
    bool haveStrength = false;
    lmtool::ToolProgram tool(lmtool::kSharpenTool, "shrp");
    tool.AddSwitch("-F", [&](lmtool::ArgCursor& c) {
        strength = c.NextDouble();
        haveStrength = true;
    });
    tool.SetCheck([&] {
        if (!haveStrength)
            throw lmtool::UsageError("give the sharpness factor: -F FACTOR");
        if (!(strength >= 0))
            throw lmtool::UsageError("the sharpness factor must not be negative");
    });
    tool.SetWorkingBytesPerPixel(3);
    return tool.Run(argc, argv, [&](lmtool::Image image, lmtool::Progress& progress) {
        cv::Mat m = image.Mat();
        cv::Mat blurred;
        cv::GaussianBlur(m, blurred, cv::Size(5, 5), 1.0, 1.0, cv::BORDER_REFLECT_101);
        progress.Report(50);
        cv::addWeighted(m, 1.0 + strength, blurred, -strength, 0.0, m);
        return image;
    });
}
