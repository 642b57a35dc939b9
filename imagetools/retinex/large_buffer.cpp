// Memory in large pages for the engine's planes.
#include "retinex/large_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace lumenade::retinex {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

}  // namespace

void* AllocateLarge(std::size_t bytes)
{
    void* p = nullptr;
    const bool large = bytes >= 2 * kLargePage;
    if (::posix_memalign(&p, large ? kLargePage : 64, bytes ? bytes : 1) != 0)
        throw std::bad_alloc();
    if (large)
        ::madvise(p, bytes & ~(kLargePage - 1), MADV_HUGEPAGE);
    return p;
}

void ReleaseLarge(void* block)
{
    std::free(block);
}

}  // namespace lumenade::retinex
