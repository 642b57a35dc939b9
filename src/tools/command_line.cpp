// The tool table and the command-line builders of the external tools.
#include "tools/command_line.h"

#include <algorithm>
#include <string>

#include <wx/ffile.h>

#include "imaging/tool_table.h"
#include "platform/c_number_format.h"
#include "platform/command_quote.h"
#include "tools/tool_environment.h"

using lumenade::FormatCNumber;
using lumenade::QuoteCommandArgument;

namespace {

// Indexed by the tool index; entry 0 is no tool.
const lmtool::ToolName* const kTools[TOOL_COUNT + 1] = {
    nullptr,
    &lmtool::kRetinexTool,
    &lmtool::kAutolevelsTool,
    &lmtool::kBlurTool,
    &lmtool::kConvertTool,
    &lmtool::kDespeckleTool,
    &lmtool::kLatinhibTool,
    &lmtool::kSobelTool,
    &lmtool::kGammaTool,
    &lmtool::kHistogramEqTool,
    &lmtool::kResizeTool,
    &lmtool::kNegativeTool,
    &lmtool::kReflectTool,
    &lmtool::kGrayscaleTool,
    &lmtool::kRotateTool,
    &lmtool::kServoTool,
    &lmtool::kSharpenTool,
};

// Valid indices run from 1 to TOOL_COUNT. Index 0 and anything outside that range mean no tool,
// and every lookup into kTools below passes this check first.
bool IsTool(int tool)
{
    return tool >= 1 && tool <= TOOL_COUNT;
}

// Any code not listed, including TOOL_FORMAT_NONE and 3, gives no switch at all, so the tool keeps
// its own default format.
const char* FormatSwitch(int outputFormat)
{
    switch (outputFormat) {
    case TOOL_FORMAT_BMP:
        return " -fB";
    case TOOL_FORMAT_JPEG:
        return " -fJ";
    case TOOL_FORMAT_TIFF:
        return " -fT";
    case TOOL_FORMAT_PPM:
        return " -fP";
    default:
        return "";
    }
}

// Far beyond any path a tool can write; only guards against a runaway file.
const size_t kMaxOutputNameBytes = 1024 * 1024;

}  // namespace

wxString GetToolProgramName(int tool)
{
    // The program file name is taken as UTF-8.
    return IsTool(tool) ? wxString::FromUTF8(lmtool::ProgramFile(*kTools[tool])) : wxString();
}

wxString GetToolOutputName(int tool)
{
    return IsTool(tool) ? wxString(kTools[tool]->outputNameFile) : wxString();
}

wxString GetToolPath(int tool)
{
    if (!IsTool(tool))
        return wxString();
    return GetToolDirectory() + wxString::FromUTF8(lmtool::ProgramFile(*kTools[tool]));
}

wxString GetToolOutputNamePath(int tool)
{
    // An empty outputNameFile marks a tool with no output-name file, so such a tool gives an empty
    // path instead of the bare directory.
    if (!IsTool(tool) || !*kTools[tool]->outputNameFile)
        return wxString();
    return GetToolWorkingDirectory() + kTools[tool]->outputNameFile;
}

wxString ReadToolOutputNameFile(const wxString& path)
{
    wxFFile file;
    if (path.empty() || !file.Open(path, "r"))
        return wxString();
    // The whole file: a path of any length comes back as the tool wrote it.
    std::string bytes;
    char buffer[4096];
    // The file is read in 4096-byte chunks until end of file or the cap, and the last chunk is cut
    // short so the text never exceeds the cap. For example, with 1,048,000 bytes already read, a
    // full chunk adds only 576 bytes and the loop stops.
    while (bytes.size() < kMaxOutputNameBytes) {
        const size_t got = file.Read(buffer, sizeof buffer);
        if (got == 0)
            break;
        bytes.append(buffer, std::min(got, kMaxOutputNameBytes - bytes.size()));
    }
    file.Close();
    // Everything after the first NUL is dropped, so zero padding after the name never reaches the
    // path.
    const std::string::size_type nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.erase(nul);
    if (bytes.empty())
        return wxString();
    // The tool writes a file name's bytes: they are taken as every other file
    // name is, so a name that is not UTF-8 opens the same file again.
    return wxString(bytes.c_str(), *wxConvFileName);
}

// ---------------------------------------------------------------------------
// CommandLine
// ---------------------------------------------------------------------------

wxString CommandLine::QuotedToolPath() const
{
    return QuoteCommandArgument(GetToolPath(m_Tool));
}

wxString CommandLine::BuildCommonArguments(const wxString& input, const wxString& output,
                                           bool dirMode, const wxString& progress) const
{
    // The order is fixed: format switch, then -i, then -o or -O, then -u. Each tool's Build places
    // this block before or after its own switches.
    wxString line = FormatSwitch(m_OutputFormat);
    line += " -i " + QuoteCommandArgument(input);
    if (!output.empty()) {
        if (dirMode) {
            wxString dir = output;
            // One trailing separator goes; the root folder stays "/".
            if (dir.length() > 1 && dir.Last() == '/')
                dir.RemoveLast();
            line += " -O " + QuoteCommandArgument(dir);
        } else {
            line += " -o " + QuoteCommandArgument(output);
        }
    }
    if (!progress.empty())
        line += " -u " + QuoteCommandArgument(progress);
    return line;
}

wxString CommandLine::ReadOutputFileName() const
{
    return ReadToolOutputNameFile(GetOutputNamePath());
}

// With no folder of its own, the builder uses the tool-wide path. Otherwise the same rule applies
// with its own folder, which is joined directly and so must already end in '/'.
wxString CommandLine::GetOutputNamePath() const
{
    if (m_WorkingDirectory.empty())
        return GetToolOutputNamePath(m_Tool);
    if (!IsTool(m_Tool) || !*kTools[m_Tool]->outputNameFile)
        return wxString();
    return m_WorkingDirectory + kTools[m_Tool]->outputNameFile;
}

wxString CommandLine::GetWorkingDirectory() const
{
    return m_WorkingDirectory.empty() ? GetToolWorkingDirectory() : m_WorkingDirectory;
}

// ---------------------------------------------------------------------------
// The builders
// ---------------------------------------------------------------------------

wxString NoParamsCommandLine::Build(const wxString& input, const wxString& output,
                                    bool dirMode, const wxString& progress) const
{
    return QuotedToolPath() + BuildCommonArguments(input, output, dirMode, progress);
}

wxString RetinexCommandLine::Build(const wxString& input, const wxString& output,
                                   bool dirMode, const wxString& progress) const
{
    // The Retinex settings come after the common arguments.
    return QuotedToolPath() + BuildCommonArguments(input, output, dirMode, progress) +
           m_Settings.BuildCommandLine();
}

wxString ServoCommandLine::Build(const wxString& input, const wxString& output,
                                 bool dirMode, const wxString& progress) const
{
    // The portrait switch -PP follows the common arguments.
    return QuotedToolPath() + BuildCommonArguments(input, output, dirMode, progress) +
           " -PP";
}

wxString GammaCommandLine::Build(const wxString& input, const wxString& output,
                                 bool dirMode, const wxString& progress) const
{
    // The gamma switch comes before the common arguments. For gamma 1.5, "%6.3f" pads "1.500" to
    // six characters, which gives " -g  1.500".
    return QuotedToolPath() + FormatCNumber(" -g %6.3f", m_Gamma) +
           BuildCommonArguments(input, output, dirMode, progress);
}

wxString GammaCommandLine::GetOutputNamePath() const
{
    // The tool only sees the three-decimal text of the command line and names
    // the file after the number it reads back from it.
    double given = 0.0;
    // The factor goes through the same three-decimal text the tool sees, then gets two decimals
    // for the name. For example, 0.4567 becomes "0.457", then 0.457, then "gm0.46--name".
    FormatCNumber("%.3f", m_Gamma).ToCDouble(&given);
    return GetWorkingDirectory() + FormatCNumber("gm%0.2f--name", given);
}

wxString GammaCommandLine::ReadOutputFileName() const
{
    return ReadToolOutputNameFile(GetOutputNamePath());
}

wxString SharpenCommandLine::Build(const wxString& input, const wxString& output,
                                   bool dirMode, const wxString& progress) const
{
    // For example, sharpness 0.5 gives " -F 0.500" at the end of the line.
    return QuotedToolPath() + BuildCommonArguments(input, output, dirMode, progress) +
           FormatCNumber(" -F %4.3f", m_Sharpness);
}

wxString RotateCommandLine::Build(const wxString& input, const wxString& output,
                                  bool dirMode, const wxString& progress) const
{
    // An unknown rotation code returns an empty string for the whole line, program path included,
    // not a line without a rotation switch.
    const char* rotation;
    switch (m_Rotation) {
    case 0:
        rotation = " -90";
        break;
    case 1:
        rotation = " -180";
        break;
    case 2:
        rotation = " -270";
        break;
    default:
        return wxString();
    }
    return QuotedToolPath() + rotation + BuildCommonArguments(input, output, dirMode, progress);
}

wxString ResizeCommandLine::Build(const wxString& input, const wxString& output,
                                  bool dirMode, const wxString& progress) const
{
    wxString line = QuotedToolPath();
    // Method 2, or any other value, adds no switch, so the tool uses its default method.
    if (m_Method == 0)
        line += " -P";
    else if (m_Method == 1)
        line += " -G";
    // Height comes before width. For example, a 640 x 480 target gives " -S 480 640".
    line += FormatCNumber(" -S %d %d", m_Height, m_Width);
    return line + BuildCommonArguments(input, output, dirMode, progress);
}

wxString ReflectCommandLine::Build(const wxString& input, const wxString& output,
                                   bool dirMode, const wxString& progress) const
{
    // The reflection switch comes before the common arguments.
    return QuotedToolPath() + (m_Vertical ? " -V" : " -H") +
           BuildCommonArguments(input, output, dirMode, progress);
}
