// median.exe: despeckle with a 3x3 median in every channel.
#include "tool_program.h"

#include <opencv2/imgproc.hpp>

int main(int argc, char** argv)
{
    lmtool::ToolProgram tool(lmtool::kDespeckleTool, "medn");
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress&) {
        lmtool::Image out(image.Width(), image.Height());
        cv::Mat dst = out.Mat();
        cv::medianBlur(image.Mat(), dst, 3);
        return out;
    });
}
