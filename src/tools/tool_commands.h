// The tool commands: each names its command and creates the command-line
// builder of its tool; the run itself is ExternalCommand's. Every one
// exchanges Windows bitmaps with its tool.
#pragma once

#include <wx/gdicmn.h>

#include "tools/external_command.h"
#include "tools/retinex_settings.h"

/// The Retinex engine with its own copy of the settings.
class RetinexCommand : public ExternalCommand
{
public:
    RetinexCommand(ImageDocument* document, const RetinexSettings& settings);
};

class ServoCommand : public ExternalCommand
{
public:
    explicit ServoCommand(ImageDocument* document);
};

class AutolevelsCommand : public ExternalCommand
{
public:
    explicit AutolevelsCommand(ImageDocument* document);
};

class BlurCommand : public ExternalCommand
{
public:
    explicit BlurCommand(ImageDocument* document);
};

class DespeckleCommand : public ExternalCommand
{
public:
    explicit DespeckleCommand(ImageDocument* document);
};

/// Edge detection by lateral inhibition.
class EdgeLatInhibCommand : public ExternalCommand
{
public:
    explicit EdgeLatInhibCommand(ImageDocument* document);
};

/// Edge detection by the Sobel operator.
class EdgeSobelCommand : public ExternalCommand
{
public:
    explicit EdgeSobelCommand(ImageDocument* document);
};

class GrayscaleCommand : public ExternalCommand
{
public:
    explicit GrayscaleCommand(ImageDocument* document);
};

class GammaCommand : public ExternalCommand
{
public:
    GammaCommand(ImageDocument* document, double gamma);
};

class HistogramEqualizationCommand : public ExternalCommand
{
public:
    explicit HistogramEqualizationCommand(ImageDocument* document);
};

class NegativeCommand : public ExternalCommand
{
public:
    explicit NegativeCommand(ImageDocument* document);
};

/// Resize to a new size by a method of the resize dialog (0 pixel
/// replication, 1 Gaussian, 2 cubic). Without a current image at
/// construction it has no command line and runs nothing.
class ResizeCommand : public ExternalCommand
{
public:
    ResizeCommand(ImageDocument* document, const wxSize& size, int method);
};

class SharpenCommand : public ExternalCommand
{
public:
    SharpenCommand(ImageDocument* document, double sharpness);
};
