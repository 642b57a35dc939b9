// cnvrtim.exe: format conversion; the output format is chosen by -f.
#include "tool_program.h"

int main(int argc, char** argv)
{
    lmtool::ToolProgram tool(lmtool::kConvertTool, "cnv");
    tool.SetWorkingBytesPerPixel(0);
    return tool.Run(argc, argv, [](lmtool::Image image, lmtool::Progress&) { return image; });
}
