// rotateim.exe: rotation clockwise by -90, -180 or -270 degrees.
#include "tool_program.h"

#include <opencv2/core.hpp>

// Registers -90, -180 and -270 as switches that set one shared rotation; the check requires one
// and names the output by it ("rot90"), and the processing rotates into a new image whose width
// and height swap for quarter turns.
int main(int argc, char** argv)
{
    int degrees = 0;
    lmtool::ToolProgram tool(lmtool::kRotateTool, "rot");
    for (int d : {90, 180, 270})
        tool.AddSwitch("-" + std::to_string(d), [&degrees, d](lmtool::ArgCursor&) {
            // The same switch given twice is accepted; only a different second one is refused.
            if (degrees != 0 && degrees != d)
                throw lmtool::UsageError("give only one of -90, -180 or -270");
            degrees = d;
        });
    tool.SetCheck([&] {
        if (degrees == 0)
            throw lmtool::UsageError("give the clockwise rotation: -90, -180 or -270");
        tool.SetOutputTag("rot" + std::to_string(degrees));
    });
    return tool.Run(argc, argv, [&](lmtool::Image image, lmtool::Progress&) {
        const bool quarter = degrees != 180;
        lmtool::Image out(quarter ? image.Height() : image.Width(),
                          quarter ? image.Width() : image.Height());
        cv::Mat dst = out.Mat();
        // A clockwise turn of 270 degrees is the counterclockwise quarter turn.
        cv::rotate(image.Mat(), dst,
                   degrees == 90    ? cv::ROTATE_90_CLOCKWISE
                   : degrees == 180 ? cv::ROTATE_180
                                    : cv::ROTATE_90_COUNTERCLOCKWISE);
        return out;
    });
}
