// The progress file of a tool run: lines "N%", N rising from 0 to 100.
#pragma once

#include <cstdio>
#include <string>

namespace lmtool {

/// Appends percentage lines to the progress file (when there is one). Lines
/// never go down, and "100%" is written only by Finish, after the output is
/// in place. A tool reports its processing with Report; the runtime maps it
/// into the middle of the run, between reading and writing.
class Progress
{
public:
    Progress() = default;
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    /// Opens the progress file for appending ("" = no file). Throws a failure
    /// ToolError when it cannot be opened.
    void Open(const std::string& path);

    /// The tool's own progress through its processing, 0 to 100.
    void Report(int percent);

    /// Progress of the whole run, capped at 99 (used by the runtime).
    void ReportOverall(int percent);

    /// Writes "100%" (used by the runtime once everything is written).
    void Finish();

    /// First and last overall percentage that Report maps onto.
    static constexpr int kProcessStart = 10;
    static constexpr int kProcessEnd = 90;

private:
    void Write(int percent);

    FILE* m_file = nullptr;
    int m_last = -1;
};

}  // namespace lmtool
