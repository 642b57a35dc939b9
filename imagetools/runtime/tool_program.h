// The shared runtime of the image tool programs.
//
// A tool's main() describes its own switches and its processing, and Run does
// the rest: parsing argv (common switches in tool_arguments.h), reading the
// input (any supported format, found by content, checked against memory),
// the progress file, writing the output in the -f format, the output-name
// file in directory mode, and the exit code with one line on stderr:
//
//   int main(int argc, char** argv)
//   {
//       bool vertical = false;
//       lmtool::ToolProgram tool("reflectim", "ref-name", "ref");
//       tool.AddFlag("-V", &vertical);
//       return tool.Run(argc, argv, [&](lmtool::Image image, lmtool::Progress& progress) {
//           cv::Mat m = image.Mat();
//           cv::flip(m, m, vertical ? 0 : 1);
//           return image;
//       });
//   }
//
// Exit codes: 0 when everything was written, 1 for an input, output or
// processing error, 2 for a usage error. The input file is never
// overwritten, and the output appears only complete (written under a
// temporary name, then renamed).
#pragma once

#include "imaging/memory_budget.h"
#include "imaging/tool_error.h"
#include "imaging/tool_table.h"
#include "progress.h"
#include "tool_arguments.h"
#include "tool_image.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lmtool {

class ToolProgram
{
public:
    /// tool: the program's name in messages ("reflectim") and the file in
    ///   the Retinex working directory that receives the output's full path
    ///   in directory mode ("ref-name"), from the table of tool programs.
    /// outputTag: added to the input's name for the output's name in
    ///   directory mode ("photo.jpg" becomes "photo_ref.bmp").
    ToolProgram(const ToolName& tool, std::string outputTag);

    /// Tool switches, matched by whole tokens (see ToolArguments).
    void AddSwitch(const std::string& token, ToolArguments::Handler handler);
    void AddFlag(const std::string& token, bool* flag);

    /// Runs after the arguments are parsed and before the input is read:
    /// check the tool's switches here (throw UsageError) and set names that
    /// depend on them.
    void SetCheck(std::function<void()> check) { m_check = std::move(check); }

    void SetOutputNameFile(std::string name) { m_outputNameFile = std::move(name); }
    void SetOutputTag(std::string tag) { m_outputTag = std::move(tag); }

    /// Working memory the processing needs per input pixel, besides the
    /// input image; checked before the input is decoded. Default 3 (one
    /// output image of the same size).
    void SetWorkingBytesPerPixel(uint64_t bytes) { m_workingBytes = bytes; }

    /// The common switches, valid from the check on.
    const CommonOptions& Options() const { return m_options; }
    const std::string& Name() const { return m_name; }
    /// The path the output is written to, valid from the check on.
    const std::string& OutputPath() const { return m_outputPath; }

    /// Folder of the running program, ending in '/'.
    static std::string ToolDirectory();
    /// The Retinex working directory (output-name files, "retinex.rc"),
    /// ending in '/': the folder the application names in the environment
    /// (lumenade::kWorkingDirectoryVariable), else found by its rule.
    static std::string WorkingDirectory();

    /// The processing: gets the input image (it may change it in place and
    /// return it, or return a new one) and reports its own progress (0-100).
    /// Throws ToolError to fail.
    using Process = std::function<Image(Image input, Progress& progress)>;

    /// The whole run; returns the exit code for main.
    int Run(int argc, char** argv, const Process& process);

private:
    void RunSteps(int argc, char** argv, const Process& process);
    std::string ResolveOutputPath() const;
    void WriteOutputName() const;

    std::string m_name;
    std::string m_outputNameFile;
    std::string m_outputTag;
    uint64_t m_workingBytes = 3;
    ToolArguments m_arguments;
    std::function<void()> m_check;
    CommonOptions m_options;
    std::string m_outputPath;
    Progress m_progress;
};

/// Text of a number in the C locale, printf style ("%0.2f" and the like).
std::string FormatNumber(const char* format, double value);

}  // namespace lmtool
