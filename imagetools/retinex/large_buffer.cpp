// Memory in large pages for the engine's planes.
#include "retinex/large_buffer.h"

#include <cstdlib>
#include <new>

#include "imaging/large_pages.h"

namespace lumenade::retinex {

void* AllocateLarge(std::size_t bytes)
{
    void* p = lmtool::AllocateLarge(bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void ReleaseLarge(void* block)
{
    std::free(block);
}

}  // namespace lumenade::retinex
