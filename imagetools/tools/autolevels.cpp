// autolevels.exe: per-channel contrast stretch. The darkest and the lightest
// 0.5% of each channel's values are clipped; the rest is stretched to 0-255.
#include "tool_program.h"

#include <array>
#include <mutex>
#include <opencv2/core.hpp>

namespace {

// Stretches each channel on its own: Count builds three 256-bin histograms of the interleaved
// 8-bit pixels, each channel gets a low and a high limit that clip 0.5% of the pixels at either
// end, and one lookup table maps those limits to 0-255 in place.
constexpr double kClipFraction = 0.005;

using Histograms = std::array<std::array<uint64_t, 256>, 3>;

Histograms Count(const cv::Mat& m)
{
    Histograms total{};
    std::mutex lock;
    // Each row range counts into local histograms and merges them into the total under the lock
    // once, so the inner loop takes no lock.
    cv::parallel_for_(cv::Range(0, m.rows), [&](const cv::Range& rows) {
        Histograms local{};
        for (int y = rows.start; y < rows.end; ++y) {
            const unsigned char* p = m.ptr<unsigned char>(y);
            for (int x = 0; x < m.cols; ++x, p += 3) {
                ++local[0][p[0]];
                ++local[1][p[1]];
                ++local[2][p[2]];
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                total[c][v] += local[c][v];
    });
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    lmtool::ToolProgram tool(lmtool::kAutolevelsTool, "al");
    tool.SetWorkingBytesPerPixel(0);
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress& progress) {
        cv::Mat m = image.Mat();
        const Histograms hist = Count(m);
        progress.Report(50);
        // total() counts pixels, not values: 1000x1000 gives clip 5000, and low stops at the first
        // value where the running count passes 5000.
        const uint64_t clip = uint64_t(double(m.total()) * kClipFraction);
        cv::Mat lut(1, 256, CV_8UC3);
        for (int c = 0; c < 3; ++c) {
            int low = 0, high = 255;
            for (uint64_t seen = 0; low < 255 && (seen += hist[c][low]) <= clip;)
                ++low;
            for (uint64_t seen = 0; high > 0 && (seen += hist[c][high]) <= clip;)
                --high;
            for (int v = 0; v < 256; ++v) {
                int out = v;
                // When high is not above low, as for a uniform channel, the map stays the
                // identity; values outside the limits saturate to 0 or 255.
                if (high > low)
                    out = cvRound(255.0 * (v - low) / (high - low));
                lut.at<cv::Vec3b>(v)[c] = cv::saturate_cast<unsigned char>(out);
            }
        }
        cv::LUT(m, lut, m);
        return image;
    });
}
