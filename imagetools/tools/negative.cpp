// negative.exe: the photographic negative, 255 - v in every channel.
#include "tool_program.h"

#include <opencv2/core.hpp>

int main(int argc, char** argv)
{
    lmtool::ToolProgram tool(lmtool::kNegativeTool, "neg");
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress&) {
        cv::Mat m = image.Mat();
        cv::bitwise_not(m, m);
        return image;
    });
}
