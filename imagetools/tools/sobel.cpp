// sobel.exe: Sobel gradient magnitude in every channel, scaled so that a
// full black-to-white step gives 255.
#include "tool_program.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

// Takes 16-bit horizontal and vertical Sobel derivatives of all three interleaved channels, then
// in parallel row ranges writes a quarter of their magnitude into a new image; two 6-byte
// derivatives and the 3-byte output make the working bytes.
int main(int argc, char** argv)
{
    lmtool::ToolProgram tool(lmtool::kSobelTool, "sob");
    tool.SetWorkingBytesPerPixel(2 * 6 + 3);
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress& progress) {
        cv::Mat src = image.Mat();
        cv::Mat dx, dy;
        cv::Sobel(src, dx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
        cv::Sobel(src, dy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
        progress.Report(60);
        lmtool::Image out(image.Width(), image.Height());
        cv::Mat dst = out.Mat();
        const int values = src.cols * 3;
        cv::parallel_for_(cv::Range(0, src.rows), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const short* gx = dx.ptr<short>(y);
                const short* gy = dy.ptr<short>(y);
                unsigned char* o = dst.ptr<unsigned char>(y);
                for (int i = 0; i < values; ++i) {
                    const float a = gx[i], b = gy[i];
                    // A black-to-white vertical step gives gx = 255 + 2 x 255 + 255 = 1020 and gy
                    // = 0, so 1020 / 4 = 255; steeper diagonal gradients saturate.
                    o[i] = cv::saturate_cast<unsigned char>(std::sqrt(a * a + b * b) * 0.25f);
                }
            }
        });
        return out;
    });
}
