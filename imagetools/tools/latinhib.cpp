// latinhib.exe: lateral-inhibition edges. Each value minus the mean of its
// eight neighbours (centre minus surround), as a magnitude doubled.
//
// With b the mean of the 3x3 block, c - mean(ring) = 9 (c - b) / 8, so the
// output is 2.25 |c - b|.
#include "tool_program.h"

#include <opencv2/imgproc.hpp>

int main(int argc, char** argv)
{
    lmtool::ToolProgram tool(lmtool::kLatinhibTool, "lih");
    tool.SetWorkingBytesPerPixel(3 + 3);
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress& progress) {
        cv::Mat src = image.Mat();
        cv::Mat block;
        cv::blur(src, block, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        progress.Report(50);
        lmtool::Image out(image.Width(), image.Height());
        cv::Mat dst = out.Mat();
        cv::absdiff(src, block, block);
        block.convertTo(dst, CV_8U, 2.25);
        return out;
    });
}
