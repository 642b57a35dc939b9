// Names and command-line builders of the tool commands.
#include "tools/tool_commands.h"

#include "tools/command_line.h"

RetinexCommand::RetinexCommand(ImageDocument* document, const RetinexSettings& settings)
    : ExternalCommand(document, "Retinex")
{
    // Every command here passes TOOL_FORMAT_BMP, so each tool gets and returns a Windows bitmap.
    // Only the builder class and its parameters differ from one command to the next.
    SetCommandLine(new RetinexCommandLine(TOOL_FORMAT_BMP, settings));
}

ServoCommand::ServoCommand(ImageDocument* document) : ExternalCommand(document, "Servo")
{
    SetCommandLine(new ServoCommandLine(TOOL_FORMAT_BMP));
}

AutolevelsCommand::AutolevelsCommand(ImageDocument* document)
    : ExternalCommand(document, "Autolevels")
{
    // NoParamsCommandLine serves every tool that takes no parameters. The tool code alone tells
    // these commands apart.
    SetCommandLine(new NoParamsCommandLine(TOOL_FORMAT_BMP, TOOL_AUTOLEVELS));
}

BlurCommand::BlurCommand(ImageDocument* document) : ExternalCommand(document, "Blur")
{
    SetCommandLine(new NoParamsCommandLine(TOOL_FORMAT_BMP, TOOL_BLUR));
}

DespeckleCommand::DespeckleCommand(ImageDocument* document)
    : ExternalCommand(document, "Despeckle")
{
    SetCommandLine(new NoParamsCommandLine(TOOL_FORMAT_BMP, TOOL_DESPECKLE));
}

EdgeLatInhibCommand::EdgeLatInhibCommand(ImageDocument* document)
    : ExternalCommand(document, "Detect Edges")
{
    SetCommandLine(new NoParamsCommandLine(TOOL_FORMAT_BMP, TOOL_EDGE_LATINHIB));
}

// This command and the lateral-inhibition one share the name "Detect Edges". Only their tool codes
// differ.
EdgeSobelCommand::EdgeSobelCommand(ImageDocument* document)
    : ExternalCommand(document, "Detect Edges")
{
    SetCommandLine(new NoParamsCommandLine(TOOL_FORMAT_BMP, TOOL_EDGE_SOBEL));
}

GrayscaleCommand::GrayscaleCommand(ImageDocument* document)
    : ExternalCommand(document, "Grayscale")
{
    SetCommandLine(new NoParamsCommandLine(TOOL_FORMAT_BMP, TOOL_GRAYSCALE));
}

GammaCommand::GammaCommand(ImageDocument* document, double gamma)
    : ExternalCommand(document, "Gamma")
{
    SetCommandLine(new GammaCommandLine(TOOL_FORMAT_BMP, gamma));
}

HistogramEqualizationCommand::HistogramEqualizationCommand(ImageDocument* document)
    : ExternalCommand(document, "Histogram Equalization")
{
    SetCommandLine(new NoParamsCommandLine(TOOL_FORMAT_BMP, TOOL_HISTOGRAM_EQ));
}

NegativeCommand::NegativeCommand(ImageDocument* document) : ExternalCommand(document, "Negative")
{
    SetCommandLine(new NoParamsCommandLine(TOOL_FORMAT_BMP, TOOL_NEGATIVE));
}

ResizeCommand::ResizeCommand(ImageDocument* document, const wxSize& size, int method)
    : ExternalCommand(document, "Resize")
{
    // Without a document or a current image, no command line is set, and the command runs nothing.
    if (document && document->GetCurrentImage())
        SetCommandLine(
            new ResizeCommandLine(TOOL_FORMAT_BMP, method, size.GetWidth(), size.GetHeight()));
}

SharpenCommand::SharpenCommand(ImageDocument* document, double sharpness)
    : ExternalCommand(document, "Sharpen")
{
    // The sharpness is passed to the builder as given, with no range check here.
    SetCommandLine(new SharpenCommandLine(TOOL_FORMAT_BMP, sharpness));
}
