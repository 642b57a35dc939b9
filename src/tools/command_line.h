// Command lines of the external image tools: the tool table, the switches
// every tool understands and each tool's own switches.
#pragma once

#include <wx/string.h>

#include "tools/retinex_settings.h"

/// Output-format codes: the format switch at the head of the common arguments.
enum ToolOutputFormat
{
    TOOL_FORMAT_NONE = 0,
    TOOL_FORMAT_BMP = 1,   // " -fB"
    TOOL_FORMAT_JPEG = 2,  // " -fJ"
    TOOL_FORMAT_TIFF = 4,  // " -fT"
    TOOL_FORMAT_PPM = 5    // " -fP"
};

/// Tool indices of the tool table.
enum ToolIndex
{
    TOOL_RETINEX = 1,
    TOOL_AUTOLEVELS = 2,
    TOOL_BLUR = 3,
    TOOL_CONVERT = 4,
    TOOL_DESPECKLE = 5,
    TOOL_EDGE_LATINHIB = 6,
    TOOL_EDGE_SOBEL = 7,
    TOOL_GAMMA = 8,
    TOOL_HISTOGRAM_EQ = 9,
    TOOL_RESIZE = 10,
    TOOL_NEGATIVE = 11,
    TOOL_REFLECT = 12,
    TOOL_GRAYSCALE = 13,
    TOOL_ROTATE = 14,
    TOOL_SERVO = 15,
    TOOL_SHARPEN = 16,
    TOOL_COUNT = 16
};

/// The tool directory followed by the tool's program file; empty outside 1-16.
wxString GetToolPath(int tool);
/// The Retinex working directory followed by the tool's output-name file;
/// empty for the gamma tool and outside 1-16.
wxString GetToolOutputNamePath(int tool);

/// Reads a tool's output-name file: the whole file (a path of any length),
/// up to the first NUL, nothing trimmed; empty when it is missing,
/// unreadable or empty.
wxString ReadToolOutputNameFile(const wxString& path);

/// The builder of one external tool's command line. Every path is quoted with
/// lumenade::QuoteCommandArgument, so any file name reaches the tool as one
/// argument.
class CommandLine
{
public:
    virtual ~CommandLine() = default;

    /// The whole command line: the quoted program path, then the tool's own
    /// switches and the common arguments in the tool's order. In directory
    /// mode `output` is the folder the tool writes into under a name of its
    /// own; an empty `progress` leaves out the progress switch.
    virtual wxString Build(const wxString& input, const wxString& output, bool dirMode,
                           const wxString& progress) const = 0;

    /// Format, input, output (or output directory) and progress switches.
    virtual wxString BuildCommonArguments(const wxString& input, const wxString& output,
                                          bool dirMode, const wxString& progress) const;

    /// The name of the file the tool wrote in directory mode, read from its
    /// output-name file after the run.
    virtual wxString ReadOutputFileName() const;
    /// Path of that output-name file: the working directory followed by the
    /// tool's output-name file; empty for a tool without one.
    virtual wxString GetOutputNamePath() const;

    /// The folder in which the tool writes its output-name file for this
    /// builder's runs (ending in '/'): the one given to
    /// SetWorkingDirectory, else the Retinex working directory.
    wxString GetWorkingDirectory() const;
    /// Gives the builder's runs a working directory of their own (a batch
    /// run's private folder); empty returns to the Retinex working directory.
    void SetWorkingDirectory(const wxString& folder) { m_WorkingDirectory = folder; }

    int GetOutputFormat() const { return m_OutputFormat; }
    int GetTool() const { return m_Tool; }

protected:
    CommandLine(int outputFormat, int tool) : m_OutputFormat(outputFormat), m_Tool(tool) {}

    /// The quoted program path of this builder's tool.
    wxString QuotedToolPath() const;

private:
    int m_OutputFormat;
    int m_Tool;
    wxString m_WorkingDirectory;
};

/// A tool with no switches of its own.
class NoParamsCommandLine : public CommandLine
{
public:
    NoParamsCommandLine(int outputFormat, int tool) : CommandLine(outputFormat, tool) {}
    wxString Build(const wxString& input, const wxString& output, bool dirMode,
                   const wxString& progress) const override;
};

/// The Retinex engine, with its own copy of the settings.
class RetinexCommandLine : public CommandLine
{
public:
    RetinexCommandLine(int outputFormat, const RetinexSettings& settings)
        : CommandLine(outputFormat, TOOL_RETINEX), m_Settings(settings)
    {
    }
    wxString Build(const wxString& input, const wxString& output, bool dirMode,
                   const wxString& progress) const override;

private:
    RetinexSettings m_Settings;
};

/// The servo tool: the engine in portrait mode.
class ServoCommandLine : public CommandLine
{
public:
    explicit ServoCommandLine(int outputFormat) : CommandLine(outputFormat, TOOL_SERVO) {}
    wxString Build(const wxString& input, const wxString& output, bool dirMode,
                   const wxString& progress) const override;
};

class GammaCommandLine : public CommandLine
{
public:
    GammaCommandLine(int outputFormat, double gamma)
        : CommandLine(outputFormat, TOOL_GAMMA), m_Gamma(gamma)
    {
    }
    wxString Build(const wxString& input, const wxString& output, bool dirMode,
                   const wxString& progress) const override;
    /// The gamma tool names its output-name file after the factor it was given.
    wxString ReadOutputFileName() const override;
    /// Path of that file: the working directory, "gm", the factor the tool
    /// read from its command line with two decimals, "--name".
    wxString GetOutputNamePath() const override;

private:
    double m_Gamma;
};

class SharpenCommandLine : public CommandLine
{
public:
    SharpenCommandLine(int outputFormat, double sharpness)
        : CommandLine(outputFormat, TOOL_SHARPEN), m_Sharpness(sharpness)
    {
    }
    wxString Build(const wxString& input, const wxString& output, bool dirMode,
                   const wxString& progress) const override;

private:
    double m_Sharpness;
};

/// Rotation codes: 0 by 90, 1 by 180, 2 by 270 degrees clockwise. Any other
/// code builds an empty command line.
class RotateCommandLine : public CommandLine
{
public:
    RotateCommandLine(int outputFormat, int rotation)
        : CommandLine(outputFormat, TOOL_ROTATE), m_Rotation(rotation)
    {
    }
    wxString Build(const wxString& input, const wxString& output, bool dirMode,
                   const wxString& progress) const override;

private:
    int m_Rotation;
};

/// Resize methods: 0 pixel replication, 1 Gaussian interpolation, 2 cubic
/// convolution (the tool's default, no switch).
class ResizeCommandLine : public CommandLine
{
public:
    ResizeCommandLine(int outputFormat, int method, int width, int height)
        : CommandLine(outputFormat, TOOL_RESIZE), m_Method(method), m_Width(width),
          m_Height(height)
    {
    }
    wxString Build(const wxString& input, const wxString& output, bool dirMode,
                   const wxString& progress) const override;

private:
    int m_Method;
    int m_Width;
    int m_Height;
};

/// Vertical: flip top to bottom; otherwise mirror left to right.
class ReflectCommandLine : public CommandLine
{
public:
    ReflectCommandLine(int outputFormat, bool vertical)
        : CommandLine(outputFormat, TOOL_REFLECT), m_Vertical(vertical)
    {
    }
    wxString Build(const wxString& input, const wxString& output, bool dirMode,
                   const wxString& progress) const override;

private:
    bool m_Vertical;
};
