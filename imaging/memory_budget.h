// How much memory a tool may take before it allocates an image.
#pragma once

#include <cstdint>
#include <string>

namespace lmtool {

/// Bytes this process can still allocate without pushing the machine into
/// swap or its memory limit: the smaller of the system's available memory and
/// what the process's control group still allows.
uint64_t AvailableMemory();

/// True when "needed" bytes fit into "available", keeping a margin for the
/// rest of the process.
bool FitsInMemory(uint64_t needed, uint64_t available);

/// Empty when "needed" bytes fit into what is available now, else a
/// one-line reason: "not enough memory for <what>: needs N MB, M MB
/// available".
std::string MemoryShortfall(uint64_t needed, const char* what);

/// Throws a failure ToolError saying what did not fit when "needed" bytes
/// exceed what is available now.
void RequireMemory(uint64_t needed, const char* what);

}  // namespace lmtool
