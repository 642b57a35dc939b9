// The tool programs: each one's name and the output-name file it writes in
// directory mode. The application builds its command lines from this table,
// every program takes its names from it, and the tests check them against it.
#pragma once

#include <string>

namespace lmtool {

struct ToolName
{
    /// The program's name in its messages; its file is the name followed by
    /// ".exe" ("negative.exe").
    const char* name;
    /// The file in the Retinex working directory that receives the output's
    /// full path in directory mode; empty where the program names it after
    /// its switches (the gamma tool's "gm1.40--name").
    const char* outputNameFile;
};

inline constexpr ToolName kRetinexTool = {"retinexp", "rtx-name"};
inline constexpr ToolName kAutolevelsTool = {"autolevels", "al-name"};
inline constexpr ToolName kBlurTool = {"sblur", "sblr-name"};
inline constexpr ToolName kConvertTool = {"cnvrtim", "-name"};
inline constexpr ToolName kDespeckleTool = {"median", "medn-name"};
inline constexpr ToolName kLatinhibTool = {"latinhib", "lih-name"};
inline constexpr ToolName kSobelTool = {"sobel", "sob-name"};
inline constexpr ToolName kGammaTool = {"gamma", ""};
inline constexpr ToolName kHistogramEqTool = {"chisteq", "heq-name"};
inline constexpr ToolName kResizeTool = {"interp", "-name"};
inline constexpr ToolName kNegativeTool = {"negative", "neg-name"};
inline constexpr ToolName kReflectTool = {"reflectim", "ref-name"};
inline constexpr ToolName kGrayscaleTool = {"rgb2gs", "gs-name"};
inline constexpr ToolName kRotateTool = {"rotateim", "rot-name"};
/// The Retinex engine held in portrait mode; it names its output as
/// retinexp does.
inline constexpr ToolName kServoTool = {"servo", "rtx-name"};
inline constexpr ToolName kSharpenTool = {"sharpen", "shrp-name"};

/// The program file of a tool: its name followed by ".exe".
inline std::string ProgramFile(const ToolName& tool) { return std::string(tool.name) + ".exe"; }

}  // namespace lmtool
