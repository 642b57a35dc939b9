// sblur.exe: a smoothing blur (Gaussian, 5x5, sigma 1).
#include "tool_program.h"

#include <opencv2/imgproc.hpp>

// Blurs with a 5x5 Gaussian of sigma 1 into a new image of the same size, reflecting at the edges
// without repeating the border pixel.
int main(int argc, char** argv)
{
    lmtool::ToolProgram tool(lmtool::kBlurTool, "sblr");
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress&) {
        lmtool::Image out(image.Width(), image.Height());
        cv::Mat dst = out.Mat();
        cv::GaussianBlur(image.Mat(), dst, cv::Size(5, 5), 1.0, 1.0, cv::BORDER_REFLECT_101);
        return out;
    });
}
