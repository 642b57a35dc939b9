// latinhib.exe: lateral-inhibition edges. Each value minus the mean of its
// eight neighbours (centre minus surround), as a magnitude doubled.
#include "tool_program.h"

#include <opencv2/imgproc.hpp>

int main(int argc, char** argv)
{
    lmtool::ToolProgram tool("latinhib", "lih-name", "lih");
    tool.SetWorkingBytesPerPixel(6 + 3);
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress& progress) {
        // 8 c - sum of the ring = 8 (c - mean of the ring).
        const cv::Mat kernel = (cv::Mat_<float>(3, 3) << -1, -1, -1, -1, 8, -1, -1, -1, -1);
        cv::Mat response;
        cv::filter2D(image.Mat(), response, CV_16S, kernel, cv::Point(-1, -1), 0,
                     cv::BORDER_REPLICATE);
        progress.Report(70);
        lmtool::Image out(image.Width(), image.Height());
        cv::Mat dst = out.Mat();
        cv::convertScaleAbs(response, dst, 2.0 / 8.0);
        return out;
    });
}
