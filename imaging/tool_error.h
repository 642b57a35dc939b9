// The one error type of the tool programs: a message and the exit code the
// program ends with.
#pragma once

#include <stdexcept>
#include <string>

namespace lmtool {

/// Exit codes of every tool program.
enum ExitCode : int {
    kExitOk = 0,       ///< everything was written
    kExitFailure = 1,  ///< input, output or processing error
    kExitUsage = 2,    ///< the command line is wrong
};

/// Thrown anywhere in a tool; ToolProgram::Run prints the message as one
/// line on stderr and ends the program with the code.
class ToolError : public std::runtime_error
{
public:
    ToolError(int exitCode, const std::string& message)
        : std::runtime_error(message), m_exitCode(exitCode) {}
    int ExitCode() const { return m_exitCode; }

private:
    int m_exitCode;
};

/// A failure to read, write or process (exit code 1).
inline ToolError Failure(const std::string& message) { return ToolError(kExitFailure, message); }

/// A wrong command line (exit code 2).
inline ToolError UsageError(const std::string& message) { return ToolError(kExitUsage, message); }

/// The text with control characters replaced by '?'.
std::string Sanitized(const std::string& text);

/// A path or argument quoted for a message: control characters become '?',
/// so a hostile name can never break the message's single line.
std::string Quoted(const std::string& text);

}  // namespace lmtool
