// interp.exe [-P | -G] -S HEIGHT WIDTH: resize to WIDTH x HEIGHT pixels.
//   -P      pixel replication (nearest neighbour)
//   -G      Gaussian interpolation: a Gaussian low-pass matched to the
//           reduction, then bilinear interpolation
//   neither parametric cubic convolution (bicubic; area averaging first
//           where the image shrinks by more than half, against aliasing)
#include "tool_program.h"

#include <opencv2/imgproc.hpp>

namespace {

enum class Method { Replicate, Gaussian, Cubic };

// Resizes into dst, which already has the new size.
void Resize(const cv::Mat& src, cv::Mat& dst, Method method)
{
    const cv::Size size = dst.size();
    const int width = size.width, height = size.height;
    switch (method) {
    case Method::Replicate:
        cv::resize(src, dst, size, 0, 0, cv::INTER_NEAREST);
        break;
    case Method::Gaussian: {
        const double fx = double(src.cols) / width, fy = double(src.rows) / height;
        if (fx > 1 || fy > 1) {
            // Sigma of about half the reduction factor keeps what the new
            // pixel grid can show and removes what would alias.
            const double sx = fx > 1 ? 0.5 * fx : 0.01, sy = fy > 1 ? 0.5 * fy : 0.01;
            cv::Mat blurred;
            cv::GaussianBlur(src, blurred, cv::Size(0, 0), sx, sy, cv::BORDER_REFLECT_101);
            cv::resize(blurred, dst, size, 0, 0, cv::INTER_LINEAR);
        } else {
            cv::resize(src, dst, size, 0, 0, cv::INTER_LINEAR);
        }
        break;
    }
    case Method::Cubic:
        if (src.cols >= 2 * width && src.rows >= 2 * height)
            cv::resize(src, dst, size, 0, 0, cv::INTER_AREA);
        else
            cv::resize(src, dst, size, 0, 0, cv::INTER_CUBIC);
        break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bool replicate = false, gaussian = false, haveSize = false;
    long height = 0, width = 0;
    lmtool::ToolProgram tool(lmtool::kResizeTool, "interp");
    tool.AddFlag("-P", &replicate);
    tool.AddFlag("-G", &gaussian);
    tool.AddSwitch("-S", [&](lmtool::ArgCursor& c) {
        height = c.NextInt();
        width = c.NextInt();
        haveSize = true;
    });
    tool.SetCheck([&] {
        if (replicate && gaussian)
            throw lmtool::UsageError("give only one of -P or -G");
        if (!haveSize)
            throw lmtool::UsageError("give the new size: -S HEIGHT WIDTH");
        if (height < 1 || width < 1 || height > long(lmtool::kMaxSide) || width > long(lmtool::kMaxSide))
            throw lmtool::UsageError("the new size must be between 1 and " +
                                     std::to_string(lmtool::kMaxSide) + " pixels a side");
    });
    return tool.Run(argc, argv, [&](lmtool::Image image, lmtool::Progress&) {
        const Method method = replicate ? Method::Replicate : gaussian ? Method::Gaussian : Method::Cubic;
        lmtool::Image out(static_cast<int>(width), static_cast<int>(height));
        // The blur of the Gaussian method needs a copy of the input.
        if (method == Method::Gaussian)
            lmtool::RequireMemory(uint64_t(image.Width()) * uint64_t(image.Height()) * 3, "the resize");
        cv::Mat dst = out.Mat();
        Resize(image.Mat(), dst, method);
        return out;
    });
}
