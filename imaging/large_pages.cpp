// Big buffers in large memory pages.
#include "imaging/large_pages.h"

#include <cstdlib>
#include <sys/mman.h>

namespace lmtool {

void* AllocateLarge(std::size_t bytes)
{
    const bool large = bytes >= kLargeFrom;
    void* p = nullptr;
    if (::posix_memalign(&p, large ? kLargePage : 64, bytes ? bytes : 1) != 0)
        return nullptr;
    // Only whole large pages are advised: a 5 MiB buffer advises its first 4 MiB.
    if (large)
        ::madvise(p, bytes & ~(kLargePage - 1), MADV_HUGEPAGE);
    return p;
}

}  // namespace lmtool
