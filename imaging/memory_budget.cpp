// How much memory a tool may take before it allocates an image.
#include "imaging/memory_budget.h"

#include "imaging/tool_error.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace lmtool {

namespace {

uint64_t MemAvailable()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    std::string unit;
    // Each meminfo line holds a key, a number of kilobytes and a unit. getline drops the unit
    // before the next key is read.
    while (in >> key >> kb) {
        std::getline(in, unit);
        if (key == "MemAvailable:")
            return kb * 1024;
    }
    // Without a meminfo entry, free physical pages are counted instead. UINT64_MAX means no known
    // limit.
    const long pages = ::sysconf(_SC_AVPHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return uint64_t(pages) * uint64_t(pageSize);
    return UINT64_MAX;
}

bool ReadNumber(const std::string& path, uint64_t& value)
{
    std::ifstream in(path);
    std::string text;
    // Only plain digits count, so cgroup's "max" for an unlimited group fails to parse and that
    // group is treated as unlimited.
    if (!(in >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoull(text);
    return true;
}

// Room left under a cgroup v2 memory limit, UINT64_MAX when there is none.
uint64_t CgroupRoom()
{
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        // Only the cgroup v2 line, which starts with "0::", names the group's directory.
        if (line.compare(0, 3, "0::") != 0)
            continue;
        const std::string dir = "/sys/fs/cgroup" + line.substr(3);
        uint64_t max = 0, current = 0;
        if (ReadNumber(dir + "/memory.max", max) && ReadNumber(dir + "/memory.current", current))
            return max > current ? max - current : 0;
    }
    return UINT64_MAX;
}

}  // namespace

uint64_t AvailableMemory()
{
    // The tighter of the two figures wins.
    const uint64_t a = MemAvailable(), b = CgroupRoom();
    return a < b ? a : b;
}

bool FitsInMemory(uint64_t needed, uint64_t available)
{
    // Keep a tenth and 64 MB for code, libraries, thread stacks and the
    // allocator's own overhead.
    const uint64_t reserve = available / 10 + (uint64_t(64) << 20);
    // For example, 8192 MB available keeps about 819 + 64 MB back and allows up to about 7309 MB.
    // The first test stops the subtraction from wrapping.
    return available > reserve && needed <= available - reserve;
}

std::string MemoryShortfall(uint64_t needed, const char* what)
{
    const uint64_t available = AvailableMemory();
    if (FitsInMemory(needed, available))
        return std::string();
    const uint64_t mb = 1 << 20;
    // The amount needed rounds up and the amount available rounds down to whole megabytes.
    return std::string("not enough memory for ") + what + ": needs " +
           std::to_string((needed + mb - 1) / mb) + " MB, " + std::to_string(available / mb) +
           " MB available";
}

void RequireMemory(uint64_t needed, const char* what)
{
    const std::string shortfall = MemoryShortfall(needed, what);
    if (!shortfall.empty())
        throw Failure(shortfall);
}

}  // namespace lmtool
