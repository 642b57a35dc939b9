// chisteq.exe: histogram equalisation of the luminance, colours kept.
//
// The luma Y is equalised to Y'; adding Y' - Y to each of R, G and B moves
// the luma by exactly that much and leaves both colour differences (R - Y,
// B - Y) as they were.
#include "tool_program.h"

#include <opencv2/imgproc.hpp>

int main(int argc, char** argv)
{
    lmtool::ToolProgram tool(lmtool::kHistogramEqTool, "heq");
    tool.SetWorkingBytesPerPixel(2);
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress& progress) {
        cv::Mat m = image.Mat();
        cv::Mat luma, equalised;
        cv::cvtColor(m, luma, cv::COLOR_RGB2GRAY);
        cv::equalizeHist(luma, equalised);
        progress.Report(50);
        cv::parallel_for_(cv::Range(0, m.rows), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                unsigned char* p = m.ptr<unsigned char>(y);
                const unsigned char* before = luma.ptr<unsigned char>(y);
                const unsigned char* after = equalised.ptr<unsigned char>(y);
                for (int x = 0; x < m.cols; ++x, p += 3) {
                    const int shift = int(after[x]) - int(before[x]);
                    for (int c = 0; c < 3; ++c)
                        p[c] = cv::saturate_cast<unsigned char>(p[c] + shift);
                }
            }
        });
        return image;
    });
}
