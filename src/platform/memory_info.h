// The memory-information file "MeMiNfO" that the external tools read: the
// machine's total physical memory as four little-endian bytes.
#pragma once

#include <cstdint>
#include <string>

namespace lumenade {

/// A byte count as the file's 32-bit value: counts beyond 0xFFFFFFFF read as
/// 0xFFFFFFFF rather than wrapping.
std::uint32_t SaturateToUInt32(unsigned long long bytes);

/// The machine's total physical memory in bytes (0 when it cannot be asked).
unsigned long long TotalPhysicalMemory();

/// Creates or truncates the file and writes value as 4 little-endian bytes.
/// A symbolic link at path is not followed (the write fails instead). On
/// failure returns false with errno set.
bool WriteMemoryInfoFile(const std::string& path, std::uint32_t value);

/// Writes "MeMiNfO" into the working directory (which ends in '/'); does
/// nothing when the directory is empty or does not exist. A file that cannot
/// be created is reported through the error log.
void WriteMemoryInfo(const std::string& workingDirectory);

}  // namespace lumenade
