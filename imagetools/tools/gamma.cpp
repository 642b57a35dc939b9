// gamma.exe -g FACTOR: out = 255 (v/255)^(1/FACTOR); factors above 1 lighten.
//
// Its output-name file carries the factor: "gm" + the factor with two
// decimals + "--name", made from the value as parsed from the command line.
#include "tool_program.h"

#include <cmath>
#include <opencv2/core.hpp>

int main(int argc, char** argv)
{
    double gamma = 0;
    bool haveGamma = false;
    lmtool::ToolProgram tool(lmtool::kGammaTool, "gm");
    tool.AddSwitch("-g", [&](lmtool::ArgCursor& c) {
        gamma = c.NextDouble();
        haveGamma = true;
    });
    tool.SetCheck([&] {
        if (!haveGamma)
            throw lmtool::UsageError("give the gamma factor: -g FACTOR");
        if (!(gamma > 0))
            throw lmtool::UsageError("the gamma factor must be greater than 0");
        const std::string factor = lmtool::FormatNumber("%0.2f", gamma);
        tool.SetOutputNameFile("gm" + factor + "--name");
        tool.SetOutputTag("gm" + factor);
    });
    tool.SetWorkingBytesPerPixel(0);
    return tool.Run(argc, argv, [&](lmtool::Image image, lmtool::Progress&) {
        cv::Mat lut(1, 256, CV_8U);
        for (int v = 0; v < 256; ++v)
            lut.at<unsigned char>(v) =
                cv::saturate_cast<unsigned char>(255.0 * std::pow(v / 255.0, 1.0 / gamma));
        cv::Mat m = image.Mat();
        cv::LUT(m, lut, m);
        return image;
    });
}
