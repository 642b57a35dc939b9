// Command-line parsing shared by the tool programs.
//
// Arguments arrive as argv, one token each. Switches match whole tokens only
// ("-fB", "-go" and "-90" are single switches), and a switch's value is the
// next token whatever it looks like, so values and paths may begin with '-'.
//
// Common switches of every tool:
//   -fB | -fJ | -fT | -fP   output format: BMP 24-bit, JPEG, TIFF 8-bit RGB, binary PPM
//   -i FILE                 input image (BMP, JPEG, PNG, TIFF, PNM or GIF, found by content)
//   -o FILE                 output file (file mode)
//   -O DIR                  output directory (directory mode)
//   -u FILE                 progress file
// With neither -o nor -O the tool works in directory mode and writes next to
// its input.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lmtool {

enum class OutputFormat { Unspecified, Bmp, Jpeg, Tiff, Ppm };

/// The values of the common switches after a successful parse.
struct CommonOptions
{
    OutputFormat format = OutputFormat::Unspecified;
    std::string input;          ///< -i
    std::string outputFile;     ///< -o; empty in directory mode
    std::string outputDir;      ///< -O; empty when not given
    std::string progressFile;   ///< -u; empty when not given
    bool directoryMode = true;  ///< false exactly when -o was given
};

/// Hands a switch's values to its handler, one token at a time.
class ArgCursor
{
public:
    ArgCursor(const std::vector<std::string>& args, size_t next, std::string switchName);

    /// The switch being handled, for messages.
    const std::string& Switch() const { return m_switch; }

    /// The next token as it is; a usage error when there is none.
    std::string NextString();
    /// The next token as a finite decimal number (C locale, whole token).
    double NextDouble();
    /// The next token as a decimal integer (whole token).
    long NextInt();

    size_t Position() const { return m_next; }

private:
    const std::vector<std::string>& m_args;
    size_t m_next;
    std::string m_switch;
};

/// The parser: the common switches plus those a tool adds.
class ToolArguments
{
public:
    using Handler = std::function<void(ArgCursor&)>;

    /// A tool switch matched by its whole token; the handler takes its values
    /// from the cursor. Throws std::logic_error for a token already in use.
    void AddSwitch(const std::string& token, Handler handler);
    /// A tool switch without values that sets *flag to true.
    void AddFlag(const std::string& token, bool* flag);

    /// Parses the arguments after the program name. Throws a usage
    /// ToolError for an unknown switch, a missing or malformed value, a
    /// common switch given twice, both -o and -O, or no (or an empty) -i.
    CommonOptions Parse(const std::vector<std::string>& args) const;
    CommonOptions Parse(int argc, const char* const* argv) const;

private:
    std::map<std::string, Handler> m_switches;
};

/// Parses "text" as a whole decimal number in the C locale; false when any
/// character is left over or the value is not finite.
bool ParseDouble(const std::string& text, double& value);
/// Parses "text" as a whole decimal integer.
bool ParseInt(const std::string& text, long& value);

}  // namespace lmtool
