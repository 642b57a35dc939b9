// The shared runtime of the image tool programs.
#include "tool_program.h"

#include "imaging/atomic_file_writer.h"
#include "imaging/image_resolution.h"
#include "imaging/large_allocation.h"
#include "imaging/program_dir.h"
#include "imaging/retinex_directories.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <wx/image.h>
#include <opencv2/core.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/init.h>

namespace lmtool {

namespace {

std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name without its last extension; a leading dot is part of the name.
std::string Stem(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string AbsolutePath(const std::string& path)
{
    const std::string folder = FolderOf(path);
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved)) {
        std::string out = resolved;
        if (out.back() != '/')
            out += '/';
        return out + BaseName(path);
    }
    return path;
}

}  // namespace

std::string FormatNumber(const char* format, double value)
{
    // snprintf follows LC_NUMERIC; the tools never change it from "C".
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

ToolProgram::ToolProgram(const ToolName& tool, std::string outputTag)
    : m_name(tool.name), m_outputNameFile(tool.outputNameFile), m_outputTag(std::move(outputTag))
{
}

void ToolProgram::AddSwitch(const std::string& token, ToolArguments::Handler handler)
{
    m_arguments.AddSwitch(token, std::move(handler));
}

void ToolProgram::AddFlag(const std::string& token, bool* flag) { m_arguments.AddFlag(token, flag); }

std::string ToolProgram::ToolDirectory()
{
    return lumenade::ToolDirectoryFromSetting(lumenade::ProgramDirectory());
}

std::string ToolProgram::WorkingDirectory()
{
    // The application names the folder it reads; only a tool started by
    // hand looks for one itself, by the application's rule.
    const char* given = std::getenv(lumenade::kWorkingDirectoryVariable);
    if (given && given[0] != '\0')
        return lumenade::ToolDirectoryFromSetting(given);
    return lumenade::RetinexWorkingDirectory(std::getenv("RETINEXHOME"), ToolDirectory(),
                                             lumenade::UserWorkingDirectory());
}

std::string ToolProgram::ResolveOutputPath() const
{
    if (!m_options.directoryMode)
        return m_options.outputFile;
    // Directory mode: our own name in the given folder, or beside the input.
    std::string dir = m_options.outputDir.empty() ? FolderOf(m_options.input) : m_options.outputDir;
    if (!IsDirectory(dir))
        throw Failure("the output directory " + Quoted(dir) + " does not exist");
    if (dir.back() != '/')
        dir += '/';
    return dir + Stem(BaseName(m_options.input)) + "_" + m_outputTag +
           FormatExtension(m_options.format);
}

void ToolProgram::WriteOutputName() const
{
    const std::string dir = WorkingDirectory();
    // A folder the application names is its own to make and remove (a batch
    // run's folder may be gone once the run was stopped); only the folder a
    // tool started by hand found itself is made on first use.
    const char* given = std::getenv(lumenade::kWorkingDirectoryVariable);
    if (!given || given[0] == '\0')
        lumenade::MakePrivateDirectories(dir);
    WriteFileAtomically(dir + m_outputNameFile, AbsolutePath(m_outputPath));
}

void ToolProgram::RunSteps(int argc, char** argv, const Process& process)
{
    m_options = m_arguments.Parse(argc, argv);
    if (m_check)
        m_check();
    m_outputPath = ResolveOutputPath();

    if (SameFile(m_options.input, m_outputPath))
        throw Failure("the output " + Quoted(m_outputPath) +
                      " is the input file, which is never overwritten");
    m_progress.Open(m_options.progressFile);
    m_progress.ReportOverall(0);

    Image input = LoadImageFile(m_options.input, m_workingBytes);
    m_progress.ReportOverall(Progress::kProcessStart);
    // The picture's printing resolution is kept, whatever image the
    // processing makes; a 1-pixel carrier holds it meanwhile.
    wxImage resolution(1, 1, false);
    lmimage::CopyResolution(input.Wx(), resolution);

    Image output = process(std::move(input), m_progress);
    if (output.IsEmpty())
        throw Failure("the processing made no image");
    lmimage::CopyResolution(resolution, output.Wx());
    m_progress.ReportOverall(Progress::kProcessEnd);

    SaveImageFile(output, m_outputPath, m_options.format);
    if (m_options.directoryMode)
        WriteOutputName();
    m_progress.Finish();
}

int ToolProgram::Run(int argc, char** argv, const Process& process)
{
    std::setlocale(LC_ALL, "C");
    wxInitializer init(argc, argv);
    if (!init.IsOk()) {
        std::fprintf(stderr, "%s: cannot initialise the image library\n", m_name.c_str());
        return kExitFailure;
    }
    UseLargeAllocationsForMatrices();
    std::string message;
    int code = kExitFailure;
    try {
        RunSteps(argc, argv, process);
        return kExitOk;
    } catch (const ToolError& e) {
        message = e.what();
        code = e.ExitCode();
    } catch (const std::bad_alloc&) {
        message = "out of memory";
    } catch (const cv::Exception& e) {
        message = "processing failed: " + e.msg;
    } catch (const std::exception& e) {
        message = e.what();
    }
    std::fprintf(stderr, "%s: %s\n", m_name.c_str(), Sanitized(message).c_str());
    return code;
}

}  // namespace lmtool
