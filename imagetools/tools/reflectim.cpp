// reflectim.exe: -V flips top to bottom, -H mirrors left to right.
//
// In directory mode the output's name carries the direction ("photo_refH",
// "photo_refV"), so a mirror and a flip of one picture into one folder are
// two files.
#include "tool_program.h"

#include <opencv2/core.hpp>

int main(int argc, char** argv)
{
    bool vertical = false, horizontal = false;
    lmtool::ToolProgram tool(lmtool::kReflectTool, "ref");
    tool.AddFlag("-V", &vertical);
    tool.AddFlag("-H", &horizontal);
    tool.SetCheck([&] {
        if (vertical == horizontal)
            throw lmtool::UsageError("give one of -V (flip top to bottom) or -H (mirror left to right)");
        tool.SetOutputTag(vertical ? "refV" : "refH");
    });
    return tool.Run(argc, argv, [&](lmtool::Image image, lmtool::Progress&) {
        lmtool::Image out(image.Width(), image.Height());
        cv::Mat dst = out.Mat();
        cv::flip(image.Mat(), dst, vertical ? 0 : 1);
        return out;
    });
}
