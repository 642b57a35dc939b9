// The progress file of a tool run.
#include "progress.h"

#include "imaging/tool_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lmtool {

Progress::~Progress()
{
    if (m_file)
        std::fclose(m_file);
}

void Progress::Open(const std::string& path)
{
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0 || !(m_file = ::fdopen(fd, "a"))) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        throw Failure("cannot write the progress file " + Quoted(path) + ": " + std::strerror(err));
    }
}

void Progress::Report(int percent)
{
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    ReportOverall(kProcessStart + percent * (kProcessEnd - kProcessStart) / 100);
}

void Progress::ReportOverall(int percent)
{
    Write(percent > 99 ? 99 : percent);
}

void Progress::Finish() { Write(100); }

void Progress::Write(int percent)
{
    if (percent <= m_last)
        return;
    m_last = percent;
    if (!m_file)
        return;
    // Each line is flushed at once: the application reads the file while the
    // tool runs.
    std::fprintf(m_file, "%d%%\n", percent);
    std::fflush(m_file);
}

}  // namespace lmtool
