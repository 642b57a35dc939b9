// Memory in large pages for the engine's planes, and the pages of released
// planes taken again for later ones.
#include "retinex/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

#include "imaging/large_pages.h"

namespace lumenade::retinex {

namespace {

using lmtool::kLargePage;

// Blocks that would be in large pages (lmtool::kLargeFrom) are mapped here,
// whole large pages of them, and their pages kept once they are released: a
// later block takes them over, moved into its place by the system without
// being copied or zeroed.
constexpr std::size_t kRecycledFrom = lmtool::kLargeFrom;

struct Range {
    char* at;
    std::size_t bytes;
};

// Moves the pages of `bytes` at `from` to `to`; how many bytes it moved. A
// range of spare pages may span several mappings, which older systems move
// only one at a time: every mapping of a block begins on a large page.
std::size_t Move(char* from, std::size_t bytes, char* to)
{
    if (::mremap(from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED)
        return bytes;
    std::size_t moved = 0;
    while (moved < bytes &&
           ::mremap(from + moved, kLargePage, kLargePage, MREMAP_MAYMOVE | MREMAP_FIXED, to + moved) != MAP_FAILED)
        moved += kLargePage;
    return moved;
}

struct Recycler {
    std::mutex lock;
    std::unordered_map<void*, std::size_t> mapped;  // blocks in use, and their mapped sizes
    std::vector<Range> spare;                        // pages of released blocks

    // A block of `bytes` (a multiple of kLargePage), its pages taken from
    // the spare ones first; null when the system refuses.
    char* Map(std::size_t bytes, std::size_t used)
    {
        // The spare range that fits best, whole or its first pages.
        auto best = spare.end();
        for (auto s = spare.begin(); s != spare.end(); ++s)
            if (s->bytes >= bytes && (best == spare.end() || s->bytes < best->bytes))
                best = s;
        if (best != spare.end()) {
            char* block = best->at;
            best->at += bytes;
            best->bytes -= bytes;
            if (best->bytes == 0)
                spare.erase(best);
            return block;
        }
        // Else a fresh place, aligned to a large page, with the spare ranges
        // moved into it, the biggest first, and new pages after them.
        void* reserved = ::mmap(nullptr, bytes + kLargePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                                -1, 0);
        if (reserved == MAP_FAILED)
            return nullptr;
        char* const start = static_cast<char*>(reserved);
        char* const block = reinterpret_cast<char*>(
            (reinterpret_cast<std::uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1));
        if (block > start)
            ::munmap(start, static_cast<std::size_t>(block - start));
        ::munmap(block + bytes, static_cast<std::size_t>(start + bytes + kLargePage - (block + bytes)));
        std::sort(spare.begin(), spare.end(), [](const Range& a, const Range& b) { return a.bytes > b.bytes; });
        std::size_t filled = 0;
        while (!spare.empty() && filled < bytes) {
            Range& s = spare.front();
            const std::size_t want = std::min(s.bytes, bytes - filled);
            const std::size_t moved = Move(s.at, want, block + filled);
            filled += moved;
            s.at += moved;
            s.bytes -= moved;
            if (s.bytes == 0)
                spare.erase(spare.begin());
            if (moved < want)
                break;
        }
        if (filled < bytes) {
            if (::mmap(block + filled, bytes - filled, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                       -1, 0) == MAP_FAILED) {
                ::munmap(block, bytes);
                return nullptr;
            }
            // The pages the block uses in large pages; its last large page,
            // where it ends short of it, in small ones, as only the bytes
            // used are touched.
            const std::size_t whole = used & ~(kLargePage - 1);
            if (whole > filled)
                ::madvise(block + filled, whole - filled, MADV_HUGEPAGE);
        }
        return block;
    }
};

Recycler& TheRecycler()
{
    static Recycler* recycler = new Recycler;  // outlives every static buffer
    return *recycler;
}

}  // namespace

void* AllocateLarge(std::size_t bytes)
{
    if (bytes >= kRecycledFrom) {
        const std::size_t mapped = (bytes + kLargePage - 1) & ~(kLargePage - 1);
        Recycler& r = TheRecycler();
        std::lock_guard<std::mutex> hold(r.lock);
        if (char* block = r.Map(mapped, bytes)) {
            r.mapped.emplace(block, mapped);
            return block;
        }
        throw std::bad_alloc();
    }
    void* p = lmtool::AllocateLarge(bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void ReleaseLarge(void* block)
{
    if (!block)
        return;
    {
        Recycler& r = TheRecycler();
        std::lock_guard<std::mutex> hold(r.lock);
        const auto it = r.mapped.find(block);
        if (it != r.mapped.end()) {
            r.spare.push_back({static_cast<char*>(block), it->second});
            r.mapped.erase(it);
            return;
        }
    }
    std::free(block);
}

void ReleaseSparePages()
{
    Recycler& r = TheRecycler();
    std::lock_guard<std::mutex> hold(r.lock);
    for (const Range& s : r.spare)
        ::munmap(s.at, s.bytes);
    r.spare.clear();
}

}  // namespace lumenade::retinex
