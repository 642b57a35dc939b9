// The memory-information file "MeMiNfO" that the external tools read.
#include "platform/memory_info.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <wx/log.h>
#include <wx/string.h>

namespace lumenade {

// Example: 3 GiB (3221225472) fits and is returned unchanged, while 8 GiB (8589934592) is above
// 0xFFFFFFFF and reads as 0xFFFFFFFF.
std::uint32_t SaturateToUInt32(unsigned long long bytes)
{
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
}

unsigned long long TotalPhysicalMemory()
{
    struct sysinfo info;
    if (::sysinfo(&info) != 0)
        return 0;
    // totalram is counted in units of mem_unit bytes, and the product is taken in unsigned long
    // long. Example: 4194304 units of 4096 bytes give 17179869184.
    return static_cast<unsigned long long>(info.totalram) * info.mem_unit;
}

bool WriteMemoryInfoFile(const std::string& path, std::uint32_t value)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Least significant byte first: 0x12345678 is written as 78 56 34 12.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
        static_cast<unsigned char>((value >> 16) & 0xFF), static_cast<unsigned char>(value >> 24)};
    bool ok = ::write(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
    int saved = errno;
    // The descriptor is closed even after a failed write, and a failed close also fails the
    // result.
    ok = ::close(fd) == 0 && ok;
    if (!ok && errno == 0)
        errno = saved;
    return ok;
}

void WriteMemoryInfo(const std::string& workingDirectory)
{
    struct stat st;
    if (workingDirectory.empty() || ::stat(workingDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    const std::string path = workingDirectory + "MeMiNfO";
    // wxLogSysError adds the text of the current errno, which is why WriteMemoryInfoFile leaves
    // errno set on failure.
    if (!WriteMemoryInfoFile(path, SaturateToUInt32(TotalPhysicalMemory())))
        wxLogSysError("can't open file '%s'", wxString::FromUTF8(path));
}

}  // namespace lumenade
