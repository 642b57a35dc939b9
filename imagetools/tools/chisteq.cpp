// chisteq.exe: histogram equalisation of the luminance; the colours (chroma)
// are kept.
#include "tool_program.h"

#include <opencv2/imgproc.hpp>

int main(int argc, char** argv)
{
    lmtool::ToolProgram tool("chisteq", "heq-name", "heq");
    tool.SetWorkingBytesPerPixel(5);
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress& progress) {
        cv::Mat m = image.Mat();
        cv::Mat ycc;
        cv::cvtColor(m, ycc, cv::COLOR_RGB2YCrCb);
        cv::Mat luma;
        cv::extractChannel(ycc, luma, 0);
        progress.Report(30);
        cv::equalizeHist(luma, luma);
        cv::insertChannel(luma, ycc, 0);
        progress.Report(60);
        cv::cvtColor(ycc, m, cv::COLOR_YCrCb2RGB);
        return image;
    });
}
