// rgb2gs.exe: grey from luma, Y = 0.299 R + 0.587 G + 0.114 B, written as RGB.
#include "tool_program.h"

#include <opencv2/imgproc.hpp>

int main(int argc, char** argv)
{
    lmtool::ToolProgram tool(lmtool::kGrayscaleTool, "gs");
    tool.SetWorkingBytesPerPixel(1);
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress&) {
        cv::Mat m = image.Mat();
        cv::Mat grey;
        cv::cvtColor(m, grey, cv::COLOR_RGB2GRAY);
        cv::cvtColor(grey, m, cv::COLOR_GRAY2RGB);
        return image;
    });
}
